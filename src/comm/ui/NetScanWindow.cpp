/*
 * Builds the NET scan child window: eight octet boxes for the start and stop IP address, three
 * boxes for the bus range and port, a label with the station's own address, and three buttons.
 * Load fills the boxes when the window is made. Scan gathers them through Form, checks them with
 * CheckNetScanForm and runs RunNetScan inside the button's click. Stop clears the station's
 * ScanRunning flag. closeEvent uses that flag with closeAfterScan_, so a close asked for during a
 * scan is carried out only after Scan returns.
 */
#include "comm/ui/NetScanWindow.h"
#include "comm/LanEcho.h"
#include "shell/Station.h"
#include "shell/ui/FixedChildWindow.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/Twips.h"
#include "shell/ui/TypedCharacter.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <cmath>

using twips::RoundedPx;

namespace {
// Every box is centred and 600 twips wide in pixels; maxLength caps what can be typed, for example
// 3 for an octet.
QLineEdit* NewScanBox(QWidget* parent, const QString& name, const QString& text, int maxLength) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(RoundedPx(600));
    return box;
}
}  // namespace

net_scan::net_scan(Station& station, LAN::EchoSender& echo, Hooks hooks, QWidget* parent)
    : QWidget(parent), station_(station), echo_(echo), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("net_scan"));
    setWindowTitle(QStringLiteral("NET scan"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(RoundedPx(90));
    grid->addWidget(new QLabel(QStringLiteral("IP start :"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("IP stop :"), this), 2, 0, 1, 4);
    for (int i = 0; i < 8; ++i) {
        // Boxes 0..3 go in row 1 and boxes 4..7 in row 3, column i % 4; for example, box 6 lands
        // in row 3, column 2.
        text1_[size_t(i)] = NewScanBox(this, OctetBoxName(i), QStringLiteral("000"), 3);
        grid->addWidget(text1_[size_t(i)], i < 4 ? 1 : 3, i % 4);
    }
    const char* busLabels[3] = {"A start :", "A stop :", "Port :"};
    const char* busTexts[3] = {"1", "32", "1000?"};
    const int busLengths[3] = {2, 2, 5};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(busLabels[i]), this), 4, i);
        text2_[size_t(i)] =
            NewScanBox(this, BusBoxName(i), QString::fromUtf8(busTexts[i]), busLengths[i]);
        // The port box, index 2, spans two columns for its wider fixed width.
        grid->addWidget(text2_[size_t(i)], 5, i, 1, i == 2 ? 2 : 1);
    }
    // Five digits of a port need more room than an octet.
    text2_[2]->setFixedWidth(RoundedPx(900));
    grid->addWidget(new QLabel(QStringLiteral("IP server"), this), 6, 0, 1, 2);
    label2_ = new QLabel(QStringLiteral("0.0.0.0"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setFrameShape(QFrame::Panel);
    label2_->setFrameShadow(QFrame::Sunken);
    // The filter catches a double-click on the label to open the station address window.
    label2_->installEventFilter(this);
    grid->addWidget(label2_, 7, 0, 1, 2);
    const char* captions[3] = {"&Scan LAN", "&Zavřít", "S&top scan LAN"};
    for (int i = 0; i < 3; ++i) {
        command1_[size_t(i)] = new QPushButton(QString::fromUtf8(captions[i]), this);
        command1_[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
    }
    grid->addWidget(command1_[0], 8, 0, 1, 2);
    grid->addWidget(command1_[2], 8, 2, 1, 2);
    grid->addWidget(command1_[1], 9, 2, 1, 2);
    for (QLineEdit* box : text1_) box->installEventFilter(this);
    for (QLineEdit* box : text2_) box->installEventFilter(this);
    connect(command1_[0], &QPushButton::clicked, this, &net_scan::Scan);
    connect(command1_[2], &QPushButton::clicked, this, &net_scan::Stop);
    connect(command1_[1], &QPushButton::clicked, this, &net_scan::CloseWindow);
    TrackForm(station_, this);
    Load();
}

QMdiSubWindow* net_scan::Open(Station& station, QMdiArea* area, LAN::EchoSender& echo,
                              Hooks hooks) {
    // An existing window is brought forward, and no second one is made.
    if (QMdiSubWindow* open = BringChildForward(area, QStringLiteral("net_scan"))) return open;
    return ShowFixedChild(area, new net_scan(station, echo, std::move(hooks)), 100, 100);
}

// Every step of the load goes on whatever the one before it did.
void net_scan::Load() {
    label2_->setText(station_.comm.LocalAddress.isEmpty() ? QStringLiteral("0.0.0.0")
                                                          : station_.comm.LocalAddress);
    // Without saved ranges the octet boxes keep 000; the bus range is reset to 1..32 either way,
    // and the port box keeps its text.
    if (const auto octets = LoadScanRanges(station_))
        for (size_t i = 0; i < octets->size(); ++i) text1_[i]->setText((*octets)[i]);
    text2_[0]->setText(QStringLiteral("1"));
    text2_[1]->setText(QStringLiteral("32"));
}

NetScanForm net_scan::Form() const {
    NetScanForm form;
    for (size_t i = 0; i < text1_.size(); ++i) form.Octets[i] = text1_[i]->text();
    form.FirstBus = text2_[0]->text();
    form.LastBus = text2_[1]->text();
    form.Port = text2_[2]->text();
    return form;
}

bool net_scan::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label2_ && event->type() == QEvent::MouseButtonDblClick) {
        if (hooks_.openStationAddress)
            hooks_.openStationAddress([label = QPointer<QLabel>(label2_), &comm = station_.comm] {
                if (label) label->setText(comm.LocalAddress);
            });
        return true;
    }
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn)
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        if (event->type() == QEvent::KeyPress) {
            // Only what would be typed is judged: the keys that move and delete work as usual.
            const auto typed = TypedCharacter(static_cast<QKeyEvent*>(event));
            // A refused character is swallowed before the box sees it; keys that type nothing pass
            // on.
            if (typed && !NetScanKeyAccepted(*typed)) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void net_scan::Scan() {
    // A click that arrives while a scan is running returns at once.
    if (scanning_) return;
    const NetScanForm form = Form();
    if (const QString refusal = CheckNetScanForm(form); !refusal.isEmpty()) {
        // A non-empty text from CheckNetScanForm refuses the scan; the user is told and nothing
        // starts.
        station_.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("Varování"), refusal);
        return;
    }
    scanning_ = true;
    command1_[0]->setEnabled(false);
    if (hooks_.beforeScan) hooks_.beforeScan();
    RunNetScan(station_, echo_, form);
    command1_[0]->setEnabled(true);
    scanning_ = false;
    // A close that closeEvent refused during the scan is carried out now.
    if (closeAfterScan_) CloseWindow();
}

// In the MDI area the frame closes with the window.
void net_scan::CloseWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Only clears the station's flag; nothing here waits for the scan to end.
void net_scan::Stop() { station_.comm.ScanRunning = false; }

void net_scan::closeEvent(QCloseEvent* event) {
    // Closing ends a running scan as the stop button does; the window goes once the scan
    // has returned, never while it still runs inside the window's button.
    if (scanning_) {
        Stop();
        closeAfterScan_ = true;
        // Ignored, so the window stays while Scan is still on the stack.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
