/*
 * Builds the aerosol monitor's service window in pixels taken from twips: command buttons, flow
 * and measuring-time boxes and settings on the left, ROI and gain boxes for both detectors, and a
 * spectrum chart with its buttons. Each edit goes into the model at once, each Command2 click goes
 * to model_.Click with its index, and Render copies the model back whenever it changes. A close
 * asked for while the model is busy is held, and Render carries it out once the model is idle.
 * Open keeps at most one shown window in the MDI area.
 */
#include "devices/ui/frm_BYL02.h"

#include "archive/ui/ChartComponent.h"
#include "comm/AerosolMonitorCommands.h"
#include "devices/ui/AerosolSpectrumChart.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>

using twips::Rect;

namespace {

// Sizes are in twips; Rect turns them into pixels.
constexpr int ButtonHeight = 375;
constexpr int BoxWidth = 615;
constexpr int BoxHeight = 315;

// The box of Text1(i), i = 3..16, in the service's order of parameter boxes.
int ParameterIndex(int box) { return box - 3; }

// The form's 12 pt face for the settings' checks, keeping base only when the family comes back
// empty.
QFont SettingsFont(const QFont& base) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setStyleHint(QFont::SansSerif);
    return font.family().isEmpty() ? base : font;
}

}  // namespace

// Order matters: Connect needs every control built, the filter loop needs all children to exist,
// and Render fills them from the model last.
frm_BYL02::frm_BYL02(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), model_(station) {
    setObjectName(QStringLiteral("frm_BYL02"));
    setWindowTitle(station.devices.AerosolCaption.Text);
    setFixedSize(twips::Px(WidthTwips), twips::Px(HeightTwips));
    // The form was drawn for an 8 pt face: its captions fill their buttons at that size.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    MyButton::PlaceDefaultSkin(this);
    BuildLeftSide();
    BuildDetectorBoxes();
    BuildSpectrumSide();
    Connect();
    // The window takes Esc before any of its controls, and every box selects its text
    // when it gets the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    TrackForm(station_, this);
    Render();
}

void frm_BYL02::BuildLeftSide() {
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Rect(120, 0, 4215, 6615));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setAutoFillBackground(true);
    QPalette white = Frame1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame1->setPalette(white);

    // The index is the command number passed to model_.Click, so the order on screen differs from
    // index order.
    const struct {
        int index;
        const char* caption;
        int top;
        int width;
    } buttons[] = {
        {0, "Kód zařízení", 360, 1815},   {1, "Čtení dat", 840, 1815},
        {2, "Průtok", 1320, 1095},        {4, "Uvolnění pásky", 1800, 1815},
        {5, "Posuní pásky", 2280, 1815},  {8, "Přítlak pásky", 2760, 1815},
        {3, "Test", 3240, 1815},          {6, "START", 4080, 855},
        {7, "STOP", 4560, 1815},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(b.index));
        button->setGeometry(Rect(240, b.top, b.width, ButtonHeight));
        Command2[size_t(b.index)] = button;
    }
    // Flow and measuring time start from the model's text; Text1[1] is never built and stays null.
    Text1[0] = new QLineEdit(model_.boxes.flow, this);
    Text1[0]->setGeometry(Rect(1440, 1360, BoxWidth, BoxHeight));
    Text1[0]->setMaxLength(3);
    Text1[2] = new QLineEdit(model_.boxes.measuringTime, this);
    Text1[2]->setGeometry(Rect(1200, 4120, 855, BoxHeight));
    Text1[2]->setMaxLength(5);

    Check4 = new QCheckBox(QStringLiteral("automatický posun pásky"), this);
    Check4->setObjectName(QStringLiteral("Check4"));
    Check4->setGeometry(Rect(240, 5160, 3900, ButtonHeight));
    Check4->setFont(SettingsFont(font()));
    DTPicker1 = new QTimeEdit(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral(" HH:mm:ss"));
    DTPicker1->setGeometry(Rect(240, 5520, 1455, ButtonHeight));
    Check3 = new QCheckBox(QStringLiteral("integrální mód"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(Rect(240, 6120, 3900, ButtonHeight));
    Check3->setFont(SettingsFont(font()));
}

// Labels 4 and 5 are the detectors' headings and get the wide width; the rest sit left of their
// row's boxes.
void frm_BYL02::BuildDetectorBoxes() {
    const char* labels[10] = {"ROI1 :", "ROI2 :", "ROI3 :", "Zisk L:", "Levý detektor",
                              "Pravý detektor", "ROI1 :", "ROI2 :", "ROI3 :", "Zisk P:"};
    const int labelTops[10] = {720, 1080, 1440, 1800, 360, 2400, 2760, 3120, 3480, 3840};
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        const bool heading = i == 4 || i == 5;
        label->setGeometry(Rect(2160, labelTops[i], heading ? 2040 : 600, BoxHeight));
        Label1[size_t(i)] = label;
    }
    // Low and high channel of ROI1..3 in pairs, then the gain, for each detector.
    for (int side = 0; side < 2; ++side) {
        // Left uses Text1(3..9) and right Text1(10..16): right ROI2 high is 10 + 2 * 1 + 1 = 13,
        // which ParameterIndex maps to parameter 10.
        const int first = side == 0 ? 3 : 10;
        const int top = side == 0 ? 720 : 2760;
        for (int roi = 0; roi < 3; ++roi)
            for (int end = 0; end < 2; ++end) {
                // The "0" lasts only until the constructor's Render shows the model's value.
                auto* box = new QLineEdit(QStringLiteral("0"), this);
                box->setMaxLength(3);
                box->setGeometry(Rect(end == 0 ? 2760 : 3480, top + 360 * roi, BoxWidth, BoxHeight));
                Text1[size_t(first + 2 * roi + end)] = box;
            }
        // The gain is the pair's seventh box, first + 6, and has no length limit.
        auto* gain = new QLineEdit(QStringLiteral("0"), this);
        gain->setGeometry(Rect(2880, side == 0 ? 1800 : 3840, BoxWidth, BoxHeight));
        Text1[size_t(first + 6)] = gain;
    }
    // Names go on in a second pass over the whole array, skipping the null Text1(1).
    for (size_t i = 0; i < Text1.size(); ++i)
        if (Text1[i]) Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    const struct {
        int index;
        const char* caption;
        int left;
    } buttons[] = {{9, "Čti", 2160}, {10, "Zapiš", 3120}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(b.index));
        button->setGeometry(Rect(b.left, 4560, 855, ButtonHeight));
        Command2[size_t(b.index)] = button;
    }
}

void frm_BYL02::BuildSpectrumSide() {
    // The chart is drawn only by DrawSpectrum, when the model reports a spectrum read.
    ecGraph1 = new ChartComponent(this);
    ecGraph1->setObjectName(QStringLiteral("ecGraph1(0)"));
    ecGraph1->setGeometry(Rect(4560, 120, 11535, 6495));

    const struct {
        int index;
        const char* caption;
        int top;
    } buttons[] = {{11, "Čti spektrum LEVÉ", 120},
                   {12, "Čti spektrum PRAVÝ", 960},
                   {13, "Uložení spekter", 1920}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(b.index));
        button->setGeometry(Rect(16200, b.top, 1770, ButtonHeight));
        Command2[size_t(b.index)] = button;
    }
    Check1 = new QCheckBox(QStringLiteral("AUTO-spek LEVÉ"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(Rect(16200, 480, 1800, ButtonHeight));
    Check2 = new QCheckBox(QStringLiteral("AUTO-spek PRAVE"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(Rect(16200, 1320, 1800, ButtonHeight));

    // The only MyButton; its click saves the settings before closing, which Esc does not.
    Command1 = new MyButton(this);
    Command1->setObjectName(QStringLiteral("Command1(1)"));
    Command1->setText(QStringLiteral("&Zavřít"));
    Command1->setGeometry(Rect(16200, 6240, 1710, ButtonHeight));
}

void frm_BYL02::Connect() {
    // Each index below CommandCount needs a built Command2 button; this form builds 0..13.
    for (int i = 0; i < aerosolservice::CommandCount; ++i)
        connect(Command2[size_t(i)], &QPushButton::clicked, this, [this, i] { model_.Click(i); });
    // textEdited fires only on the user's edits, not on setText in RenderBoxes, so rendering never
    // writes back into the model.
    connect(Text1[0], &QLineEdit::textEdited, this, [this](const QString& t) { model_.boxes.flow = t; });
    connect(Text1[2], &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.boxes.measuringTime = t; });
    for (int box = 3; box <= 16; ++box)
        connect(Text1[size_t(box)], &QLineEdit::textEdited, this, [this, box](const QString& t) {
            model_.boxes.parameters[size_t(ParameterIndex(box))] = t;
        });
    // Render sets the checks under signal blockers, so these run only on the user's toggles.
    connect(Check1, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetAutoRead(AerosolMonitorWindow::Left, on); });
    connect(Check2, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetAutoRead(AerosolMonitorWindow::Right, on); });
    connect(Check3, &QCheckBox::toggled, this, [this](bool on) { model_.SetIntegralMode(on); });
    // Render follows at once, so the checks and the picker show the model after the change.
    connect(Check4, &QCheckBox::toggled, this, [this](bool on) {
        model_.SetTapeShift(on);
        Render();
    });
    connect(DTPicker1, &QTimeEdit::timeChanged, this, [this](const QTime& t) { model_.pickerTime = t; });
    // The settings are saved first; if the model is busy the close is then held until Render finds
    // it idle.
    connect(Command1, &MyButton::clicked, this, [this] {
        model_.SaveSettings();
        CloseWindow();
    });
    connect(&model_, &AerosolMonitorWindow::changed, this, &frm_BYL02::Render);
    // The title follows the caption text while the window is open.
    connect(&station_.devices.AerosolCaption, &AerosolMonitorCaption::changed, this,
            [this] { setWindowTitle(station_.devices.AerosolCaption.Text); });
    // The signal's argument becomes the side DrawSpectrum draws.
    connect(&model_, &AerosolMonitorWindow::spectrumRead, this, &frm_BYL02::DrawSpectrum);
}

void frm_BYL02::Render() {
    // The held close is posted, not done here, so the window is not deleted inside the changed
    // signal that called Render.
    if (closePending_ && !model_.Busy()) {
        closePending_ = false;
        QTimer::singleShot(0, this, &frm_BYL02::CloseWindow);
    }
    // The blockers keep these updates from firing the toggled and timeChanged handlers, which
    // would write the same values back into the model.
    const QSignalBlocker b1(Check1), b2(Check2), b3(Check3), b4(Check4), b5(DTPicker1);
    Check1->setChecked(model_.AutoRead(AerosolMonitorWindow::Left));
    Check2->setChecked(model_.AutoRead(AerosolMonitorWindow::Right));
    Check3->setChecked(model_.IntegralMode());
    Check4->setChecked(model_.TapeShift());
    DTPicker1->setTime(model_.pickerTime);
    DTPicker1->setEnabled(model_.PickerEnabled());
    RenderBoxes();
}

void frm_BYL02::RenderBoxes() {
    const auto show = [](QLineEdit* box, const QString& text) {
        // Only differing text is set, so a box being edited keeps its cursor and selection when
        // the model echoes it.
        if (box->text() != text) box->setText(text);
    };
    show(Text1[0], model_.boxes.flow);
    show(Text1[2], model_.boxes.measuringTime);
    for (int box = 3; box <= 16; ++box)
        show(Text1[size_t(box)], model_.boxes.parameters[size_t(ParameterIndex(box))]);
}

void frm_BYL02::DrawSpectrum(int side) {
    // The Y top grows through the scale and GraphYMax held by the station, not by the window.
    DrawAerosolSpectrum(*ecGraph1, side, station_.comm.Replies<AerosolReplies>(),
                        station_.devices.AerosolSpectrumScale, station_.archive.GraphYMax);
}

// Inside the MDI area the frame is closed so it goes with the form; otherwise the widget closes
// itself.
void frm_BYL02::CloseWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frm_BYL02::closeEvent(QCloseEvent* event) {
    // Refused and remembered while the model is busy; Render closes later.
    if (model_.Busy()) {
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool frm_BYL02::eventFilter(QObject* watched, QEvent* event) {
    // Esc from any child goes to keyPressEvent and stops there, so no box or button handles it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            // raise puts the focused box above its siblings.
            box->raise();
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    return QWidget::eventFilter(watched, event);
}

// Esc tells the model first, then closes; the close is still held while the model is busy.
void frm_BYL02::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    model_.Escape();
    CloseWindow();
}

// Matches the object name the constructor sets on the form.
QMdiSubWindow* frm_BYL02::Shown(QMdiArea* area) {
    for (QMdiSubWindow* w : area->subWindowList())
        // A window that is closing (hidden, not yet gone) is not the one to show.
        if (!w->isHidden() && w->widget() && w->widget()->objectName() == QLatin1String("frm_BYL02"))
            return w;
    return nullptr;
}

// Each change of the caption text opens the window when none is shown; every call adds one more
// connection, which lives as long as the area.
void frm_BYL02::OpenOnCodeRead(Station& station, QMdiArea* area) {
    QObject::connect(&station.devices.AerosolCaption, &AerosolMonitorCaption::changed, area,
                     [&station, area] {
                         if (!Shown(area)) Open(station, area);
                     });
}

QMdiSubWindow* frm_BYL02::Open(Station& station, QMdiArea* area) {
    if (QMdiSubWindow* w = Shown(area)) {
        w->showNormal();
        area->setActiveSubWindow(w);
        return w;
    }
    auto* window = new frm_BYL02(station);
    QMdiSubWindow* sub = area->addSubWindow(
        window, Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                    Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // adjustSize and then setFixedSize freeze the frame around the fixed-size form before it is
    // placed 100 twips from the area's corner.
    sub->adjustSize();
    sub->setFixedSize(sub->sizeHint());
    sub->move(twips::Px(100), twips::Px(100));
    sub->show();
    return sub;
}
