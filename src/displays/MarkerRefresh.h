#pragma once

class Station;

// After every cycle the maps and the site display copy caption and colours from the
// bar-graph rows; they keep no values of their own.

// Both maps: boxes re-centred, then every marker of a probe slot 1..64 takes its row's
// colours and text ("VYPNUTO" alone, else the caption, a blank and the unit). A map window
// that is not open is created first.
void RefreshMapMarkers(Station& station);

// The site display (only while it is open): row j shows entry j + 1 of group 1, "-" for a
// switched-off probe. Entries beyond the twentieth have no row.
void RefreshSiteDisplay(Station& station);

// Opening the site display: with exactly twenty members in group 1 the rows show the
// probes' names; otherwise the design names stay. Values start at "0.000" in green.
void OpenSiteDisplay(Station& station);
