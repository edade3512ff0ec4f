#pragma once
#include "displays/SiteDisplayLayout.h"
#include <QWidget>
#include <vector>

class QLabel;
class Station;

// The site display "VEX DOLN": the site picture [Image1] with twenty rows, each a frame
// "Shape1(j)", the probe's name "Label1(j)", a room label "Label2(j)", a status box
// "Shape2(j)" and the value "Label3(j)". A top-level window that stretches everything,
// fonts too, with its size; Esc closes it. It renders the site display model.
class frm_DOLN : public QWidget {
    Q_OBJECT
public:
    explicit frm_DOLN(Station& station, QWidget* parent = nullptr);
    ~frm_DOLN() override;

    // The open window, or a new one (the model set up as an opening does).
    static frm_DOLN* Open(Station& station);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Box;
    struct Element {
        QWidget* widget;
        ElementGeometry recorded;
    };
    void Build();
    void Render();
    void Add(QWidget* widget, const ElementGeometry& design);

    Station& station_;
    std::vector<Element> elements_;
    std::vector<Box*> boxes_;        // Shape2(j)
    std::vector<QLabel*> names_;     // Label1(j)
    std::vector<QLabel*> values_;    // Label3(j)
    QSizeF recordedInner_;
    bool unloaded_ = false;  // closed: the cycle no longer refreshes it, even before it is gone
};
