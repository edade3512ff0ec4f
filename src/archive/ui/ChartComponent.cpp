/*
 * Wraps QCustomPlot in a step-by-step chart interface. Callers reset, set a title and fonts, pick
 * an axis with SelectXaxis or SelectYaxis and style it, add data sets and points, then call
 * Refresh, which fits each auto-ranged axis that has data and replots. The selected axis
 * (selected_) and the Y axis that new graphs use (currentYAxis_) are shared state read by every
 * axis call and by NewDataSet, so a selection must come before the calls it is meant for. Each
 * axis's range mode and label picture live in axisSettings_, which Refresh and ApplyPicture
 * consult. Saving, copying and printing render the plot as it stands.
 */
#include "archive/ui/ChartComponent.h"
#include "archive/AxisLabelFormat.h"
#include "archive/DayCount.h"
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>

namespace {
// Ticks as QCustomPlot places them, labelled with the axis's picture.
template <class Base>
class PictureTicker : public Base {
public:
    explicit PictureTicker(QString picture) : picture_(std::move(picture)) {}
protected:
    // An empty picture leaves the label to the base ticker, so one class serves axes with and
    // without a picture. With a picture, only the tick value is used; locale, format character and
    // precision are ignored.
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override {
        if (picture_.isEmpty()) return Base::getTickLabel(tick, locale, formatChar, precision);
        return axislabel::Format(tick, picture_);
    }
private:
    QString picture_;
};

// A part that is a positive number sets the point size, and bold, italic or underline turn that
// property on. Anything else, including zero or a negative size, is ignored. Nothing is ever
// turned off, so styles add to the font passed in. Example: "10| Italic" gives 10 pt italic and
// keeps any bold set before.
QFont Styled(QFont font, const QString& style) {
    for (const QString& part : style.split(u'|', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed().toLower();
        bool isNumber = false;
        const double size = p.toDouble(&isNumber);
        if (isNumber && size > 0) font.setPointSizeF(size);
        else if (p == QLatin1String("bold")) font.setBold(true);
        else if (p == QLatin1String("italic")) font.setItalic(true);
        else if (p == QLatin1String("underline")) font.setUnderline(true);
    }
    return font;
}
}  // namespace

// Red sits in the low byte, green in the next and blue in the third; the top byte is dropped.
// Example: 0x0000FF gives pure red, and 0x123456 gives (86, 52, 18).
QColor ColorFromPacked(quint32 value) {
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

ChartComponent::ChartComponent(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("ChartComponent"));
    // Lines wider than a pixel are drawn segment by segment: stroked as one polyline, the
    // joins of a dense series (many points a pixel column) cost seconds per replot.
    setPlottingHint(QCP::phFastPolylines, true);
    // Tick labels without a picture are written by the engine in the widget's language;
    // every number the station shows uses a decimal point, whatever the operator's language.
    setLocale(QLocale::c());
    // The constructor goes through Reset, so a new chart and a reused one start in the same state.
    Reset();
}

void ChartComponent::Reset() {
    clearGraphs();
    dataSets_.clear();
    current_ = nullptr;
    if (title_) {
        // The title sits in a row inserted at the top; simplify drops that emptied row so the axis
        // rect fills the plot again.
        plotLayout()->remove(title_);
        plotLayout()->simplify();
        title_ = nullptr;
    }
    // Axes added for units beyond the first go with the graph.
    for (QCPAxis* axis : axisRect()->axes(QCPAxis::atRight))
        if (axis != yAxis2) axisRect()->removeAxis(axis);
    // Rebuilt with just the three standard axes, so Refresh auto-ranges only these.
    axisSettings_.clear();
    for (QCPAxis* axis : {xAxis, yAxis, yAxis2}) {
        axis->setLabel(QString());
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new PictureTicker<QCPAxisTicker>(QString())));
        axis->setRange(0, 1);
        axis->grid()->setVisible(true);
        axis->grid()->setSubGridVisible(false);
        axisSettings_.insert(axis, AxisSettings{});
    }
    yAxis2->setVisible(false);
    legend->setVisible(false);
    setInteractions(QCP::Interactions());
    selected_ = xAxis;
    currentYAxis_ = yAxis;
}

void ChartComponent::NewGraph(const QString& title) {
    // The title row is made once and reused; later calls change only its text.
    if (!title_) {
        plotLayout()->insertRow(0);
        title_ = new QCPTextElement(this, title);
        plotLayout()->addElement(0, 0, title_);
    }
    title_->setText(title);
}

void ChartComponent::GraphTitleStyle(const QString& text, const QString& style) {
    // Styling before any NewGraph creates the title with the given text.
    if (!title_) NewGraph(text);
    if (!text.isEmpty()) title_->setText(text);
    title_->setFont(Styled(title_->font(), style));
}

void ChartComponent::AxisTitleStyle(const QString& text, const QString& style) {
    QCPAxis* axis = SelectedAxis();
    if (!text.isEmpty()) axis->setLabel(text);
    axis->setLabelFont(Styled(axis->labelFont(), style));
}

void ChartComponent::AxisLabelStyle(const QString& style) {
    QCPAxis* axis = SelectedAxis();
    axis->setTickLabelFont(Styled(axis->tickLabelFont(), style));
}

void ChartComponent::LegendTableStyle(const QString& style) {
    legend->setFont(Styled(legend->font(), style));
}

void ChartComponent::PlotAreaColors(const QColor& background, const QColor& frame) {
    axisRect()->setBackground(background);
    // Every axis of the rect gets the frame pen, including a hidden yAxis2.
    for (QCPAxis* axis : axisRect()->axes()) axis->setBasePen(QPen(frame));
}

void ChartComponent::BorderStyle(const QColor& border) { setBackground(border); }

void ChartComponent::SetGraphAllowDragging(bool allow) {
    // Dragging and zooming are switched on and off together.
    setInteractions(allow ? QCP::iRangeDrag | QCP::iRangeZoom : QCP::Interactions());
}

void ChartComponent::SelectXaxis() { selected_ = xAxis; }

// Any value other than 2 selects the left axis. This choice also sets the axis the next NewDataSet
// uses, while SelectXaxis leaves that untouched.
void ChartComponent::SelectYaxis(int axis) {
    selected_ = axis == 2 ? yAxis2 : yAxis;
    currentYAxis_ = selected_;
}

// Falls back to the X axis when nothing is selected.
QCPAxis* ChartComponent::SelectedAxis() const { return selected_ ? selected_ : xAxis; }

// The ticker is replaced rather than edited, because log and linear scales need different ticker
// classes. A tick count set earlier is lost with the old ticker, which is why AxisScaleStyle sets
// the count after this call.
void ChartComponent::ApplyPicture(QCPAxis* axis) {
    const QString picture = axisSettings_.value(axis).picture;
    if (axis->scaleType() == QCPAxis::stLogarithmic)
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new PictureTicker<QCPAxisTickerLog>(picture)));
    else
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new PictureTicker<QCPAxisTicker>(picture)));
}

void ChartComponent::AxisScaleStyle(double lower, double upper, int majorDivisions, int minorDivisions,
                                    int rangeSwitch, const QString& picture) {
    QCPAxis* axis = SelectedAxis();
    AxisSettings& settings = axisSettings_[axis];
    settings.picture = picture;
    // The chart chooses the range only when rangeSwitch is not 1 and both ends are 0. Examples:
    // (0, 0, switch 0) is automatic; (0, 100, switch 0) is fixed to 0..100; (0, 0, switch 1) is
    // fixed to 0..0.
    settings.autoRange = !(rangeSwitch == 1 || lower != 0 || upper != 0);
    ApplyPicture(axis);
    if (majorDivisions > 0) axis->ticker()->setTickCount(majorDivisions);
    // The minor grid stays on only if it was already on and minorDivisions is positive; a positive
    // count never turns it on.
    axis->grid()->setSubGridVisible(minorDivisions > 0 && axis->grid()->subGridVisible());
    if (!settings.autoRange) axis->setRange(lower, upper);
}

// The two flags are not read; grid visibility comes from SetAxisGridMajor and SetAxisGridMinor.
void ChartComponent::AxisGridStyle(const QColor& major, const QColor& minor, bool, bool) {
    QCPAxis* axis = SelectedAxis();
    axis->grid()->setPen(QPen(major, 0, Qt::DotLine));
    axis->grid()->setSubGridPen(QPen(minor, 0, Qt::DotLine));
}

void ChartComponent::SetAxisGridMajor(bool on) { SelectedAxis()->grid()->setVisible(on); }
void ChartComponent::SetAxisGridMinor(bool on) { SelectedAxis()->grid()->setSubGridVisible(on); }

void ChartComponent::SetAxisLog(bool on) {
    QCPAxis* axis = SelectedAxis();
    axis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    ApplyPicture(axis);
}

// Does not select yAxis2. Calling again relabels the same axis instead of adding another one.
void ChartComponent::AddAxis(const QString& unit) {
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    yAxis2->setLabel(unit);
}

// The graph goes on the Y axis selected last, or the left one if none is selected. The legend is
// shown once any set asks for it and is never hidden here. The number returned is the count after
// adding, so the first set is 1, which matches DataSet(number).
int ChartComponent::NewDataSet(const QString& legendText, bool inLegend) {
    QCPGraph* graph = addGraph(xAxis, currentYAxis_ ? currentYAxis_ : yAxis);
    graph->setName(legendText);
    graph->setLineStyle(QCPGraph::lsLine);
    if (inLegend) legend->setVisible(true);
    else graph->removeFromLegend();
    dataSets_.push_back(graph);
    current_ = graph;
    return int(dataSets_.size());
}

void ChartComponent::SymbolStyle(const QColor& color, int lineWidth, Qt::PenStyle line, int markerStyle) {
    // Without a current set, styling creates an unnamed set outside the legend, so a style can
    // come before the first point.
    if (!current_) NewDataSet(QString(), false);
    current_->setPen(QPen(color, lineWidth, line));
    current_->setScatterStyle(markerStyle == 0 ? QCPScatterStyle(QCPScatterStyle::ssNone)
                                               : QCPScatterStyle(QCPScatterStyle::ssCircle, color, 5));
}

QCPGraph* ChartComponent::DataSet(int number) const {
    // Any number outside 1..count gives nullptr.
    return number >= 1 && number <= int(dataSets_.size()) ? dataSets_[std::size_t(number - 1)] : nullptr;
}

void ChartComponent::AddDataPoint(double x, double y, int, int dataSet) {
    // dataSet 0 means the current set. An unknown number, or no current set, creates a new unnamed
    // set that takes the point, so a point is never dropped but a stray number adds a set. The
    // third argument is ignored.
    QCPGraph* graph = dataSet == 0 ? current_ : DataSet(dataSet);
    if (!graph) {
        NewDataSet(QString(), false);
        graph = current_;
    }
    graph->addData(x, y);
}

void ChartComponent::AddDataPoint(const QDateTime& x, double y, int reserved, int dataSet) {
    AddDataPoint(daycount::FromDateTime(x), y, reserved, dataSet);
}

void ChartComponent::Refresh() {
    for (auto it = axisSettings_.cbegin(); it != axisSettings_.cend(); ++it) {
        if (!it.value().autoRange) continue;
        QCPAxis* axis = it.key();
        bool any = false;
        QCPRange range;
        for (QCPGraph* graph : dataSets_) {
            if (graph->keyAxis() != axis && graph->valueAxis() != axis) continue;
            bool found = false;
            const QCPRange r = graph->keyAxis() == axis
                                   ? graph->getKeyRange(found, QCP::sdBoth)
                                   : graph->getValueRange(found, QCP::sdBoth);
            if (!found) continue;
            range = any ? QCPRange(qMin(range.lower, r.lower), qMax(range.upper, r.upper)) : r;
            any = true;
        }
        if (!any) continue;
        // A flat range has no scale: open it by one unit. Flat at zero (an all-zero count)
        // opens upward, so the axis starts at 0 and shows no negative values.
        if (range.size() == 0)
            range = range.lower == 0 ? QCPRange(0, 1) : QCPRange(range.lower - 0.5, range.upper + 0.5);
        axis->setRange(range);
    }
    replot();
}

void ChartComponent::CopyToClipboard() {
    QApplication::clipboard()->setPixmap(toPixmap());
}

bool ChartComponent::SavePicture(const QString& fileName) {
    // The suffix is compared without regard to case; any other suffix, or none, is written as BMP.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return savePng(fileName);
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return saveJpg(fileName);
    return saveBmp(fileName);
}

bool ChartComponent::Print(QPrinter& printer) {
    QCPPainter painter(&printer);
    // A printer that cannot be opened (gone, or a file that cannot be written) gives no page.
    if (!painter.isActive()) return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // A widget with no size yet is drawn at 800×600.
    const int w = width() > 0 ? width() : 800;
    const int h = height() > 0 ? height() : 600;
    // One scale for both directions keeps the proportions. Example: a 1000×500 chart on a
    // 4000×3000 page gives min(4, 6) = 4.
    const double scale = qMin(page.width() / w, page.height() / h);
    // Both modes stay on, so the printer gets vector lines at its own resolution instead of a
    // cached bitmap.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    toPainter(&painter, w, h);
    return painter.end();
}
