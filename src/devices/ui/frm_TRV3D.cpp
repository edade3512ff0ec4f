/*
 * Builds the "Nastavení TRV3D" MDI child over station_.devices.Trv3dWindow: five parameter boxes
 * and three buttons, redrawn by Render whenever the model emits changed. Typing writes into the
 * model's Text1 directly, while the buttons and Esc call trv3dwindow functions that do the
 * reading, writing and closing. Open replaces any open TRV3D frame with a new form, tracks it and
 * then reports the window as open. closeEvent reports it closed once, and the event filter limits
 * the boxes to the characters that trv3dwindow accepts.
 */
#include "devices/ui/frm_TRV3D.h"
#include "devices/Trv3dWindow.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/Twips.h"
#include "shell/ui/TypedCharacter.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace trv3dform {

// One row per parameter: the caption text and the box's maximum length.
struct BoxSpec {
    const char* label;  // UTF-8, as the form has it
    int maxLength;
};
// Index = box number 1..5 (parameter number - 1).
const BoxSpec Boxes[6] = {
    {"", 0},
    {"Mrtvá doba                                        [ x 100 ns]  Meze (300 - 700) ns", 3},
    {"Kalibrační konstanta :                     Meze (500 - 600) ", 3},
    {"Stat. chyba měření  :                      [%]   Meze (5 - 30) %", 2},
    {"Off-set :                                                     [nSv/h]  Meze (0 - 32767) nSv/h", 5},
    {"Signalizační úroveň :                           [nSv/h]  Meze (0 - 32767) nSv/h", 5},
};

struct ButtonSpec {
    int index;
    const char* caption;
    int left;
};
// The buttons are listed from left to right, while index gives the Command1 number, so "&Zavřít"
// is Command1(0) on the right.
const ButtonSpec Buttons[] = {{1, "&Přečíst", 3960}, {2, "&Nastavit", 5760}, {0, "&Zavřít", 7560}};

// The fifth row's top is 240 + 4 × 480 = 2160, so the buttons at 2880 sit below all the rows.
constexpr int RowTop = 240, RowStep = 480, LabelLeft = 240, LabelWidth = 7200;
constexpr int BoxLeft = 7560, BoxWidth = 1335, RowHeight = 315;
constexpr int ButtonTop = 2880, ButtonWidth = 1335, ButtonHeight = 495;

}  // namespace trv3dform

frm_TRV3D::frm_TRV3D(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_TRV3D"));
    setWindowTitle(QStringLiteral("Nastavení TRV3D"));
    setFixedSize(twips::Px(FormWidth), twips::Px(FormHeight));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    // Boxes are numbered 1..5 as in Boxes, so label1_[0] and text1_[0] stay null.
    for (int i = 1; i <= 5; ++i) {
        const int top = trv3dform::RowTop + (i - 1) * trv3dform::RowStep;
        auto* label = new QLabel(QString::fromUtf8(trv3dform::Boxes[i].label), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setGeometry(
            twips::Rect(trv3dform::LabelLeft, top, trv3dform::LabelWidth, trv3dform::RowHeight));
        label1_[size_t(i)] = label;
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->setMaxLength(trv3dform::Boxes[i].maxLength);
        box->setAlignment(Qt::AlignRight);
        // Each box starts 15 twips above its label and is 30 twips taller, which centres it on the
        // label's row.
        box->setGeometry(twips::Rect(trv3dform::BoxLeft, top - 15, trv3dform::BoxWidth,
                                     trv3dform::RowHeight + 30));
        // The form filters every box's events, so eventFilter sees focus and keys before the box
        // does.
        box->installEventFilter(this);
        text1_[size_t(i)] = box;
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // The model's Text1 uses the same numbering 1..5 as the boxes.
            station_.devices.Trv3dWindow.Text1[size_t(i)] = text;
        });
    }
    for (const trv3dform::ButtonSpec& b : trv3dform::Buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(b.index));
        button->setGeometry(twips::Rect(b.left, trv3dform::ButtonTop, trv3dform::ButtonWidth,
                                        trv3dform::ButtonHeight));
        command1_[size_t(b.index)] = button;
    }
    // "&Zavřít" is the default button, so Enter closes the window unless a button with
    // auto-default has focus.
    command1_[0]->setDefault(true);
    connect(command1_[1], &QPushButton::clicked, this, [this] { trv3dwindow::PressRead(station_); });
    connect(command1_[2], &QPushButton::clicked, this, [this] { trv3dwindow::PressWrite(station_); });
    connect(command1_[0], &QPushButton::clicked, this, [this] {
        // The frame closes first, so closeEvent reports Closed before PressClose runs.
        CloseFrame();
        trv3dwindow::PressClose(station_);
    });
    connect(&station_.devices.Trv3dWindow, &Trv3dWindowModel::changed, this, &frm_TRV3D::Render);
    // The first Render shows the model's current state without waiting for a change.
    Render();
}

void frm_TRV3D::Render() {
    const Trv3dWindowModel& m = station_.devices.Trv3dWindow;
    for (int i = 1; i <= 5; ++i)
        if (text1_[size_t(i)]->text() != m.Text1[size_t(i)]) text1_[size_t(i)]->setText(m.Text1[size_t(i)]);
    // All three buttons, Close included, follow ButtonsEnabled.
    for (QPushButton* b : command1_) b->setEnabled(m.ButtonsEnabled);
}

void frm_TRV3D::CloseFrame() {
    // Inside the MDI area, closing the frame, which Open marks delete-on-close, takes the form
    // with it; a form shown without a frame closes itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else close();
}

void frm_TRV3D::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The frame's close and the form's own close can both arrive here, so Closed is reported only
    // once.
    if (closed_) return;
    closed_ = true;
    trv3dwindow::Closed(station_);  // a request left pending would wait for a window that is gone
}

void frm_TRV3D::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc closes in the same order as the close button: frame first, then PressEscape.
        CloseFrame();
        trv3dwindow::PressEscape(station_);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The form sees keys before its boxes: Esc anywhere, and only the characters a parameter
// can hold reach a box.
bool frm_TRV3D::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        box->raise();
        // The selection is made from the event loop, after the box has finished its own focus
        // handling.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Esc in a box is handled as the form's Esc, and returning true keeps the box from
            // seeing it.
            keyPressEvent(key);
            return true;
        }
        const auto typed = TypedCharacter(key);
        // A character that the parameter cannot hold is dropped; keys for which TypedCharacter
        // gives nothing, such as the arrows, reach the box.
        if (typed && !trv3dwindow::KeyAccepted(*typed)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

QMdiSubWindow* frm_TRV3D::Open(Station& station, QMdiArea* area) {
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_TRV3D")) w->close();
    auto* form = new frm_TRV3D(station);
    TrackForm(station, form);
    QMdiSubWindow* frame = area->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint |
                                                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                        Qt::WindowCloseButtonHint);
    // The frame is deleted on close and takes the form with it.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(form->windowTitle());
    frame->adjustSize();
    frame->move(0, 0);
    frame->show();
    // The window is reported open only after its frame is shown.
    trv3dwindow::Open(station);
    return frame;
}
