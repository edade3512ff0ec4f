/*
 * Gives the site display's geometry: SiteRowDesign places each row's elements in design twips, and
 * ScaleElement stretches a recorded element to the window's present inner size.
 */
#include "displays/SiteDisplayLayout.h"

ElementGeometry ScaleElement(const ElementGeometry& recorded, QSizeF recordedInner, QSizeF presentInner) {
    if (recordedInner.width() <= 0 || recordedInner.height() <= 0) return recorded;
    // Recorded 12000 x 8000 and present 18000 x 4000 give sx 1.5 and sy 0.5, so a 12-point font
    // becomes 6.
    const float sx = float(presentInner.width()) / float(recordedInner.width());
    const float sy = float(presentInner.height()) / float(recordedInner.height());
    const QRectF& r = recorded.Rect;
    ElementGeometry scaled;
    scaled.Rect = QRectF(float(r.left()) * sx, float(r.top()) * sy, float(r.width()) * sx,
                         float(r.height()) * sy);
    scaled.FontSize = float(recorded.FontSize) * sy;
    return scaled;
}

SiteRowGeometry SiteRowDesign(int j, bool namesMoved) {
    // Rows 0..9 form the left column. Rows 10..19 form the right one, 6840 twips further right.
    const bool left = j < 10;
    const double nameLeft = left ? 600 : 7440;
    const double boxLeft = left ? 4800 : 11640;
    const double valueLeft = left ? 4920 : 11760;
    double top;
    // Row 12 sits at 960 + 600 * 2 = 2160. Rows 17..19 restart at 5840.
    if (j == 0) top = 1140;
    else if (j <= 9) top = 1800 + 600 * (j - 1);
    else if (j <= 16) top = 960 + 600 * (j - 10);
    else top = 5840 + 600 * (j - 17);
    // Names sit 180 twips into row 0, 120 into the others, and 40 lower when they come from the
    // group.
    const double nameTop = top + (j == 0 ? 180 : 120) + (namesMoved ? 40 : 0);
    SiteRowGeometry g;
    g.Frame = {QRectF(nameLeft - 120, top, 3255, 495), 0};
    g.Name = {QRectF(nameLeft, nameTop, 2400, 300), 12};
    g.Room = {QRectF(nameLeft + 2520, nameTop, 600, 300), 12};
    g.Box = {QRectF(boxLeft, top, 1335, 495), 0};
    g.Value = {QRectF(valueLeft, top + (j == 0 ? 10 : 0), 1095, j == 0 ? 495 : 375), j == 10 ? 18 : 17.25};
    return g;
}
