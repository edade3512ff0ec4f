#pragma once
#include <QString>

class Station;
struct PanelRecord;

// Copies the records a panel keeps into its probes' archive databases, the newest first,
// after asking (RecordDownloadAnswer): each channel's value goes to the slot of the panel's
// line for that channel, as value x measuring time / DataPeriod, the measuring time being
// the record's minutes in seconds; a record whose minute a probe's database already holds
// is not written again. The caller has selected the panel's link and PanelAddress.
//
// Returns "" when all went well or nothing was to do; otherwise the text for the banner:
// a record request that fails ends the download there, and the text says how many records
// were stored (values not read for a record are never stored under its time); records
// whose databases could not take them are counted out of that number, and say so when every
// record was read.
QString DownloadPanelRecords(Station& station, const PanelRecord& panel);
