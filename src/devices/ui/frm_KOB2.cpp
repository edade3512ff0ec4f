/*
 * Builds the non-modal "Setup KOB2 / KOB3" tool window over SpectroProbeSetup. Seven edit boxes
 * mirror setup_.boxes, and the buttons forward writes, reads and scan control to setup_. Hooks
 * handed to setup_ let it refill the boxes, prepare and plot the chart, and refresh the button
 * states. Calls that may wait on the probe go through Forward, which counts nesting in busyDepth_,
 * so a close asked for meanwhile is put off until the call returns. A single-shot timer runs the
 * scan one step at a time, and each step returns the wait before the next one.
 */
#include "devices/ui/frm_KOB2.h"

#include "archive/ui/ChartComponent.h"
#include "devices/ui/SpectrometerGraph.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/Twips.h"

#include <QCloseEvent>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using twips::Rect;

namespace {
// The form's size in twips; resizeEvent also uses the width to keep the chart's right margin.
constexpr int WidthTwips = 15405;
constexpr int HeightTwips = 5760;

QFont FormFont(double points, bool bold = false) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
}  // namespace

// The second and third hooks dereference ecGraph1, which exists only after BuildControls has run
// in the body below.
frm_KOB2::frm_KOB2(Station& station, QWidget* parent)
    : QDialog(parent),
      station_(station),
      setup_(station, SpectroProbeSetup::Hooks{
                          [this] { ShowBoxes(); },
                          [this] { SetUpSpectrometerGraph(*ecGraph1); },
                          [this](int level, double sum) { PlotSpectrometerStep(*ecGraph1, level, sum); },
                          [this] { ShowScanState(); }}) {
    SetUpFixedDialog(*this, QStringLiteral("frm_KOB2"), QStringLiteral("Setup KOB2 / KOB3"),
                     WidthTwips, HeightTwips);
    // A window of its own beside the main window, with a tool window's border.
    setModal(false);
    // Only the window-type bits are replaced with Tool; the other flags set so far are kept.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // The window is deleted on close, so Open's findChild can only find a live window.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ConnectButtons();
    scanTimer_.setSingleShot(true);
    // The timer is single-shot: each step starts the next wait itself, and stopping the timer ends
    // the chain.
    connect(&scanTimer_, &QTimer::timeout, this, &frm_KOB2::RunScanStep);
}

// Open searches only the parent's direct children, by object name; with no parent, it always
// creates a new window.
frm_KOB2* frm_KOB2::Open(Station& station, QWidget* parent) {
    if (parent)
        if (auto* open = parent->findChild<frm_KOB2*>(QStringLiteral("frm_KOB2"), Qt::FindDirectChildrenOnly)) {
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* window = new frm_KOB2(station, parent);
    window->show();
    // The probe is read after show(), so the window is visible during the read, and the read goes
    // through Forward so a close during it is deferred.
    window->Forward([window] { window->setup_.Load(); });
    return window;
}

void frm_KOB2::BuildControls() {
    const char* const labels[7] = {"VN [1..255] : ", "D1 [1..255] : ", "D2 [1..255] : ",
                                   "D3 [1..255] : ", "KF :",           "POZADÍ :",
                                   "ADRESA :"};
    for (int i = 0; i < 7; ++i) {
        // Rows are 480 twips apart from 240, e.g. the seventh row (ADRESA, i = 6) has its top at
        // 240 + 2880 = 3120.
        const int top = 240 + 480 * i;
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setFont(FormFont(13.5));
        label->setGeometry(Rect(240, top, 1755, 405));
        Label1[std::size_t(i)] = label;

        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->setFont(FormFont(12));
        // VN and D1 to D3 (values 1..255) take up to three characters; KF, POZADÍ and ADRESA take
        // up to five.
        box->setMaxLength(i < 4 ? 3 : 5);
        box->setGeometry(Rect(2040, top, 1095, 405));
        SelectWholeTextOnFocus(box);
        // Typing writes straight into setup_.boxes; ShowBoxes writes back with setText, which does
        // not emit textEdited, so the two never loop.
        connect(box, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { setup_.boxes[std::size_t(i)] = text; });
        Text1[std::size_t(i)] = box;
    }
    // ADRESA in light red: the probe answers a parameter read to every address.
    QPalette red = Text1[6]->palette();
    red.setColor(QPalette::Base, ColorFromPacked(0xC0C0FF));
    Text1[6]->setPalette(red);

    // All buttons share one column, size and bold font; auto-default is off so none becomes the
    // default just by taking focus.
    auto button = [this](const QString& name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setFont(FormFont(9.75, true));
        b->setAutoDefault(false);
        b->setGeometry(Rect(3360, top, 1215, 405));
        return b;
    };
    Command1[0] = button(QStringLiteral("Command1(0)"), "Zapsat", 240);
    Command2 = button(QStringLiteral("Command2"), "Načíst ", 720);
    Command3[0] = button(QStringLiteral("Command3(0)"), "Start SP", 1200);
    Command3[1] = button(QStringLiteral("Command3(1)"), "Stop SP", 1680);
    Command3[2] = button(QStringLiteral("Command3(2)"), "Ulož SP", 2160);
    Command1[1] = button(QStringLiteral("Command1(1)"), "&Zavřít", 5160);

    ecGraph1 = new ChartComponent(this);
    ecGraph1->setObjectName(QStringLiteral("ecGraph1"));
    // The height is given as 5535 - 240 so that the chart's bottom edge lies at 5535 twips.
    ecGraph1->setGeometry(Rect(4800, 240, 10575, 5535 - 240));
}

void frm_KOB2::ConnectButtons() {
    // Write and Read go through Forward because both may wait on the probe.
    connect(Command1[0], &QPushButton::clicked, this, [this] { Forward([this] { setup_.WriteParameters(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { Forward([this] { setup_.ReadParameters(); }); });
    connect(Command3[0], &QPushButton::clicked, this, [this] {
        Forward([this] { setup_.StartScan(); });
        ShowScanState();
        // Only a scan that StartScan actually left running gets its first step, which the zero
        // timer runs from the event loop.
        if (setup_.Scanning()) scanTimer_.start(0);
    });
    connect(Command3[1], &QPushButton::clicked, this, [this] { setup_.StopScan(); });
    connect(Command3[2], &QPushButton::clicked, this, [this] { setup_.SaveScan(); });
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        // setup_ learns that the close came from the button before close() reaches closeEvent,
        // which calls Closing as well.
        setup_.CloseByButton();
        close();
    });
}

void frm_KOB2::ShowBoxes() {
    // Box i shows setup_.boxes[i], with the same numbering 0..6 that the textEdited handlers
    // write.
    for (std::size_t i = 0; i < Text1.size(); ++i) Text1[i]->setText(setup_.boxes[i]);
}

void frm_KOB2::ShowScanState() {
    const bool idle = !setup_.Scanning();
    // Only Write, Read and Start follow the scan state; Stop, Save and Close stay enabled.
    for (QPushButton* b : {Command1[0], Command2, Command3[0]}) b->setEnabled(idle);
}

void frm_KOB2::Forward(const std::function<void()>& action) {
    // A counter rather than a flag, so nested forwarded actions close the window only after the
    // outermost one returns.
    ++busyDepth_;
    action();
    --busyDepth_;
    if (busyDepth_ == 0 && closeWhenIdle_) close();
}

void frm_KOB2::RunScanStep() {
    std::optional<int> next;
    Forward([this, &next] { next = setup_.AdvanceScan(); });
    // When a close was deferred during the step, Forward has just closed the window, so no further
    // step is scheduled.
    if (closeWhenIdle_) return;
    if (next)
        scanTimer_.start(int(*next * pace_));
    else
        ShowScanState();
}

// On a screen narrower than the window the spectrum keeps its margin to the right edge and
// gives up width: the boxes and buttons on its left stay as placed.
void frm_KOB2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QRect placed = Rect(4800, 240, 10575, 5535 - 240);
    // margin is the pixel gap between the chart's placed right edge and the form's right edge.
    const int margin = Rect(0, 0, WidthTwips, 0).width() - placed.right() - 1;
    // The adjustment is negative only when the window is narrower than the form, e.g. 100 pixels
    // narrower: (W - 100) - (W - R - 1) - 1 - R = -100, so the chart loses 100 pixels; it never
    // grows past its placed width.
    ecGraph1->setGeometry(placed.adjusted(0, 0, std::min(0, width() - margin - 1 - placed.right()), 0));
}

void frm_KOB2::closeEvent(QCloseEvent* event) {
    // The setup is told and the timer stopped even when the close is deferred, so no further scan
    // step starts.
    setup_.Closing();
    scanTimer_.stop();
    // A request of this window is waiting for its answer further down the stack: the
    // window goes once that has returned.
    if (busyDepth_ > 0) {
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
