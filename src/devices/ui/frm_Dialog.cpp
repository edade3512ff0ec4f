/*
 * Shows a RecordDownloadQuestion as a fixed-size modal dialog and passes its inputs to the
 * question, which alone decides the answer and owns the countdown: the two buttons, the close box,
 * Esc and a one-second timer. When the question emits ended, the dialog stops the timer and
 * finishes as Accepted or Rejected according to Answer(). DialogRecordDownloadAsker builds the
 * dialog on the stack, centres it on the primary screen, runs it modally and closes the question
 * afterwards.
 */
#include "devices/ui/frm_Dialog.h"
#include "devices/RecordDownloadQuestion.h"
#include "shell/ui/Twips.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

using twips::Px;
using twips::Rect;

namespace {
// Both labels use the application font at 12 points, so only their size differs from the other
// controls.
QFont Size12() {
    QFont font = QApplication::font();
    font.setPointSize(12);
    return font;
}
}  // namespace

frm_Dialog::frm_Dialog(RecordDownloadQuestion& question, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      question_(question) {
    setObjectName(QStringLiteral("frm_Dialog"));
    setWindowTitle(RecordDownloadQuestion::Caption());
    // Twips are turned into pixels by Px, and the dialog cannot be resized.
    setFixedSize(Px(7455), Px(1800));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(Rect(240, 240, 540, 540));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(Px(540), Px(540)));

    Label1 = new QLabel(question.Text(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Rect(960, 120, 6255, 735));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(Size12());

    OKButton = new QPushButton(QStringLiteral("&Ano"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(Rect(960, 1200, 1215, 375));
    // With auto-default off, focusing "&Ano" does not make it the default, so Enter still presses
    // "&Ne".
    OKButton->setAutoDefault(false);

    CancelButton = new QPushButton(QStringLiteral("&Ne"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(Rect(5280, 1200, 1215, 375));
    CancelButton->setDefault(true);

    Label2 = new QLabel(question.CountdownText(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Rect(3720, 1200, 615, 375));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(Size12());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each timeout calls Tick on the question; the dialog only repaints Label2 when
    // countdownChanged arrives.
    Timer1->setInterval(1000);

    connect(OKButton, &QPushButton::clicked, &question_, &RecordDownloadQuestion::AnswerYes);
    connect(CancelButton, &QPushButton::clicked, &question_, &RecordDownloadQuestion::AnswerNo);
    connect(Timer1, &QTimer::timeout, &question_, &RecordDownloadQuestion::Tick);
    connect(&question_, &RecordDownloadQuestion::countdownChanged, this,
            [this] { Label2->setText(question_.CountdownText()); });
    // ended is the one place the dialog finishes; exec() then returns Accepted only when Answer()
    // is true.
    connect(&question_, &RecordDownloadQuestion::ended, this, [this] {
        Timer1->stop();
        done(question_.Answer() ? QDialog::Accepted : QDialog::Rejected);
    });
    // The countdown starts in the constructor, before exec() shows the dialog.
    Timer1->start();
    CancelButton->setFocus();
}

// The close box is passed to the question's Close, and the event is accepted, so the window always
// goes.
void frm_Dialog::closeEvent(QCloseEvent* event) {
    question_.Close();
    event->accept();
}

// Esc and any other reject record No on the question before the dialog closes as Rejected.
void frm_Dialog::reject() {
    question_.AnswerNo();
    QDialog::reject();
}

void DialogRecordDownloadAsker::Ask(RecordDownloadQuestion& question) {
    frm_Dialog dialog(question);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    question.Close();  // ended by any other road: the answer stays No
}
