#pragma once
#include <QString>
#include <Qt>

class Station;

// The two situation maps (map n shows group n): marker placement, scaling, dragging, the
// reset to default positions and when the groups file is written. The map windows forward
// their events here and render MapModel. Positions are twips; k is the marker 1..count.
namespace maps {

// Where the number and value boxes go relative to their marker, by occasion.
enum class Placement { Opened, Layout, Refresh, DragMap1, DragMap2 };

// Creating the window: CurrentMap = n; one marker per member at its stored position,
// unscaled (the first layout scales them); values "?". Returns the window's ticket for
// CloseMap.
int OpenMap(Station& station, int n);
// The window of this ticket is gone: its markers with it. A window closed and opened again
// at once is destroyed after its successor has opened the model: its ticket is then no
// longer the model's, and the successor's markers stay.
void CloseMap(Station& station, int n, int ticket);

// Layout after a resize, from the inner size and state the window put into its model:
// minimised or without members hides the window; otherwise markers are scaled from the
// group's reference size (a size of 0 leaves them where they are).
void LayoutMapForm(Station& station, int n);

// Mode 1: re-centres the boxes on their markers (not while minimised); mode 3: markers to
// their default positions, stored into the group; other modes: nothing.
void ArrangeMapMarkers(Station& station, int n, int mode);

// A press on marker k with the mouse at x, y inside it. Returns true when the "Data" menu
// is to pop up (right button). A marker whose number is no probe slot ignores clicks.
bool PressMarker(Station& station, int n, int k, double x, double y, Qt::MouseButton button);
// A move over marker k with only the left button held; a drag step when dragging is on.
void DragMarker(Station& station, int n, int k, double x, double y);
// Any release on marker k; map 1 writes the groups file.
void ReleaseMarker(Station& station, int n, int k);
// A press on the number box of marker k; true when the "Data" menu is to pop up.
bool PressNumber(Station& station, int n, int k, Qt::MouseButton button);

// The number box's tool tip: map 1 the probe's name, value and unit; map 2 the name.
QString NumberToolTip(const Station& station, int n, int k);
// The mouse over the picture at x, y: the window caption tells the group and the place.
void MoveOverPicture(Station& station, int n, double x, double y);
// Double click on the picture: the question, then the reset; only at access level 1 and
// while the information window is closed.
void DoubleClickPicture(Station& station, int n);

// The picture of map n: the station folder + "/" + MapFile ("\" read as "/", letter case
// ignored); "" when the name is empty or leads out of the station folder.
QString PicturePath(const Station& station, int n);
// A picture that is missing or cannot be read: said once in status-bar panel 1.
void ReportPictureProblem(Station& station, const QString& path);

}  // namespace maps
