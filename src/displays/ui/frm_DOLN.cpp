/*
 * Shows the site display as a separate top-level window: a site picture, then per model row a
 * frame, a name, a room number, a status box and a value, all placed from design geometry in
 * twips. Build creates the widgets once and records each one's design rectangle, Render copies the
 * model's rows into them on every changed signal, and resizeEvent scales the recorded geometry to
 * the new size. The station's forms list hears once when the window loads and once when it goes.
 */
#include "displays/ui/frm_DOLN.h"
#include "displays/MarkerRefresh.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include "shell/ui/WidgetColours.h"
#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <cmath>

using twips::RoundedPx;

namespace {
QRect ToPixels(const QRectF& inTwips) {
    return twips::RoundedRect(inTwips.left(), inTwips.top(), inTwips.width(), inTwips.height());
}

// The site's room numbers beside the names, one per frame.
QString RoomLabel(int j) { return QStringLiteral("%1").arg(j < 10 ? 101 + j : 201 + (j - 10)); }

QFont ArialBold(double points) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}
}  // namespace

// A rounded rectangle with a border of 2, filled or not; also the stretched site picture.
class frm_DOLN::Box : public QWidget {
public:
    Box(QWidget* parent, bool filled) : QWidget(parent), filled_(filled) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // An unchanged colour returns early, so each model change repaints only the boxes whose fill
    // moved.
    void SetFill(const QColor& c) {
        if (c == fill_) return;
        fill_ = c;
        update();
    }
    void SetImage(const QImage& image) {
        image_ = image;
        update();
    }
    QColor Fill() const { return fill_; }

protected:
    // A loaded image replaces the box drawing and is stretched over the whole widget; the rounded
    // rectangle is inset by one pixel so the 2-pixel pen stays inside.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!image_.isNull()) {
            p.drawImage(rect(), image_);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(filled_ ? QBrush(fill_) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    bool filled_;
    QColor fill_ = QColor(0, 255, 0);
    QImage image_;
};

frm_DOLN::frm_DOLN(Station& station, QWidget* parent) : QWidget(parent, Qt::Window), station_(station) {
    setObjectName(QStringLiteral("frm_DOLN"));
    setWindowTitle(QStringLiteral("VEX DOLN"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    resize(RoundedPx(13440), RoundedPx(7785));
    station_.forms.Loaded(objectName());
    OpenSiteDisplay(station_);
    Build();
    // Render runs on every model change, and once here for the present state.
    connect(&station_.displays.SiteDisplay, &SiteDisplayModel::changed, this, &frm_DOLN::Render);
    Render();
}

frm_DOLN::~frm_DOLN() {
    // Covers a window destroyed without a close event; unloaded_ keeps Unloaded from being
    // reported twice.
    if (!unloaded_) station_.forms.Unloaded(QStringLiteral("frm_DOLN"));
}

void frm_DOLN::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!unloaded_) station_.forms.Unloaded(objectName());
    unloaded_ = true;
    setObjectName(QString());  // gone for whoever looks for the site display by name
}

// Records the design geometry with the widget so resizeEvent can scale from it; a FontSize of 0
// leaves the widget's font alone.
void frm_DOLN::Add(QWidget* widget, const ElementGeometry& design) {
    widget->setGeometry(ToPixels(design.Rect));
    if (design.FontSize > 0) {
        QFont f = widget->font();
        f.setPointSizeF(design.FontSize);
        widget->setFont(f);
    }
    elements_.push_back({widget, design});
}

void frm_DOLN::Build() {
    const SiteDisplayModel& site = station_.displays.SiteDisplay;
    auto* image = new Box(this, false);
    image->setObjectName(QStringLiteral("Image1"));
    QImageReader reader(StationFolder::FindCaseInsensitive(station_.folder.Root(), StationFolder::SiteMap));
    image->SetImage(reader.read());  // a missing picture leaves the window white
    Add(image, {QRectF(0, 120, 13455, 7755), 0});
    // names_, boxes_ and values_ get one entry per row in row order, which Render indexes by j.
    for (int j = 0; j < SiteDisplayModel::RowCount; ++j) {
        const SiteRowGeometry g = SiteRowDesign(j, site.NamesFromGroup);
        auto* frame = new Box(this, false);
        frame->setObjectName(QStringLiteral("Shape1(%1)").arg(j));
        Add(frame, g.Frame);
        auto* name = new QLabel(this);
        name->setObjectName(QStringLiteral("Label1(%1)").arg(j));
        name->setFont(ArialBold(12));
        Add(name, g.Name);
        names_.push_back(name);
        auto* room = new QLabel(RoomLabel(j), this);
        room->setObjectName(QStringLiteral("Label2(%1)").arg(j));
        room->setFont(ArialBold(12));
        Add(room, g.Room);
        auto* box = new Box(this, true);
        box->setObjectName(QStringLiteral("Shape2(%1)").arg(j));
        Add(box, g.Box);
        boxes_.push_back(box);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("Label3(%1)").arg(j));
        value->setAlignment(Qt::AlignCenter);
        value->setFont(ArialBold(g.Value.FontSize));
        Add(value, g.Value);
        values_.push_back(value);
    }
    // The size at the end of Build is the reference every later resize scales against.
    recordedInner_ = QSizeF(width() * twips::PerPixel, height() * twips::PerPixel);
}

void frm_DOLN::Render() {
    const SiteDisplayModel& site = station_.displays.SiteDisplay;
    for (int j = 0; j < SiteDisplayModel::RowCount; ++j) {
        const SiteRow& row = site.Rows[size_t(j)];
        names_[size_t(j)]->setText(row.Name);
        boxes_[size_t(j)]->SetFill(ToQColor(row.Fill));
        QLabel* value = values_[size_t(j)];
        value->setText(row.ValueText);
        QPalette p = value->palette();
        p.setColor(QPalette::WindowText, ToQColor(row.ValueFore));
        value->setPalette(p);
    }
}

void frm_DOLN::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Skipped while minimised and until Build has recorded the reference size.
    if (isMinimized() || recordedInner_.isEmpty()) return;
    const QSizeF present(width() * twips::PerPixel, height() * twips::PerPixel);
    for (const Element& e : elements_) {
        const ElementGeometry g = ScaleElement(e.recorded, recordedInner_, present);
        e.widget->setGeometry(ToPixels(g.Rect));
        // A font is scaled only when it was set from the design and the scaled size stays
        // positive.
        if (e.recorded.FontSize > 0 && g.FontSize > 0) {
            QFont f = e.widget->font();
            f.setPointSizeF(g.FontSize);
            e.widget->setFont(f);
        }
    }
}

void frm_DOLN::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

frm_DOLN* frm_DOLN::Open(Station& station) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<frm_DOLN*>(w); open && !open->unloaded_) return open;
    auto* window = new frm_DOLN(station);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    return window;
}
