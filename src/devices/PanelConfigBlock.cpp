/*
 * Builds, from the probe setup, the channel block a HUR16 panel is sent and the short text it is
 * expected to report per channel. Each list entry becomes a slot, and each channel gets a record
 * from that slot's grid row or a placeholder. A field that cannot be encoded throws BlockError
 * from inside the record helpers. BuildPanelConfigBlock catches it once, so the caller gets
 * nullopt and a message, never a partial block. ExpectedChannelConfig reads the probe table rather
 * than the grid.
 */
#include "devices/PanelConfigBlock.h"
#include "comm/DecimalFloat16.h"
#include "common/Cp1250.h"
#include "common/Numbers.h"
#include "devices/PanelRecord.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTable.h"

namespace panelconfig {

namespace {

constexpr int NameLength = 15;
constexpr int HighestSlot = ProbeTable::SlotCapacity;

struct BlockError {
    QString text;
};

// Takes the text's leading number as a byte; a value that does not fit throws, naming the slot,
// the text and the column caption.
std::uint8_t CellByte(int slot, int column, const QString& text) {
    const auto byte = numbers::ToByte(numbers::LeadingNumber(text));
    if (!byte)
        throw BlockError{QStringLiteral("Sonda %1: \"%2\" (%3) se nevejde do jednoho bajtu.")
                             .arg(slot).arg(text, ProbeGrid::Caption(column))};
    return *byte;
}

QByteArray Limit(const ProbeGrid& grid, int slot, int column) {
    const QString text = grid.Cell(slot, column);
    const auto whole = numbers::ToInt32(numbers::LeadingNumber(text));
    const auto encoded = whole ? comm::EncodeDecimalFloat16(*whole) : std::nullopt;
    if (!encoded)
        throw BlockError{QStringLiteral("Sonda %1: limit \"%2\" (%3) nelze panelu poslat.")
                             .arg(slot).arg(text, ProbeGrid::Caption(column))};
    return encoded->bytes;
}

std::uint8_t SubAddress(const ProbeGrid& grid, int slot) {
    // Only QN_ELB8 probes carry a sub-address, taken from the last two characters of the
    // configuration cell; every other type sends 0.
    if (grid.Cell(slot, ProbeGrid::ColType) != QLatin1String("QN_ELB8")) return 0;
    return CellByte(slot, ProbeGrid::ColConfiguration,
                    grid.Cell(slot, ProbeGrid::ColConfiguration).right(2));
}

// Cut and padded as bytes: a character of two 16-bit units (an emoji) is still one byte on
// the wire, and a name counted in units would leave its record a byte short.
QByteArray NameField(const QString& name) {
    const QByteArray bytes = cp1250::Encode(StripAccents(name.isEmpty() ? QStringLiteral("?") : name));
    return bytes.left(NameLength).leftJustified(NameLength, ' ');
}

QByteArray ProbeRecord(const ProbeGrid& grid, int channel, int slot) {
    QByteArray record;
    record += char(channel);
    record += char(CellByte(slot, ProbeGrid::ColAddress, grid.Cell(slot, ProbeGrid::ColAddress)));
    record += char(SubAddress(grid, slot));
    record += char(PanelTypeCode(grid.Cell(slot, ProbeGrid::ColType)));
    record += Limit(grid, slot, ProbeGrid::ColAlarm2);
    record += Limit(grid, slot, ProbeGrid::ColAlarm3);
    record += grid.Cell(slot, ProbeGrid::ColActive) == QLatin1String("ANO") ? '1' : '0';
    record += NameField(grid.Cell(slot, ProbeGrid::ColName));
    record += '\0';
    return record;
}

QByteArray EmptyChannelRecord(int channel) {
    // 1 + 3 + 4 + 1 + 15 + 1 = 25 bytes, the length of a probe record, so every channel keeps its
    // offset in the block.
    QByteArray record;
    record += char(channel);
    record += QByteArray(3, '\0');
    record += QByteArray("\x00\x64\x00\xC8", 4);
    record += '0';
    record += '?' + QByteArray(NameLength - 1, ' ');
    record += '\0';
    return record;
}

}  // namespace

std::optional<QByteArray> BuildPanelConfigBlock(const ProbeGrid& grid, const QStringList& entries,
                                                QString* error) {
    QByteArray block;
    try {
        for (int channel = 1; channel <= ChannelCount; ++channel) {
            // Entries past the list's end give slot 0, so a short list still yields all 16
            // records.
            const int slot = channel <= entries.size() ? PanelLineSlot(entries[channel - 1]) : 0;
            if (slot > HighestSlot)
                throw BlockError{QStringLiteral("Kanál %1: \"%2\" neodkazuje na sondu 1..%3.")
                                     .arg(channel).arg(entries[channel - 1]).arg(HighestSlot)};
            block += slot > 0 ? ProbeRecord(grid, channel, slot) : EmptyChannelRecord(channel);
        }
    } catch (const BlockError& e) {
        if (error) *error = e.text;
        return std::nullopt;
    }
    return block;
}

int PanelTypeCode(const QString& type) {
    static const QList<std::pair<QString, int>> codes = {
        {QStringLiteral("TRV3D"), 1}, {QStringLiteral("QN_ELB8"), 2}, {QStringLiteral("TRV3D2"), 4},
        {QStringLiteral("DAX2"), 5},  {QStringLiteral("KORVIN"), 6},
    };
    // Exact, case-sensitive match: "TRV3D2" gets 4, not the 1 of "TRV3D".
    for (const auto& [name, code] : codes)
        if (name == type) return code;
    return 0;
}

QString StripAccents(QString text) {
    static const QString accented = QStringLiteral("áÁéěÉĚíÍýÝóÓúůÚŮžŽšŠčČřŘďĎťŤňŇ");
    static const QString plain = QStringLiteral("aAeeEEiIyYoOuuUUzZsScCrRdDtTnN");
    for (QChar& c : text) {
        // Both strings list 30 letters in matching order, so a letter's index in accented picks
        // its plain form; letters not listed stay as they are.
        const qsizetype i = accented.indexOf(c);
        if (i >= 0) c = plain[i];
    }
    return text;
}

std::optional<QByteArray> ExpectedChannelConfig(const ProbeTable& probes, const ProbeGrid& grid,
                                                int slot) {
    // Qualified with :: because this file's ProbeRecord function would otherwise hide the type.
    const ::ProbeRecord& probe = probes[slot];
    if (probe.Address < 0) return std::nullopt;
    QByteArray sub = "00";
    if (probe.Type == QLatin1String("QN_ELB8"))
        sub = cp1250::Encode(grid.Cell(slot, ProbeGrid::ColConfiguration).mid(1, 2));
    // Pads to two digits but never cuts: address 7 with type DAX2 gives "070005", while address
    // 123 gives "123" and a longer text.
    const auto twoDigits = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    return twoDigits(probe.Address) + sub + twoDigits(PanelTypeCode(probe.Type));
}

}  // namespace panelconfig
