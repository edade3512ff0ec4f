#pragma once
#include <QString>

class Station;

// Start-up check of the display panels of "PANEL.CFG": nothing to do when the file is
// missing. Returns the text for the warning banner, "" when all went well.
QString CheckPanelsAndDownloadRecords(Station& station);
