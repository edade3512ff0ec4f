#include "comm/ui/BusScanWindow.h"
#include "comm/BusScan.h"
#include "common/Numbers.h"
#include "cycle/OnceNoCycleRuns.h"
#include "shell/Station.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
constexpr int StopRequested = 6;

int WholeNumber(const QLineEdit* box) {
    return numbers::ToInt16(numbers::LeadingNumber(box->text())).value_or(0);
}
}  // namespace

frm_Adresy::frm_Adresy(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), station_(station) {
    setObjectName(QStringLiteral("frm_Adresy"));
    setWindowTitle(QStringLiteral("Identifikace zařízení na RS232/485"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    const char* designTexts[3] = {"1", "64", "1"};
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(QString::fromLatin1(designTexts[i]), this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        // Only digits and Backspace reach the boxes.
        box->setValidator(digits);
        box->installEventFilter(this);
        text1_[size_t(i)] = box;
    }
    grid->addWidget(new QLabel(QStringLiteral("Port :"), this), 0, 0);
    grid->addWidget(text1_[2], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Adresa :"), this), 1, 0);
    grid->addWidget(text1_[0], 1, 1);
    grid->addWidget(text1_[1], 1, 2);
    const char* captions[2] = {"&Start", "&Zavřít"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new MyButton(this);
        button->setObjectName(QStringLiteral("MyButton1(%1)").arg(i));
        button->setText(QString::fromUtf8(captions[i]));
        button->SetSkin(MyButton::DefaultSkin());
        button1_[size_t(i)] = button;
        grid->addWidget(button, 2, 1 + i);
    }
    connect(button1_[0], &QAbstractButton::clicked, this, &frm_Adresy::Start);
    connect(button1_[1], &QAbstractButton::clicked, this, &frm_Adresy::Close);
}

void frm_Adresy::Open(Station& station, QWidget* parent) {
    ShowModalWithoutOwnLoop(*new frm_Adresy(station, parent));
}

bool frm_Adresy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Adresy::Start() {
    button1_[0]->setEnabled(false);
    scanning_ = true;
    // The scan asks on the lines the cycle uses: a cycle paused while it waited for a device
    // ends first.
    RunOnceNoCycleRuns(station_.cycle, this, [this] { Scan(); });
}

void frm_Adresy::Scan() {
    // Closed during the scan, the window is gone once the scan's transaction ends.
    const QPointer<frm_Adresy> open(this);
    RunBusScan(station_, QStringLiteral("RS485"), WholeNumber(text1_[2]),
               WholeNumber(text1_[0]), WholeNumber(text1_[1]));
    if (!open) return;
    scanning_ = false;
    button1_[0]->setEnabled(true);
}

void frm_Adresy::Close() {
    station_.RunState = StopRequested;
    done(QDialog::Rejected);
}

void frm_Adresy::closeEvent(QCloseEvent* event) {
    // The close box stops a running scan the same way; the scan ends after its transaction.
    station_.RunState = StopRequested;
    QDialog::closeEvent(event);
}
