#pragma once
#include "common/Progress.h"
#include <QString>
#include <optional>

class Station;

// The shared-folder window ("VASK SERVER"): where the station publishes its current data,
// its probe configuration and its archive for client stations, and whether it does.
namespace sharesetup {

struct ShareForm {
    QString folder;        // Text1: the shared folder as stored (folder names keep their case)
    bool publish = false;  // Check1
};

// On load: "CESTY.CFG" is read; the folder and the switch as stored.
ShareForm Load(Station& station);

// The folder choice of a double click on the folder box: the chosen folder, after the
// message that names it; nullopt when cancelled (the box keeps its text).
std::optional<QString> ChooseFolder(Station& station);

// "NET": takes the typed folder (an empty box, or one of a single character, opens the
// folder choice first; nothing chosen: an error message and nothing is stored), sets the
// shared folder and its database folder, and the switch, and writes "CESTY.CFG" at once, so
// that the folder taken is the station's share from then on, whatever ends the copy (a
// settings file that cannot be written switches publishing off, and nothing is copied).
// Publishing on: the folders are
// made and the probe configuration, the current data and the archive are copied there; the
// station's events run meanwhile, cycles included (the pause state is left as found), and the
// archive copy reports how far it is to `progress` (when given). Each copy is waited for to its end while the share moves it, a failed one passed
// over. A failed current-data copy switches publishing off when the folder was chosen here,
// and is shown in the banner when it was typed. A share that moves nothing for the stall
// limit is named in a message and the copying ends there, with the banner's warning. A switch
// the copy turned off is written again. form.folder shows the folder taken. A folder in the station's
// archive folder (or that folder itself), one whose name has a character that code page 1250
// (the settings file's) has not, and with publishing on the station folder itself, are
// refused with a message at once (the share is not looked at: one that does not answer holds
// nothing). Returns false when nothing was stored. Once the folder is taken, what waits for
// the former share (or for the share when publishing is switched off) is dropped, however
// that share answers.
bool Net(Station& station, ShareForm& form, Progress* progress = nullptr);

}  // namespace sharesetup
