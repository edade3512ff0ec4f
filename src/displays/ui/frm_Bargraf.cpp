/*
 * Draws the rows of the bar-graph model as widget sets on a scrollable panel, each set built the
 * first time its slot is shown. LayoutRows places a row for each shown slot from the layout
 * computed in twips, and Render copies one slot's model row into its widgets. The model's
 * layoutChanged and rowChanged signals drive these two. Rows of slots no longer shown are hidden,
 * not deleted. Presses on a row's value, unit or bar select its probe, and closing or Escape only
 * minimises the window, which Open's handler then hides.
 */
#include "displays/ui/frm_Bargraf.h"
#include "displays/BarGraphLayout.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include "shell/ui/CaptionHeight.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/WidgetColours.h"
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

using twips::RoundedPx;

namespace {

// Draws a 32 by 32 envelope on a transparent background: a pale yellow box with two lines from its
// top corners meeting inside it; the label scales it to its own size.
QPixmap SignalPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(255, 255, 210));
    painter.drawRect(3, 8, 26, 17);
    painter.drawLine(3, 8, 16, 18);
    painter.drawLine(29, 8, 16, 18);
    return picture;
}

// Template geometry of one row, in twips.
struct Geometry {
    // Offsets in twips from a row's origin; RadAt's negative top lifts the micro sign above the
    // row's top.
    int left, top, width, height;
};
constexpr Geometry PopisAt{240, 0, 4215, 255};
constexpr Geometry BarAt{240, 240, 4215, 255};
constexpr Geometry SigAt{4560, 120, 480, 480};
constexpr Geometry HodnotaAt{5160, 50, 2040, 405};
constexpr Geometry JednAt{5880, 0, 615, 255};
constexpr Geometry JednotkaAt{7320, 50, 1245, 405};
constexpr Geometry RadAt{7440, -50, 225, 510};
// The limit marks run from the bar's top at 240 twips down to 600, past the bar's bottom edge at
// 240 + 255 = 495.
constexpr int LineTop = 240, LineBottom = 600;
constexpr QChar MicroSign(0x00B5);

void Place(QWidget* w, const Geometry& g, int x, int y) {
    w->setGeometry(RoundedPx(g.left + x), RoundedPx(g.top + y), RoundedPx(g.width), RoundedPx(g.height));
}

}  // namespace

// The progress bar of a row: natural logarithms from Min to Max, filled up to Value.
class BarGauge : public QWidget {
public:
    explicit BarGauge(QWidget* parent) : QWidget(parent) {}
    void Show(const BarRow& row) {
        min_ = row.BarMin;
        max_ = row.BarMax;
        value_ = row.BarValue;
        colour_ = row.BarColour ? ToQColor(*row.BarColour) : palette().color(QPalette::Highlight);
        back_ = ToQColor(row.BarBack);
        update();
    }
    // Linear in the given values: min 0, max 100 and value 25 give 0.25, so a 200-pixel bar fills
    // 50 pixels. An empty or inverted range, or a NaN bound, gives 0, and values outside the range
    // clamp to an empty or a full bar.
    double Fraction() const {
        if (!(max_ > min_)) return 0;
        return std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
    }
    QColor Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), back_);
        painter.fillRect(QRect(0, 0, int(std::lround(width() * Fraction())), height()), colour_);
    }

private:
    double min_ = 0, max_ = 100, value_ = 0;
    QColor colour_, back_;
};

frm_Bargraf::frm_Bargraf(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_Bargraf"));
    setWindowTitle(QStringLiteral("Data sond"));
    SetColours(this, rowcolours::WindowBack, rowcolours::Black);
    resize(RoundedPx(10605), RoundedPx(8175));
    // The window sees the keys itself (Escape puts it away): nothing in it takes the focus,
    // so without its own the keys would stop at its frame.
    setFocusPolicy(Qt::StrongFocus);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("B_sonda"));
    SetColours(panel_, rowcolours::WindowBack, rowcolours::Black);
    rolo_ = new QScrollBar(Qt::Vertical, this);
    rolo_->setObjectName(QStringLiteral("rolo"));
    // The scroll bar counts in twips, one row pitch per step and per page; its value moves the
    // panel up by the rounded pixel equivalent.
    rolo_->setSingleStep(bargraphlayout::RowPitch);
    rolo_->setPageStep(bargraphlayout::RowPitch);
    rolo_->hide();
    connect(rolo_, &QScrollBar::valueChanged, this,
            [this](int value) { panel_->move(0, -RoundedPx(value)); });

    BarGraphModel& model = station_.displays.BarGraph;
    // Updates for slots that have never been laid out are dropped, since Render needs their
    // widgets; LayoutRows renders a slot when it first places it.
    connect(&model, &BarGraphModel::rowChanged, this, [this](int slot) {
        if (rows_.count(slot)) Render(slot);
    });
    connect(&model, &BarGraphModel::layoutChanged, this, &frm_Bargraf::LayoutRows);
    LayoutRows();
}

frm_Bargraf::~frm_Bargraf() = default;

// Returns the slot's widgets, creating them on first request. std::map keeps references to a Row
// valid while other slots are added. New children of the panel stay hidden until LayoutRows,
// Render or PlaceLines shows them.
frm_Bargraf::Row& frm_Bargraf::RowFor(int slot) {
    auto found = rows_.find(slot);
    if (found != rows_.end()) return found->second;
    Row& row = rows_[slot];
    auto label = [&](const char* name) {
        auto* l = new QLabel(panel_);
        l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(slot));
        return l;
    };
    row.popis = label("POPIS");
    row.popis->setFont(QFont(QStringLiteral("Arial"), 11));
    row.jedn = label("JEDN");
    row.jedn->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.rad = label("RAD");
    row.rad->setText(QString(MicroSign));
    row.rad->setFont(QFont(QStringLiteral("Arial"), 20));
    row.rad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Clicks pass through the sign to the unit box beneath it, which carries the selection filter.
    row.rad->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont valueFont(QStringLiteral("Arial"), 14);
    valueFont.setBold(true);
    row.hodnota = label("hodnota");
    row.hodnota->setFrameStyle(QFrame::Box | QFrame::Plain);
    row.hodnota->setAlignment(Qt::AlignCenter);
    row.hodnota->setFont(valueFont);
    row.jednotka = label("jednotka");
    row.jednotka->setFrameStyle(QFrame::Box | QFrame::Plain);
    row.jednotka->setAlignment(Qt::AlignCenter);
    row.jednotka->setFont(valueFont);
    row.bar = new BarGauge(panel_);
    row.bar->setObjectName(QStringLiteral("bar(%1)").arg(slot));
    row.sig = label("SIG");
    row.sig->setPixmap(SignalPicture());
    row.sig->setScaledContents(true);
    const ColourValue lineColours[3] = {rowcolours::Limit1, rowcolours::Limit2, rowcolours::Limit3};
    for (int n = 0; n < 3; ++n) {
        auto* line = new QFrame(panel_);
        line->setObjectName(QStringLiteral("Line%1(%2)").arg(n + 1).arg(slot));
        SetColours(line, lineColours[n], lineColours[n]);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        row.lines[size_t(n)] = line;
    }
    // The sign was created before the unit box, so without raising it the box would cover it.
    row.rad->raise();
    // The caption, as high as its font needs, reaches over the top of the bar below it: its
    // name stays whole, the bar's fill shows beneath it.
    row.bar->stackUnder(row.popis);
    // Only these three carry the slot property and the filter; clicks on the caption, the unit
    // label or the signal symbol select nothing.
    for (QWidget* w : {static_cast<QWidget*>(row.hodnota), static_cast<QWidget*>(row.jednotka),
                       static_cast<QWidget*>(row.bar)}) {
        w->setProperty("probeSlot", slot);
        w->installEventFilter(this);
    }
    return row;
}

// The window's pixel size goes to the layout in twips, together with the scroll bar's present
// visibility, so the row widths follow whether the bar showed before this pass.
void frm_Bargraf::LayoutRows() {
    const QVector<int>& shown = station_.displays.BarGraph.ShownSlots();
    const int innerWidth = int(width() * twips::PerPixel);
    const int innerHeight = int(height() * twips::PerPixel);
    const auto layout = bargraphlayout::LayoutRows(int(shown.size()), innerWidth, innerHeight,
                                                   rolo_->isVisible());
    rolo_->setGeometry(width() - RoundedPx(bargraphlayout::ScrollWidth), 0,
                       RoundedPx(bargraphlayout::ScrollWidth), height());
    panel_->setGeometry(0, 0, width(), RoundedPx(layout.panelHeight));
    panel_->show();

    // Rows of slots dropped from the model keep their widgets, hidden, and come back without being
    // rebuilt.
    for (auto& [slot, row] : rows_) {
        if (shown.contains(slot)) continue;
        for (QWidget* w : {static_cast<QWidget*>(row.popis), static_cast<QWidget*>(row.bar),
                           static_cast<QWidget*>(row.sig), static_cast<QWidget*>(row.hodnota),
                           static_cast<QWidget*>(row.jedn), static_cast<QWidget*>(row.jednotka),
                           static_cast<QWidget*>(row.rad)})
            w->hide();
        for (QFrame* line : row.lines) line->hide();
    }
    for (int k = 0; k < shown.size(); ++k) {
        const int slot = shown[k];
        Row& row = RowFor(slot);
        const auto& place = layout.rows[size_t(k)];
        row.x = place.x;
        row.y = place.y;
        Place(row.popis, PopisAt, row.x, row.y);
        row.popis->resize(row.popis->width(), std::max(row.popis->height(), CaptionHeight(row.popis->font())));
        Place(row.jedn, JednAt, row.x, row.y);
        Place(row.rad, RadAt, row.x, row.y);
        Place(row.hodnota, HodnotaAt, row.x, row.y);
        Place(row.jednotka, JednotkaAt, row.x, row.y);
        Place(row.bar, BarAt, row.x, row.y);
        Place(row.sig, SigAt, row.x, row.y);
        // The micro sign and the signal symbol are left out here; Render shows them only when the
        // model asks for them.
        for (QWidget* w : {static_cast<QWidget*>(row.popis), static_cast<QWidget*>(row.jedn),
                           static_cast<QWidget*>(row.hodnota), static_cast<QWidget*>(row.jednotka),
                           static_cast<QWidget*>(row.bar)})
            w->show();
        station_.cycle.BarRowLoaded[slot] = true;
        Render(slot);
    }
    rolo_->setVisible(layout.scrollVisible);
    rolo_->setRange(0, layout.scrollMax);
    rolo_->raise();
}

// Each mark is a 3-pixel frame centred on its limit's fraction of the bar: with a bar 281 pixels
// wide, 0.5 puts the centre at lround(140.5) = 141 pixels past the bar's left edge, and the frame
// starts one pixel earlier.
void frm_Bargraf::PlaceLines(int slot, Row& row) {
    const BarRow& model = station_.displays.BarGraph.Row(slot);
    for (int n = 0; n < 3; ++n) {
        QFrame* line = row.lines[size_t(n)];
        // Before its limit is placed a mark stands at the bar's left edge.
        const double fraction = model.LimitMarks[size_t(n)].value_or(0.0);
        const int x = RoundedPx(row.x + BarAt.left) + int(std::lround(fraction * RoundedPx(BarAt.width)));
        line->setGeometry(x - 1, RoundedPx(row.y + LineTop), 3, RoundedPx(LineBottom - LineTop));
        line->show();
        line->raise();
    }
}

// The slot must already have widgets, since rows_.at throws for an unknown slot.
void frm_Bargraf::Render(int slot) {
    Row& row = rows_.at(slot);
    const BarRow& m = station_.displays.BarGraph.Row(slot);
    row.popis->setText(m.Caption);
    SetColours(row.popis, m.CaptionBack, m.CaptionFore);
    row.hodnota->setText(m.ValueText);
    SetColours(row.hodnota, m.ValueBack, m.ValueFore);
    row.jednotka->setText(m.UnitText);
    SetColours(row.jednotka, m.UnitBack, m.UnitFore);
    SetColours(row.rad, m.UnitBack, m.MicroFore, false);
    PlaceMicroSign(row, m.MicroVisible);
    // rowChanged can render a hidden slot, so the sign and the symbol also need the slot to be
    // shown, or they would reappear on a hidden row.
    row.rad->setVisible(m.MicroVisible && station_.displays.BarGraph.IsShown(slot));
    SetColours(row.jedn, rowcolours::WindowBack, m.JednFore, false);
    row.sig->setVisible(m.SignalVisible && station_.displays.BarGraph.IsShown(slot));
    row.bar->Show(m);
    PlaceLines(slot, row);
}

// The micro sign and the unit text stand side by side, centred in the unit box as one:
// measured with the fonts they are drawn in, so that neither runs into the other whatever
// font the system puts in for the one asked for.
void frm_Bargraf::PlaceMicroSign(Row& row, bool shown) {
    QLabel* box = row.jednotka;
    // Without the sign the unit text goes back to plain centring and the default indent.
    if (!shown) {
        box->setAlignment(Qt::AlignCenter);
        box->setIndent(-1);
        return;
    }
    const QFontMetrics signMetrics(row.rad->font());
    const QFontMetrics unitMetrics(box->font());
    const QRect sign = signMetrics.boundingRect(MicroSign);  // its ink, from the pen position
    const int gap = std::max(2, unitMetrics.horizontalAdvance(QLatin1Char(' ')) / 2);
    const int frame = box->frameWidth();
    const int inner = box->width() - 2 * frame;
    // With an inner width of 80, a sign 10 wide, a gap of 3 and unit text 20 wide, the pair spans
    // 33 and leaves (80 - 33) / 2 = 23 pixels on the left, so the text indent set below is 23 + 10
    // + 3 = 36.
    const int inkLeft = frame + (inner - sign.width() - gap - unitMetrics.horizontalAdvance(box->text())) / 2;
    // The unit text follows the sign; the indent counts from inside the frame.
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setIndent(inkLeft + sign.width() + gap - frame);
    // The sign's baseline on the unit text's, its pen placed so that its ink begins at inkLeft.
    const int baseline = frame + (box->height() - 2 * frame - unitMetrics.height()) / 2 + unitMetrics.ascent();
    // A negative left bearing means the sign's ink starts left of its pen; indenting the label's
    // text by that much keeps the ink inside the label, whose left edge moves back by the same
    // amount.
    const int indent = std::max(0, -sign.left());
    row.rad->setIndent(indent);
    // The extra pixel past the larger of the advance and the ink's right edge keeps the last
    // column of ink from being clipped; the top puts the sign's ascent on the unit text's
    // baseline.
    row.rad->setGeometry(box->x() + inkLeft - sign.left() - indent, box->y() + baseline - signMetrics.ascent(),
                         indent + std::max(signMetrics.horizontalAdvance(MicroSign), sign.right() + 1) + 1,
                         signMetrics.height());
    row.rad->raise();
}

void frm_Bargraf::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutRows();
}

void frm_Bargraf::closeEvent(QCloseEvent* event) {
    // The window stays for the whole run: closing only puts it away.
    event->ignore();
    // Inside the MDI area the sub-window is the one minimised; Open's state handler then hides it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMinimized();
    else showMinimized();
}

void frm_Bargraf::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through closeEvent, so Escape also only minimises.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frm_Bargraf::eventFilter(QObject* watched, QEvent* event) {
    // Any button selects the probe, and the right button also asks for the menu; the event is
    // passed on, not consumed, so the widget still gets it.
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant slot = watched->property("probeSlot");
        if (slot.isValid()) {
            station_.displays.SelectedProbe = slot.toInt();
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton)
                emit probeMenuRequested(slot.toInt(), mouse->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QMdiSubWindow* frm_Bargraf::Open(Station& station, QMdiArea* area, QMenu* dataMenu) {
    // At most one window: an existing one, found by its object name, is returned as it is, without
    // being shown again.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_Bargraf")) return w;
    auto* window = new frm_Bargraf(station);
    if (dataMenu)
        connect(window, &frm_Bargraf::probeMenuRequested, dataMenu,
                [dataMenu](int, const QPoint& at) { dataMenu->popup(at); });
    QMdiSubWindow* sub = area->addSubWindow(window);
    formsize::Resize(sub, QSize(RoundedPx(10605), RoundedPx(8175)));
    sub->move(RoundedPx(120), RoundedPx(450));
    // Minimised means hidden: the close box and Escape only put the window away. Queued,
    // since showing minimised makes the window visible after its state has changed.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub] {
        QTimer::singleShot(0, sub, [sub] {
            if (sub->isMinimized()) sub->hide();
        });
    });
    sub->show();
    return sub;
}

void frm_Bargraf::OpenOnFirstCycle(Station& station, QMdiArea* area, QMenu* dataMenu) {
    // The single-shot connection is dropped after its first emission, or when the area is
    // destroyed first; later layouts reach the window through its own connection.
    QObject::connect(
        &station.displays.BarGraph, &BarGraphModel::layoutChanged, area,
        [&station, area, dataMenu] { Open(station, area, dataMenu); }, Qt::SingleShotConnection);
}
