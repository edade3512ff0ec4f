/*
 * Builds the module service's parameter dialog from moduleservice's box table and runs its two
 * buttons. The constructor lays out one row per box (a label, an edit and an optional range label)
 * and puts both buttons under the last row. Prepare is called before each showing; it resets every
 * box to the design texts and enables the boxes the setup marks. Ok passes all the box texts to
 * ms::Ok, and Zavřít passes only the port box to ms::Close. Either outcome goes to Finish, and the
 * running_ flag, set only while Ok runs, makes Zavřít, Esc and the close box do nothing.
 */
#include "devices/ui/frm_VASK.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using twips::Rect;
namespace ms = moduleservice;

namespace {
// Rows are laid out in twips: row i starts at 120 + 390·i, so row 2 starts at 900, and each
// 315-high row leaves a 75-twip gap to the next.
constexpr int RowTopTwips = 120;
constexpr int RowStepTwips = 390;
constexpr int RowHeightTwips = 315;

int RowTop(int row) { return RowTopTwips + row * RowStepTwips; }

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                 Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
}  // namespace

frm_VASK::frm_VASK(Station& station, QWidget* parent) : QDialog(parent), station_(station) {
    SetUpFixedDialog(*this, QStringLiteral("frm_VASK"), QStringLiteral("VASK"), WidthTwips, HeightTwips);
    const ms::BoxTexts design = ms::DesignTexts();
    for (int i = 0; i < ms::BoxCount; ++i) {
        NewLabel(this, QStringLiteral("Label1(%1)").arg(i), ms::BoxLabel(i),
                 Rect(120, RowTop(i), 1335, RowHeightTwips), Qt::AlignRight);
        auto* box = new QLineEdit(design[size_t(i)], this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        // The Active box is wider than the others (2160 against 1455 twips) and, below, the only
        // one with a length limit.
        box->setGeometry(i == ms::Active ? Rect(1560, RowTop(i), 2160, RowHeightTwips)
                                         : Rect(1560, RowTop(i), 1455, RowHeightTwips));
        SelectWholeTextOnFocus(box);
        // A box that takes the focus is raised in eventFilter so it is drawn over any label it
        // overlaps; the Active box reaches 3720 twips, past the range labels at 3120.
        box->installEventFilter(this);
        text1_[size_t(i)] = box;
        // A range label is made only for a box whose ms::RangeLabel text isn't empty.
        if (!ms::RangeLabel(i).isEmpty())
            NewLabel(this, QStringLiteral("Label2(%1)").arg(i), ms::RangeLabel(i),
                     Rect(3120, RowTop(i), 1320, RowHeightTwips), Qt::AlignLeft);
    }
    text1_[ms::Active]->setMaxLength(ms::ActiveMaxLength);
    // The buttons go 120 twips below where a row after the last box would start.
    const int buttonTop = RowTop(ms::BoxCount) + 120;
    command1_[0] = NewDialogButton(*this, QStringLiteral("Command1(0)"), QStringLiteral("&Ok"),
                                   Rect(480, buttonTop, 1455, 375));
    command1_[1] = NewDialogButton(*this, QStringLiteral("Command1(1)"), QStringLiteral("&Zavřít"),
                                   Rect(2520, buttonTop, 1455, 375));
    connect(command1_[0], &MyButton::clicked, this, &frm_VASK::OkClicked);
    connect(command1_[1], &MyButton::clicked, this, &frm_VASK::CloseClicked);
}

void frm_VASK::Prepare(const ms::DialogSetup& setup) {
    // The caption comes from the setup, so one dialog object serves each command.
    setWindowTitle(setup.caption);
    const ms::BoxTexts design = ms::DesignTexts();
    for (int i = 0; i < ms::BoxCount; ++i) {
        text1_[size_t(i)]->setText(design[size_t(i)]);
        text1_[size_t(i)]->setEnabled(setup.enabled[size_t(i)]);
    }
}

ms::BoxTexts frm_VASK::Texts() const {
    ms::BoxTexts texts;
    // The texts are copied in box order: index i of the result is the text of Text1(i).
    for (int i = 0; i < ms::BoxCount; ++i) texts[size_t(i)] = text1_[size_t(i)]->text();
    return texts;
}

// While a command runs its transactions keep the events going: the buttons and the close
// box must not start a second one or take the dialog away under it.
void frm_VASK::OkClicked() {
    if (running_) return;
    running_ = true;
    for (MyButton* b : command1_) b->setEnabled(false);
    const ms::Outcome outcome = ms::Ok(station_, Texts());
    // The buttons are re-enabled before Finish, so an outcome that keeps the dialog open leaves
    // them usable.
    for (MyButton* b : command1_) b->setEnabled(true);
    running_ = false;
    Finish(outcome);
}

void frm_VASK::CloseClicked() {
    // Only the port box's text goes to ms::Close, and a press while Ok runs is ignored.
    if (!running_) Finish(ms::Close(station_, text1_[ms::Port]->text()));
}

void frm_VASK::Finish(ms::Outcome outcome) {
    // Any outcome other than Close leaves the dialog open with the boxes as they were typed.
    if (outcome == ms::Outcome::Close) accept();
}

bool frm_VASK::eventFilter(QObject* watched, QEvent* event) {
    // Raising a focused box draws it above an overlapping range label; the event still goes on to
    // QDialog.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) box->raise();
    return QDialog::eventFilter(watched, event);
}

void frm_VASK::closeEvent(QCloseEvent* event) {
    // Ignoring the close event while a command runs keeps the dialog alive, because OkClicked
    // still touches its buttons after ms::Ok returns.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frm_VASK::reject() {
    if (!running_) QDialog::reject();
}
