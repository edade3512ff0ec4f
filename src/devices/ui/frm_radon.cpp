/*
 * Builds the radon probe window on the station's RadonWindowModel: parameter and status boxes in
 * two frames, request buttons, an archive grid and a two-curve spectrum chart. The widget only
 * renders and forwards. Typed edits go into model_.Boxes, buttons call radon::Press* with the
 * station, and the model's changed, gridChanged and chartChanged signals redraw the boxes, the
 * grid and the chart. Open closes any window of the same name, calls radon::OpenWindow, then
 * renders all three parts before showing the window. Every close event reaches
 * radon::WindowClosed, and the model's closed signal closes the frame.
 */
#include "devices/ui/frm_radon.h"
#include "archive/ui/ArchiveGridKeyForwarding.h"
#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ChartColours.h"
#include "archive/ui/ChartComponent.h"
#include "devices/RadonWindow.h"
#include "shell/Station.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/Twips.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <cmath>

using twips::Px;
using twips::Rect;
using RadonBox = RadonWindowModel::Box;

namespace radonform {

// These are twip positions of the chart and the grid; resizeEvent stretches both to the window's
// height, and the grid to its width, leaving Margin free at the edges.
constexpr int ChartLeft = 120, ChartTop = 4440, ChartWidth = 6600;
constexpr int GridLeft = 6840, GridTop = 120;
constexpr int Margin = 100;
const QColor kAkt(0, 0, 255);    // the current spectrum (AKT), blue
const QColor kBuf(255, 0, 0);    // the buffered spectrum (BUF), red

// Each row of kBoxes gives the model box, its object name, its label, its frame (an index into
// BuildBoxes' frames), its place in that frame, and whether it is editable and framed.
struct BoxSpec {
    RadonBox box;
    const char* name;
    const char* label;  // nullptr: Label12 covers it
    int frame;          // 1 "Parametry", 2 "Stav"
    int left, top, width;
    bool editable;
    bool border;
};

// Positions inside the frames, in twips.
constexpr BoxSpec kBoxes[] = {
    {RadonBox::Typ, "txt_typ", "Typ :", 1, 1320, 300, 1800, true, true},
    {RadonBox::SerialNumber, "txt_vc", "v.č. :", 1, 1320, 660, 1800, true, true},
    {RadonBox::Window1, "txt_roiL", "D1 :", 1, 1320, 1020, 900, true, true},
    {RadonBox::Window2, "txt_roiP", "D2 :", 1, 1320, 1380, 900, true, true},
    {RadonBox::Window3, "txt_roiP2", "D3 :", 1, 1320, 1740, 900, true, true},
    {RadonBox::Calibration, "txt_kalko", "KalKo :", 1, 1320, 2100, 900, true, true},
    {RadonBox::Gain, "txt_Zes", "Zesílení :", 1, 1320, 2460, 900, true, true},
    {RadonBox::RecordCount, "txt_pz", "Počet záznamů :", 2, 1440, 300, 900, false, true},
    {RadonBox::MeasuringTime, "txt_tmer(0)", nullptr, 2, 0, 660, 0, false, true},  // placed by Label12
    {RadonBox::RecordSetting, "txt_tmer(1)", nullptr, 2, 0, 660, 0, true, true},
    {RadonBox::SpectrumTime, "txt_tspek", "Tspek :", 2, 1440, 1020, 900, false, true},
    {RadonBox::ImpVN, "Text1", "ImpVN :", 2, 1440, 1380, 900, false, true},
    {RadonBox::Temperature, "Text2", "T :", 2, 1440, 1740, 1200, false, false},
    {RadonBox::Humidity, "Text3", "H :", 2, 1440, 2100, 1200, false, false},
};

// The request field is the number passed to radon::PressRequest, and it also picks the slot
// RequestButtons[request - 1].
struct ButtonSpec {
    const char* name;
    const char* caption;
    int request;  // 0: no request
    int left, top;
};
constexpr int ButtonWidth = 2160, ButtonHeight = 375;
// The three columns are 2220 twips apart and the rows 480 apart; the six request buttons fill rows
// 0 and 1, and Nový graf and Zavřít use row 2.
constexpr int ButtonColumns[] = {120, 2340, 4560};
constexpr int ButtonRows[] = {3000, 3480, 3960};
constexpr ButtonSpec kButtons[] = {
    {"CmdPredvolba", "Načti parametry", radon::ReadParameters, ButtonColumns[0], ButtonRows[0]},
    {"Command8", "Zápis parametrů", radon::WriteParameters, ButtonColumns[1], ButtonRows[0]},
    {"CmdPar", "Čtení záznamů", radon::ReadRecords, ButtonColumns[2], ButtonRows[0]},
    {"Command3", "Nulování záznamů a AKT", radon::ClearRecords, ButtonColumns[0], ButtonRows[1]},
    {"Command4", "Čtení spektra AKT", radon::ReadAkt, ButtonColumns[1], ButtonRows[1]},
    {"Command5", "Čtení spektra BUF", radon::ReadBuf, ButtonColumns[2], ButtonRows[1]},
};

}  // namespace radonform

frm_radon::frm_radon(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), model_(station.devices.Radon) {
    setObjectName(QString::fromLatin1(radon::WindowName));
    setWindowTitle(QStringLiteral("Nastavení KORVIN"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont small = font();
    // The 8.25-point font is set before any child is built, so every control inherits it.
    small.setPointSizeF(8.25);
    setFont(small);
    BuildBoxes();
    BuildButtons();

    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // The grid model is parented to the window and reads model_.Grid1; the destructor detaches it
    // from the view.
    gridModel_ = new ArchiveGridModel(model_.Grid1, this);
    Grid1->setModel(gridModel_);
    Grid1->verticalHeader()->hide();
    // Each row is the font's height plus 4 pixels.
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 4);
    Grid1->horizontalHeader()->setHighlightSections(false);
    Grid1->setWordWrap(false);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sees Esc and the archive-grid keys before the view handles them.
    Grid1->installEventFilter(this);
    Grid1->move(Px(radonform::GridLeft), Px(radonform::GridTop));

    ecGraph1 = new ChartComponent(this);
    ecGraph1->setObjectName(QStringLiteral("ecGraph1"));
    ecGraph1->move(Px(radonform::ChartLeft), Px(radonform::ChartTop));
    // The 2000-twip height is provisional; resizeEvent sets the real one.
    ecGraph1->resize(Px(radonform::ChartWidth), Px(2000));

    connect(&model_, &RadonWindowModel::changed, this, &frm_radon::Render);
    connect(&model_, &RadonWindowModel::gridChanged, this, &frm_radon::RenderGrid);
    connect(&model_, &RadonWindowModel::chartChanged, this, &frm_radon::RenderChart);
    // Closing an MDI frame takes the sub-window away along with the widget; a widget without such
    // a frame closes itself.
    connect(&model_, &RadonWindowModel::closed, this, [this] {
        if (QWidget* frame = parentWidget(); qobject_cast<QMdiSubWindow*>(frame)) frame->close();
        else close();
    });
}

frm_radon::~frm_radon() {
    // The grid belongs to the station and outlives the window.
    if (Grid1) Grid1->setModel(nullptr);
}

void frm_radon::BuildBoxes() {
    // frames[0] stays null, so the frame values 1 and 2 in kBoxes index the array directly.
    std::array<QGroupBox*, 3> frames{};
    frames[1] = new QGroupBox(QStringLiteral("Parametry"), this);
    frames[1]->setObjectName(QStringLiteral("Frame1"));
    frames[1]->setGeometry(Rect(120, 60, 3240, 2820));
    frames[2] = new QGroupBox(QStringLiteral("Stav"), this);
    frames[2]->setObjectName(QStringLiteral("Frame2"));
    frames[2]->setGeometry(Rect(3480, 60, 3240, 2820));
    for (const radonform::BoxSpec& spec : radonform::kBoxes) {
        QWidget* frame = frames[size_t(spec.frame)];
        if (spec.label) {
            auto* label = new QLabel(QString::fromUtf8(spec.label), frame);
            // The label runs from 90 twips to 30 short of its box and sits 30 lower; for Typ at
            // 1320 that gives width 1200 and top 330.
            label->setGeometry(Rect(90, spec.top + 30, spec.left - 120, 255));
        }
        auto* box = new QLineEdit(frame);
        box->setObjectName(QString::fromLatin1(spec.name));
        box->setGeometry(Rect(spec.left, spec.top, spec.width, 300));
        box->setReadOnly(!spec.editable);
        box->setFrame(spec.border);
        const RadonBox b = spec.box;
        // textEdited fires only when the user types, not on setText, so Render's updates don't
        // loop back into the model.
        connect(box, &QLineEdit::textEdited, this, [this, b](const QString& text) { model_.Boxes[b] = text; });
        Boxes[b] = box;
    }
    // One label names both boxes: each box goes right after its word.
    const QString caption = QStringLiteral("Tmer :              Tzaz :  ");
    auto* label12 = new QLabel(caption, frames[2]);
    label12->setObjectName(QStringLiteral("Label12"));
    label12->setGeometry(Rect(90, 690, 3000, 255));
    // The label is lowered so the two boxes placed over its text stay on top.
    label12->lower();
    const QFontMetrics metrics(label12->font());
    const int x0 = label12->x();
    // These positions are in pixels, from the font's advances: the Tmer box starts after "Tmer : "
    // and ends 4 pixels before "Tzaz", and the Tzaz box starts after the whole caption, trailing
    // spaces included.
    const int tmerLeft = x0 + metrics.horizontalAdvance(QStringLiteral("Tmer : "));
    const int tzazWord = x0 + metrics.horizontalAdvance(caption.left(caption.indexOf(QLatin1String("Tzaz"))));
    const int tzazLeft = x0 + metrics.horizontalAdvance(caption);
    // The kBoxes entries give these two boxes no width; their geometry follows the label's text.
    Boxes[RadonBox::MeasuringTime]->setGeometry(tmerLeft, Px(660), tzazWord - tmerLeft - 4, Px(300));
    Boxes[RadonBox::RecordSetting]->setGeometry(tzazLeft, Px(660), Px(900), Px(300));
    auto* clockLabel = new QLabel(QStringLiteral("Čas :"), frames[2]);
    clockLabel->setGeometry(Rect(90, 2490, 1200, 255));
    t_real = new QLabel(frames[2]);
    t_real->setObjectName(QStringLiteral("t_real"));
    t_real->setGeometry(Rect(1440, 2490, 1740, 255));
}

void frm_radon::BuildButtons() {
    for (const radonform::ButtonSpec& spec : radonform::kButtons) {
        auto* b = new QPushButton(QString::fromUtf8(spec.caption), this);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setAutoDefault(false);
        b->setGeometry(Rect(spec.left, spec.top, radonform::ButtonWidth, radonform::ButtonHeight));
        const int request = spec.request;
        connect(b, &QPushButton::clicked, this, [this, request] { radon::PressRequest(station_, request); });
        RequestButtons[size_t(request - 1)] = b;
    }
    auto* newGraph = new QPushButton(QStringLiteral("Nový graf"), this);
    newGraph->setObjectName(QStringLiteral("Command6"));
    newGraph->setAutoDefault(false);
    newGraph->setGeometry(Rect(radonform::ButtonColumns[0], radonform::ButtonRows[2], radonform::ButtonWidth,
                               radonform::ButtonHeight));
    connect(newGraph, &QPushButton::clicked, this, [this] { radon::PressNewGraph(station_); });
    auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // Zavřít is the default button, so Enter in a box presses it; every other button has
    // autoDefault off.
    close->setDefault(true);
    close->setGeometry(Rect(radonform::ButtonColumns[2], radonform::ButtonRows[2], radonform::ButtonWidth,
                            radonform::ButtonHeight));
    connect(close, &QPushButton::clicked, this, [this] { radon::PressClose(station_); });
    auto* hidden = new QPushButton(QStringLiteral("Zápis parametrů"), this);
    hidden->setObjectName(QStringLiteral("Command2"));
    hidden->setAutoDefault(false);
    // Command2 is hidden but still created and wired to radon::PressHiddenWrite.
    hidden->hide();
    connect(hidden, &QPushButton::clicked, this, [this] { radon::PressHiddenWrite(station_); });
}

frm_radon* frm_radon::Open(Station& station, QMdiArea* area) {
    // Every open window of this name is closed before the new one is added.
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String(radon::WindowName)) sub->close();
    auto* window = new frm_radon(station);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->move(0, 0);
    formsize::Resize(sub, QSize(Px(FormWidth), Px(FormHeight)));
    // OpenWindow is called before the three renders, so the first paint shows the model as
    // OpenWindow left it.
    radon::OpenWindow(station);
    window->Render();
    window->RenderGrid();
    window->RenderChart();
    // The window is shown last, after it has been sized and rendered.
    sub->show();
    return window;
}

void frm_radon::Render() {
    // Only boxes whose text differs are set, so a box being typed in isn't reset when the model
    // holds the same text.
    for (int b = 0; b < RadonWindowModel::BoxCount; ++b)
        if (Boxes[size_t(b)]->text() != model_.Boxes[size_t(b)]) Boxes[size_t(b)]->setText(model_.Boxes[size_t(b)]);
    t_real->setText(model_.ClockText);
    // All request buttons share one enabled state from the model.
    for (QPushButton* b : RequestButtons) b->setEnabled(model_.RequestButtonsEnabled);
}

void frm_radon::RenderGrid() {
    // Reset reloads the view from model_.Grid1; the columns then split the viewport evenly, so 650
    // pixels over 10 columns gives 65 each.
    gridModel_->Reset();
    // The columns share the room beside the scroll bar: no sideways scrolling for ten columns.
    const int width = Grid1->viewport()->width();
    for (int c = 0; c < RadonWindowModel::GridCols; ++c)
        Grid1->setColumnWidth(c, int(std::lround(width / double(RadonWindowModel::GridCols))));
}

void frm_radon::RenderChart() {
    const RadonChartModel& m = model_.Chart;
    ChartComponent& chart = *ecGraph1;
    chart.Reset();
    // A chart that isn't built stays empty after Reset.
    if (!m.Built) return;
    chart.NewGraph(QStringLiteral("Spektrum"));
    chart.GraphTitleStyle(QString(), QStringLiteral("12|bold"));
    chart.SetGraphAllowDragging(false);
    chart.PlotAreaColors(Qt::white, QColor(200, 200, 200));
    chart.BorderStyle(palette().color(QPalette::Button));
    chart.LegendTableStyle(QString());
    chart.SelectXaxis();
    chart.AxisTitleStyle(QStringLiteral("kanál"), QString());
    // The X axis runs from 0 to Channels; point c of each set sits at channel c and takes
    // Points[set][c - 1].
    chart.AxisScaleStyle(0, RadonChartModel::Channels, 5, 10, 1, QStringLiteral("0"));
    chart.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
    chart.AxisLabelStyle(QStringLiteral("bold"));
    chart.SetAxisGridMajor(true);
    chart.SetAxisGridMinor(false);
    const QString names[] = {QStringLiteral("AKT"), QStringLiteral("BUF")};
    const QColor colors[] = {radonform::kAkt, radonform::kBuf};
    for (int set = 0; set < 2; ++set) {
        chart.NewDataSet(names[set]);
        chart.SymbolStyle(colors[set], 2, Qt::SolidLine, 0);
        for (int c = 1; c <= RadonChartModel::Channels; ++c)
            chart.AddDataPoint(c, m.Points[size_t(set)][size_t(c - 1)], 0, set + 1);
    }
    chart.SelectYaxis();
    chart.AxisTitleStyle(QStringLiteral("Odezva"), QString());
    // The Y axis follows the model's LogScale and ends at YMax.
    chart.SetAxisLog(m.LogScale);
    chart.AxisScaleStyle(0, m.YMax, 5, 10, 0, QStringLiteral("0.0 E+00"));
    chart.AxisLabelStyle(QString());
    chart.SetAxisGridMajor(true);
    chart.SetAxisGridMinor(false);
    chart.Refresh();
}

bool frm_radon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees key strokes before its controls.
        if (key->key() == Qt::Key_Escape) {
            radon::PressEscape(station_);
            return true;
        }
        // Other keys go to ForwardArchiveGridKey, and a key it takes never reaches the view.
        if (ForwardArchiveGridKey(*Grid1, *gridModel_, model_.Grid1, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_radon::keyPressEvent(QKeyEvent* event) {
    // Esc goes to radon::PressEscape and is not passed on to QWidget.
    if (event->key() == Qt::Key_Escape) {
        radon::PressEscape(station_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void frm_radon::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // radon::WindowClosed is called after the base handling for every close event this widget
    // receives.
    radon::WindowClosed(station_);
}

void frm_radon::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // std::abs keeps the sizes non-negative when the window is smaller than the fixed offsets;
    // RenderGrid then splits the columns over the new viewport width.
    const int inner = height();
    ecGraph1->resize(Px(radonform::ChartWidth),
                     std::abs(inner - Px(radonform::ChartTop) - Px(radonform::Margin)));
    Grid1->resize(std::abs(width() - Px(radonform::GridLeft) - Px(radonform::Margin)),
                  std::abs(inner - Px(radonform::GridTop) - Px(radonform::Margin)));
    RenderGrid();
}
