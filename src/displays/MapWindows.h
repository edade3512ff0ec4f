#pragma once

// What logic needs of the map windows: a map window is created (and shown when its group
// has members) whenever something refers to it and it is not open. The windows report
// their size and state into the map models; logic reads them there.
class MapWindows {
public:
    virtual ~MapWindows() = default;
    virtual void EnsureMapOpen(int map) = 0;
};
