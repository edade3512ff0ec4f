/*
 * Shows one situation map as a child window in the MDI area: a stretched picture with, for each
 * model marker, a coloured square, a number label and a hidden value label on top of it. The
 * constructor registers the form name and takes a ticket from maps::OpenMap, and the destructor
 * hands both back; OwnsModel compares tickets so a window still awaiting deletion leaves a
 * reopened map's model alone. Render runs on every model change and matches the marker widgets to
 * the model. Resizes, frame state changes and frame showing report the size in twips and ask
 * maps::LayoutMapForm for a layout. Mouse events on the picture, squares and numbers are converted
 * to twips and forwarded to the map logic.
 */
#include "displays/ui/frm_Mapa.h"
#include "displays/SituationMaps.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/WidgetColours.h"
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

using twips::RoundedPx;

namespace {
// Setting only a changed geometry spares the move and resize events that each render would
// otherwise cause.
void SetGeometryTwips(QWidget* w, double left, double top, double width, double height) {
    const QRect r = twips::RoundedRect(left, top, width, height);
    if (w->geometry() != r) w->setGeometry(r);
}

QFont BoxFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}
}  // namespace

// The stretched picture; scaled once per resize, painted from the scaled copy.
class frm_Mapa::Picture : public QWidget {
public:
    // Mouse tracking lets plain moves, with no button held, reach frm_Mapa's event filter.
    explicit Picture(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Sondy_a_mapa"));
        setMouseTracking(true);
    }
    void SetImage(const QImage& image) {
        image_ = image;
        Rescale();
    }
    // Scales once to the widget size, ignoring the aspect ratio, so painting only copies the
    // pixmap; a null image leaves a null pixmap and the widget stays white.
    void Rescale() {
        scaled_ = image_.isNull() ? QPixmap()
                                  : QPixmap::fromImage(image_.scaled(size(), Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
        update();
    }
    bool HasImage() const { return !image_.isNull(); }

protected:
    void resizeEvent(QResizeEvent*) override { Rescale(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!scaled_.isNull()) p.drawPixmap(0, 0, scaled_);
    }

private:
    QImage image_;
    QPixmap scaled_;
};

// Map 1 gives "frm_Mapa_1"; the name serves as object name, forms registration key and Open's
// lookup key.
QString frm_Mapa::FormName(int map) { return QStringLiteral("frm_Mapa_%1").arg(map); }

frm_Mapa::frm_Mapa(Station& station, int map, QMenu* dataMenu, QWidget* parent)
    : QWidget(parent), station_(station), map_(map), dataMenu_(dataMenu) {
    setObjectName(FormName(map));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Situační mapa"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    picture_ = new Picture(this);
    picture_->installEventFilter(this);
    station_.forms.Loaded(objectName());
    // The ticket must be set before Render, because OwnsModel compares against it.
    ticket_ = maps::OpenMap(station_, map_);
    connect(&station_.displays.Maps[size_t(map_)], &MapModel::changed, this, &frm_Mapa::Render);
    Render();
}

frm_Mapa::~frm_Mapa() {
    // Returns the ticket taken in the constructor and unregisters the name registered there.
    maps::CloseMap(station_, map_, ticket_);
    station_.forms.Unloaded(objectName());
}

void frm_Mapa::LoadPicture() {
    const QString path = station_.displays.Maps[size_t(map_)].PicturePath;
    // The first call always loads, even for an empty path; later calls reload only when the
    // model's path changes.
    if (pictureLoaded_ && path == loadedPath_) return;
    pictureLoaded_ = true;
    loadedPath_ = path;
    // With no path, the picture is cleared and a problem is reported only when the group names a
    // map file (non-blank after trimming).
    if (path.isEmpty()) {
        picture_->SetImage(QImage());
        if (!station_.groups[map_].MapFile.trimmed().isEmpty())
            maps::ReportPictureProblem(station_, station_.groups[map_].MapFile);
        return;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    // The path is recorded before reading, so later renders stop at the early return and a bad
    // file is reported once per path.
    if (image.isNull()) {
        // The window stays white; the operator learns once why.
        maps::ReportPictureProblem(station_, path);
        picture_->SetImage(QImage());
        return;
    }
    picture_->SetImage(image);
}

bool frm_Mapa::OwnsModel() const { return station_.displays.Maps[size_t(map_)].Ticket == ticket_; }

void frm_Mapa::ReportSize() {
    // A closed window waiting for its deletion must not size or hide its successor's map.
    if (!OwnsModel()) return;
    MapModel& m = station_.displays.Maps[size_t(map_)];
    // Pixel sizes become twips, the unit the model and layout work in.
    m.InnerWidth = width() * twips::PerPixel;
    m.InnerHeight = height() * twips::PerPixel;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Inside an MDI frame the minimised state is the frame's, not the child widget's.
    m.Minimized = sub ? sub->isMinimized() : isMinimized();
}

void frm_Mapa::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WatchSubWindow();
    // The picture fills the whole client area; the markers are sibling widgets raised above it.
    picture_->setGeometry(rect());
    LayOut();
}

void frm_Mapa::LayOut() {
    if (!OwnsModel()) return;
    ReportSize();
    maps::LayoutMapForm(station_, map_);
}

// The frame's state changes and its showing lay the map out as a resize does: whoever shows
// a map, a group without members or a minimised window hides it there and then.
void frm_Mapa::WatchSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Open and every resize call this, so watching_ prevents duplicate connections; without a
    // frame it returns unmarked and tries again later.
    if (!sub || watching_) return;
    watching_ = true;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &frm_Mapa::LayOut);
    sub->installEventFilter(this);
}

void frm_Mapa::Render() {
    if (!OwnsModel()) return;
    const MapModel& m = station_.displays.Maps[size_t(map_)];
    setWindowTitle(m.Caption);
    LoadPicture();
    const int count = int(m.Markers.size());
    // Surplus markers are removed from the end, so the remaining numbers k stay 1 to count and
    // match the model's order.
    while (int(markers_.size()) > count) {
        Marker gone = markers_.back();
        markers_.pop_back();
        delete gone.so;
        delete gone.so_c;
        delete gone.so_h;
    }
    while (int(markers_.size()) < count) {
        // k is 1-based; the "marker" and "number" properties carry it to eventFilter, while so_h
        // has neither and its mouse events take the default path.
        const int k = int(markers_.size()) + 1;
        Marker mk;
        mk.so = new QWidget(this);
        mk.so->setObjectName(QStringLiteral("so(%1)").arg(k));
        mk.so->setCursor(Qt::SizeAllCursor);
        mk.so->setProperty("marker", k);
        mk.so->setMouseTracking(true);
        mk.so->installEventFilter(this);
        mk.so_c = new QLabel(this);
        mk.so_c->setObjectName(QStringLiteral("so_c(%1)").arg(k));
        mk.so_c->setAlignment(Qt::AlignCenter);
        mk.so_c->setFont(BoxFont());
        mk.so_c->setProperty("number", k);
        mk.so_c->setMouseTracking(true);
        mk.so_c->installEventFilter(this);
        mk.so_h = new QLabel(this);
        mk.so_h->setObjectName(QStringLiteral("so_h(%1)").arg(k));
        mk.so_h->setAlignment(Qt::AlignCenter);
        mk.so_h->setFont(BoxFont());
        mk.so_h->hide();
        mk.so->show();
        mk.so_c->show();
        // Raising keeps each new square and number above the picture.
        mk.so->raise();
        mk.so_c->raise();
        markers_.push_back(mk);
    }
    for (int k = 1; k <= count; ++k) RenderMarker(k);
    // A hidden model hides the frame; otherwise a frame is shown again only when it is neither
    // visible nor minimised, so a minimised map is not restored.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (m.Hidden) sub->hide();
        else if (!sub->isVisible() && !sub->isMinimized()) sub->show();
    }
}

void frm_Mapa::RenderMarker(int k) {
    // Expects k from 1 to the marker count; the model and the widgets share index k - 1.
    const MapMarker& mk = station_.displays.Maps[size_t(map_)].Markers[size_t(k - 1)];
    Marker& w = markers_[size_t(k - 1)];
    SetGeometryTwips(w.so, mk.Left, mk.Top, MapMarker::Size, MapMarker::Size);
    SetColoursIfChanged(w.so, mk.Back, mk.Back);
    SetGeometryTwips(w.so_c, mk.NumberLeft, mk.NumberTop, MapMarker::NumberWidth, MapMarker::NumberHeight);
    SetColoursIfChanged(w.so_c, mk.NumberBack, mk.NumberFore);
    if (w.so_c->text() != mk.NumberText) w.so_c->setText(mk.NumberText);
    SetGeometryTwips(w.so_h, mk.ValueLeft, mk.ValueTop, MapMarker::ValueWidth, MapMarker::ValueHeight);
    SetColoursIfChanged(w.so_h, mk.ValueBack, mk.ValueFore);
    if (w.so_h->text() != mk.ValueText) w.so_h->setText(mk.ValueText);
}

void frm_Mapa::PopupDataMenu(const QPoint& globalPos) {
    if (dataMenu_) dataMenu_->popup(globalPos);
}

bool frm_Mapa::eventFilter(QObject* watched, QEvent* event) {
    const auto* w = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    // Sent once showing is complete, so the layout may hide the frame again.
    if (watched == parentWidget()) {
        // Showing the frame reruns the layout, so a map that should stay hidden is hidden again
        // right after show.
        if (type == QEvent::ShowToParent) LayOut();
        return QWidget::eventFilter(watched, event);
    }
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    // Non-mouse events and non-widget objects go to the default filter.
    if (!w || !mouse) return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    // Positions are local to the widget under the mouse (the square itself for a marker) and are
    // converted to twips.
    const double x = e->position().x() * twips::PerPixel, y = e->position().y() * twips::PerPixel;
    if (watched == picture_) {
        if (type == QEvent::MouseMove) maps::MoveOverPicture(station_, map_, x, y);
        if (type == QEvent::MouseButtonDblClick) maps::DoubleClickPicture(station_, map_);
        // Returning false lets the picture handle the event as well.
        return false;
    }
    if (const QVariant k = w->property("marker"); k.isValid()) {
        if (type == QEvent::MouseButtonPress) {
            if (maps::PressMarker(station_, map_, k.toInt(), x, y, e->button()))
                PopupDataMenu(e->globalPosition().toPoint());
        } else if (type == QEvent::MouseMove && e->buttons() == Qt::LeftButton) {
            maps::DragMarker(station_, map_, k.toInt(), x, y);
        } else if (type == QEvent::MouseButtonRelease) {
            maps::ReleaseMarker(station_, map_, k.toInt());
        }
        // Mouse events on squares and numbers are consumed here.
        return true;
    }
    if (const QVariant k = w->property("number"); k.isValid()) {
        if (type == QEvent::MouseButtonPress) {
            if (maps::PressNumber(station_, map_, k.toInt(), e->button()))
                PopupDataMenu(e->globalPosition().toPoint());
        } else if (type == QEvent::MouseMove) {
            const QString tip = maps::NumberToolTip(station_, map_, k.toInt());
            // The tooltip is recomputed on every move but set only when its text differs.
            if (w->toolTip() != tip) const_cast<QWidget*>(w)->setToolTip(tip);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QMdiSubWindow* frm_Mapa::Open(Station& station, QMdiArea* area, int map, QMenu* dataMenu) {
    const QString name = FormName(map);
    // An open map's frame is returned as it is, without being raised or shown.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == name) return w;
    auto* window = new frm_Mapa(station, map, dataMenu);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Map 1 gets the larger design size; every other map gets the smaller one.
    if (map == 1) formsize::Resize(sub, QSize(RoundedPx(15855), RoundedPx(9825)));
    else formsize::Resize(sub, QSize(RoundedPx(7050), RoundedPx(5115)));
    sub->move(RoundedPx(120), RoundedPx(465));
    // The frame exists only now, so the watch connects here; the constructor's resizes happened
    // before the frame existed.
    window->WatchSubWindow();
    sub->show();
    return sub;
}
