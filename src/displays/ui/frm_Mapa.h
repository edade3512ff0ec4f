#pragma once
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class Station;
class MapModel;

// A situation map, "frm_Mapa_1" or "frm_Mapa_2": the group's picture [Sondy_a_mapa] with one
// marker per member: the square "so(k)" in the probe's status colour, the number "so_c(k)"
// on it and the hidden value "so_h(k)". It renders the map's model and forwards the mouse
// to the map logic.
class frm_Mapa : public QWidget {
    Q_OBJECT
public:
    frm_Mapa(Station& station, int map, QMenu* dataMenu, QWidget* parent = nullptr);
    ~frm_Mapa() override;

    // The map's window in the MDI area, created when not open (shown unless its group is empty).
    static QMdiSubWindow* Open(Station& station, QMdiArea* area, int map, QMenu* dataMenu);
    static QString FormName(int map);

    int Map() const { return map_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Picture;
    struct Marker {
        QWidget* so = nullptr;
        QLabel* so_c = nullptr;
        QLabel* so_h = nullptr;
    };

    void Render();
    void RenderMarker(int k);
    void ReportSize();
    void LayOut();
    bool OwnsModel() const;
    void LoadPicture();
    void PopupDataMenu(const QPoint& globalPos);
    void WatchSubWindow();

    Station& station_;
    int map_;
    int ticket_ = 0;  // this window's hold on the map's model
    QMenu* dataMenu_;
    Picture* picture_ = nullptr;  // Sondy_a_mapa
    std::vector<Marker> markers_;
    QString loadedPath_;
    bool pictureLoaded_ = false;
    bool watching_ = false;
};
