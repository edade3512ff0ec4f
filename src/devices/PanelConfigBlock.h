#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class ProbeGrid;
struct ProbeTable;

// The channel configuration a HUR16 panel keeps: 16 records of 25 bytes, channel 1 first.
// A record holds the channel, the probe's bus address, sub-address and type code, limits 2
// and 3 as two-byte decimal numbers, "1"/"0" for active, the name (15 characters, accents
// stripped) and a NUL; a channel without a probe gets limits 100 and 200 and the name "?".
namespace panelconfig {

constexpr int RecordLength = 25;
constexpr int ChannelCount = 16;

// The block for a panel's list entries ("07 : name"), the fields taken from the grid row of
// each entry's slot; entries past 16 are left out. A field that does not fit (an address
// above 255, a limit beyond 32 bits or negative, a slot above 65) fails the whole block:
// nullopt, with the reason in *error, so that nothing half-built is ever sent.
std::optional<QByteArray> BuildPanelConfigBlock(const ProbeGrid& grid, const QStringList& entries,
                                                QString* error);

// The type code a panel knows a probe type by (0 for any type it does not show).
int PanelTypeCode(const QString& type);

// Czech accented letters to their plain letters, one for one; the length stays.
QString StripAccents(QString text);

// What a panel reports for a channel showing probe `slot`: address, sub-address and type
// code, each at least two digits ("040002"); nullopt when a number does not fit.
std::optional<QByteArray> ExpectedChannelConfig(const ProbeTable& probes, const ProbeGrid& grid,
                                                int slot);

}  // namespace panelconfig
