#pragma once
#include <QRectF>
#include <QSizeF>
#include <vector>

// The site display stretches with its window: every element keeps the place, size and font
// size it had when the window opened, scaled by the window's present inner size over the
// size it had then.
struct ElementGeometry {
    QRectF Rect;          // twips
    double FontSize = 0;  // points; 0: no font

    bool operator==(const ElementGeometry&) const = default;
};

// Left and width by sx, top, height and font size by sy (single precision, as recorded);
// an empty recorded size leaves the element as recorded.
ElementGeometry ScaleElement(const ElementGeometry& recorded, QSizeF recordedInner, QSizeF presentInner);

// Design places of the twenty rows (twips): name label, status box and value label of row j.
struct SiteRowGeometry {
    ElementGeometry Name, Room, Box, Value, Frame;
};
SiteRowGeometry SiteRowDesign(int row, bool namesMoved);
