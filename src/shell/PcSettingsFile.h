#pragma once
#include <QString>

class Station;

// ZOLT_PC.CFG: the range of the last archive query (ArchiveFrom, ArchiveTo) and the
// switches BurstRecordMode and NetMapOption.
//
// mode 1 reads the file, mode 0 writes it; any other mode does nothing. When reading or
// writing fails (a missing file included) the station is told in a message box ("the
// reason( full path )"), the range becomes one day before to one day after now, and the
// file is written anew with it and the switches as they are. Returns the reason (for the
// banner or a log), empty when all went well. With tell false no message box is shown: the
// caller reports the reason (an exit that nobody is there to answer, a signal).
QString LoadSavePcSettings(Station& station, int mode, bool tell = true);
