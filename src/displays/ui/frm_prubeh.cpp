/*
 * Builds the trend window: a fixed-width left column with the item list, four options, their edits
 * and four buttons, and a chart filling the rest. The controls write straight into the station's
 * TrendRecorder or call trend functions; the recorder's changed signal then refreshes the controls
 * through ShowRecorderState and the chart through RenderChart. The chart's data sets are rebuilt
 * only when the recorder's build number changes, and each redraw thins every series to about two
 * points per pixel column. The recorder outlives the window, so closing tells trend::CloseWindow
 * once, and unloaded_ marks a closed window that Open must not reuse.
 */
#include "displays/ui/frm_prubeh.h"
#include "archive/ui/ChartColours.h"
#include "displays/TrendDecimation.h"
#include "displays/TrendRecorder.h"
#include "shell/Station.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/Twips.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

using twips::RoundedPx;

namespace {

// Styles 1 to 4 map to dash patterns; 0 and any other value draw solid.
Qt::PenStyle PenStyleOf(int lineStyle) {
    switch (lineStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}
}  // namespace

frm_prubeh::frm_prubeh(Station& station, QWidget* parent) : QWidget(parent, Qt::Window), station_(station) {
    setObjectName(QStringLiteral("frm_prubeh"));
    setWindowTitle(QStringLiteral("Aktuální data GRAF"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(RoundedPx(16230), RoundedPx(8760));
    setMinimumHeight(RoundedPx(8280));
    TrendRecorder& r = station_.displays.Trend;

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    // The column's width is fixed; resizeEvent stretches only its height.
    panel->setFixedWidth(RoundedPx(4320));
    auto* column = new QVBoxLayout(panel);
    seznam_p_ = new QListWidget(panel);
    seznam_p_->setObjectName(QStringLiteral("seznam_p"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSizeF(14.25);
    seznam_p_->setFont(courier);
    column->addWidget(seznam_p_, 1);

    // Stores the box at index i; the constructor fills indices 1 to 4 and never fills slot 0.
    const auto check = [&](int i, const char* text) {
        check_[size_t(i)] = new QCheckBox(QString::fromUtf8(text), panel);
        check_[size_t(i)]->setObjectName(QStringLiteral("Check%1").arg(i));
        column->addWidget(check_[size_t(i)]);
    };
    // Edits start disabled; ShowRecorderState then enables them from the recorder's switches.
    const auto edit = [&](const QString& name, const QString& text) {
        auto* e = new QLineEdit(text, panel);
        e->setObjectName(name);
        e->setEnabled(false);
        SelectWholeTextOnFocus(e);
        return e;
    };
    check(1, "ukládání do souboru");
    auto* fileRow = new QHBoxLayout;
    text1_ = edit(QStringLiteral("Text1"), r.Text1);
    fileRow->addWidget(text1_);
    fileRow->addWidget(new QLabel(QStringLiteral(".TXT"), panel));
    column->addLayout(fileRow);
    check(2, "rolování ANO / NE");
    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(new QLabel(QStringLiteral("T rolování :"), panel));
    text2_ = edit(QStringLiteral("Text2"), r.Text2);
    text2_->setMaxLength(4);
    // Accepts up to four digits or nothing: "120" passes, "12a" is rejected.
    text2_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), text2_));
    spanRow->addWidget(text2_);
    spanRow->addWidget(new QLabel(QStringLiteral("[min]"), panel));
    column->addLayout(spanRow);
    check(3, "Y- osa MIN/MAX");
    auto* limits = new QGridLayout;
    // A limit takes a decimal point or comma and an exponent: 1E-3 is a usual dose rate.
    const QRegularExpression number(QStringLiteral("[-+]?\\d*([.,]\\d*)?([eE][-+]?\\d{0,3})?"));
    for (int i = 0; i < 2; ++i) {
        text3_[size_t(i)] = edit(QStringLiteral("Text3(%1)").arg(i), r.Text3[size_t(i)]);
        text3_[size_t(i)]->setValidator(new QRegularExpressionValidator(number, text3_[size_t(i)]));
        limits->addWidget(new QLabel(i == 0 ? QStringLiteral("Ymin") : QStringLiteral("Ymax"), panel), i, 0);
        limits->addWidget(text3_[size_t(i)], i, 1);
        connect(text3_[size_t(i)], &QLineEdit::textChanged, this,
                [this, i](const QString& t) { station_.displays.Trend.Text3[size_t(i)] = t; });
    }
    column->addLayout(limits);
    check(4, "Y- osa LOG / LIN");
    auto* buttons = new QGridLayout;
    const char* captions[] = {"&Start", "S&top", "&Nový", "&Zavřít"};
    for (int i = 0; i < 4; ++i) {
        command1_[size_t(i)] = new QPushButton(QString::fromUtf8(captions[i]), panel);
        command1_[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // Row i / 2 and column i % 2 place Start and Stop on the top row and Nový and Zavřít
        // below.
        buttons->addWidget(command1_[size_t(i)], i / 2, i % 2);
    }
    column->addLayout(buttons);

    graf_p_ = new ChartComponent(this);
    graf_p_->setObjectName(QStringLiteral("graf_p"));
    // Only the position is set here; resizeEvent gives the column its height.
    panel->move(0, 0);

    // Check1 writes the recorder directly, while the other boxes go through trend functions.
    connect(check_[1], &QCheckBox::clicked, this, [this](bool on) {
        station_.displays.Trend.Check1 = on;
        text1_->setEnabled(on);
    });
    connect(text1_, &QLineEdit::textChanged, this, [this](const QString& t) { station_.displays.Trend.Text1 = t; });
    connect(check_[2], &QCheckBox::clicked, this, [this](bool on) {
        text2_->setEnabled(on);
        trend::SetScrolling(station_, on);
    });
    connect(text2_, &QLineEdit::textChanged, this, [this](const QString& t) { trend::SetScrollMinutes(station_, t); });
    connect(check_[3], &QCheckBox::clicked, this, [this](bool on) {
        for (QLineEdit* e : text3_) e->setEnabled(on);
        trend::SetManualScale(station_, on);
    });
    // The switch is flipped rather than set, and the box follows through GraphLogScale's changed
    // signal.
    connect(check_[4], &QCheckBox::clicked, this, [this] { trend::ToggleLogScale(station_); });
    // List rows match recorder items by index; the items added below also emit this signal,
    // writing back the same state.
    connect(seznam_p_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = seznam_p_->row(item);
        auto& items = station_.displays.Trend.Items;
        if (row >= 0 && row < int(items.size())) items[size_t(row)].Checked = item->checkState() == Qt::Checked;
    });
    connect(command1_[0], &QPushButton::clicked, this, [this] { trend::StartTrend(station_); });
    connect(command1_[1], &QPushButton::clicked, this, [this] { trend::StopTrend(station_); });
    connect(command1_[2], &QPushButton::clicked, this, [this] { trend::NewTrend(station_); });
    connect(command1_[3], &QPushButton::clicked, this, &QWidget::close);

    // LoadWindow runs before the list is filled, because the list is built from r.Items.
    trend::LoadWindow(station_);
    for (const TrendItem& item : r.Items) {
        auto* w = new QListWidgetItem(item.Text, seznam_p_);
        w->setFlags(w->flags() | Qt::ItemIsUserCheckable);
        w->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // Connection order makes the controls refresh before the chart on each change.
    connect(&r, &TrendRecorder::changed, this, &frm_prubeh::ShowRecorderState);
    connect(&r, &TrendRecorder::changed, this, &frm_prubeh::RenderChart);
    // The archive's "LOG", "UP", "DOWN" and each new query change the switch too, recording
    // or not: the box shows the switch that its click flips.
    connect(&station_.archive.GraphLogScale, &GraphLogSwitch::changed, check_[4], &QCheckBox::setChecked);
    ShowRecorderState();
    BuildChart();
}

frm_prubeh::~frm_prubeh() {
    // Reached without closeEvent when the window is deleted directly; the flag keeps CloseWindow
    // to a single call.
    if (!unloaded_) trend::CloseWindow(station_);
}

void frm_prubeh::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!unloaded_) trend::CloseWindow(station_);
    unloaded_ = true;
}

// The recorder outlives the window: a window opened again shows what the recorder does.
void frm_prubeh::ShowRecorderState() {
    const TrendRecorder& r = station_.displays.Trend;
    check_[1]->setChecked(r.Check1);
    text1_->setEnabled(r.Check1);
    check_[2]->setChecked(r.Check2);
    text2_->setEnabled(r.Check2);
    check_[3]->setChecked(r.ManualScale);
    for (QLineEdit* e : text3_) e->setEnabled(r.ManualScale);
    check_[4]->setChecked(station_.archive.GraphLogScale);
    // While recording, only Stop is enabled; the list, Start, Nový and Zavřít wait until recording
    // ends.
    seznam_p_->setEnabled(!r.Recording);
    command1_[0]->setEnabled(!r.Recording);
    command1_[2]->setEnabled(!r.Recording);
    command1_[3]->setEnabled(!r.Recording);
    command1_[1]->setEnabled(r.Recording);
}

void frm_prubeh::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimised window has no useful size to lay out.
    if (isMinimized()) return;
    auto* panel = findChild<QWidget*>(QStringLiteral("Picture1"));
    panel->setGeometry(0, 0, panel->width(), height());
    const int left = panel->width() + RoundedPx(120);
    const int top = RoundedPx(120);
    // The chart starts 120 twips right of the column and keeps a margin to the right and at the
    // bottom; abs keeps the sizes non-negative in a very small window.
    graf_p_->setGeometry(left, top, std::abs(width() - left - RoundedPx(240)), std::abs(height() - 2 * top));
    RenderChart();
}

void frm_prubeh::BuildChart() {
    const TrendRecorder& r = station_.displays.Trend;
    ChartComponent& c = *graf_p_;
    c.Reset();
    // An empty recorder title falls back to "Průběh".
    c.GraphTitleStyle(r.Title.isEmpty() ? QStringLiteral("Průběh") : r.Title, QStringLiteral("11|bold"));
    c.PlotAreaColors(Qt::white, Qt::black);
    c.BorderStyle(Qt::white);
    c.legend->setVisible(true);
    // The same grid style goes to the X axis first, then to the Y axis.
    for (bool x : {true, false}) {
        if (x) c.SelectXaxis();
        else c.SelectYaxis();
        c.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
        c.SetAxisGridMajor(true);
        c.SetAxisGridMinor(true);
    }
    for (const TrendSeries& s : r.Series) {
        c.NewDataSet(s.Name);
        c.SymbolStyle(ColorFromPacked(s.Colour), 1, PenStyleOf(s.LineStyle));
        // Sixty-four smoothed lines of a day cost more than a cycle may take.
        c.DataSet(c.DataSetCount())->setAntialiased(false);
    }
    // Recording the build number lets RenderChart rebuild only when the recorder's series change.
    builtNumber_ = r.BuildNumber;
}

void frm_prubeh::RenderChart() {
    const TrendRecorder& r = station_.displays.Trend;
    if (r.BuildNumber != builtNumber_) BuildChart();
    ChartComponent& c = *graf_p_;
    c.SelectXaxis();
    // An empty or reversed X range becomes XLow to XLow + 1/1440, so the axis never has zero
    // width.
    c.AxisScaleStyle(r.XLow, r.XHigh > r.XLow ? r.XHigh : r.XLow + 1.0 / 1440, 0, 0, 1,
                     r.XLabels == TrendRecorder::TimeLabels::TimeOverDate ? QStringLiteral("h:nn\ndd/mm/yy")
                                                                          : QStringLiteral("h:nn\nmmm dd"));
    c.SelectYaxis();
    c.AxisTitleStyle(r.YTitle.isEmpty() ? QStringLiteral("Odezva") : r.YTitle, QString());
    c.SetAxisLog(r.YLog);
    c.AxisScaleStyle(r.YLow, r.YHigh, 0, 0, 1, QStringLiteral("0.0E+00"));
    // Each bucket keeps two points: no more points than the chart has pixel columns.
    const int columns = std::max(1, c.axisRect()->width() / 2);
    DecimatedLine line;
    for (size_t i = 0; i < r.Series.size(); ++i) {
        // Series i is data set i + 1; a missing set is skipped instead of failing.
        QCPGraph* graph = c.DataSet(int(i) + 1);
        if (!graph) continue;
        // One buffer is reused for every series; the series' Blocks are passed along with its time
        // and value arrays.
        DecimateMinMax(r.Series[i].T, r.Series[i].V, r.XLow, r.XHigh, columns, line, &r.Series[i].Blocks);
        QVector<QCPGraphData> points(qsizetype(line.T.size()));
        for (size_t p = 0; p < line.T.size(); ++p) points[qsizetype(p)] = {line.T[p], line.V[p]};
        // The true flag says the points are already sorted by time.
        graph->data()->set(points, true);
    }
    c.replot();
}

frm_prubeh* frm_prubeh::Open(Station& station) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<frm_prubeh*>(w); open && !open->unloaded_) {
            open->show();
            open->raise();
            return open;
        }
    auto* window = new frm_prubeh(station);
    // Centres the new window on the primary screen's available area; without a screen it keeps the
    // default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    return window;
}
