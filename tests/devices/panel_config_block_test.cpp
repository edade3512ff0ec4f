/*
 * Tests BuildPanelConfigBlock, which turns up to 16 channel entries of the form "NN : name", and
 * the probe grid rows they name, into a 400-byte block of sixteen 25-byte channel records. It also
 * tests PanelTypeCode, StripAccents and ExpectedChannelConfig. Each record starts with its channel
 * number and carries, among other fields, the probe's address, its type code, an active flag of
 * '1' or '0', a 15-byte name and a closing zero byte. An entry that names no slot gives an empty
 * record, and a field that does not fit refuses the whole block with a reason.
 */
#include "common/Cp1250.h"
#include "devices/PanelConfigBlock.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTable.h"
#include "support/ByteList.h"
#include <gtest/gtest.h>

namespace {

using namespace panelconfig;

using testbytes::Bytes;

// The 25-byte record of a channel with no probe: 8 bytes led by the channel number, '0', "?"
// padded to 15 name bytes, and a zero byte.
QByteArray Empty(int channel) {
    return Bytes({channel, 0, 0, 0, 0x00, 0x64, 0x00, 0xC8}) + "0" + "?" + QByteArray(14, ' ') + Bytes({0});
}

// Fills the seven columns of one grid slot; the configuration defaults to empty.
void Row(ProbeGrid& grid, int slot, const char* type, const char* address, const char* alarm2,
         const char* alarm3, const char* active, const QString& name, const char* configuration = "") {
    grid.SetCell(slot, ProbeGrid::ColType, QString::fromLatin1(type));
    grid.SetCell(slot, ProbeGrid::ColAddress, QString::fromLatin1(address));
    grid.SetCell(slot, ProbeGrid::ColAlarm2, QString::fromLatin1(alarm2));
    grid.SetCell(slot, ProbeGrid::ColAlarm3, QString::fromLatin1(alarm3));
    grid.SetCell(slot, ProbeGrid::ColActive, QString::fromLatin1(active));
    grid.SetCell(slot, ProbeGrid::ColName, name);
    grid.SetCell(slot, ProbeGrid::ColConfiguration, QString::fromLatin1(configuration));
}

// Slots 1..4: a TRV3D with an accented 10-letter name, a QN_ELB8 on input 5, a KORVIN with
// a 20-letter name, an unknown type with an empty name.
struct Grid {
    Grid() {
        Row(grid, 1, "TRV3D", "3", "5000", "10000", "ANO", QStringLiteral("Žluťoučkýů"));
        Row(grid, 2, "QN_ELB8", "12", "2.5", "3.5", "NE", QStringLiteral("Modul K05"), "K05");
        // Lower-case "ano" does not count as active: this record's flag is '0'.
        Row(grid, 3, "KORVIN", "250", "999", "1000", "ano", QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        Row(grid, 4, "GAMA", "7", "0", "0", "ANO", QString());
    }
    ProbeGrid grid;
};

// Returns the block, or the text "refused" when BuildPanelConfigBlock gives none, so that cases
// compare either outcome as bytes; the error text is handed out only when a pointer is given.
QByteArray Build(const ProbeGrid& grid, const QStringList& entries, QString* error = nullptr) {
    QString e;
    const std::optional<QByteArray> block = BuildPanelConfigBlock(grid, entries, &e);
    if (error) *error = e;
    return block.value_or(QByteArray("refused"));
}

TEST(PanelConfigBlock, ChannelRecordsByteForByte) {
    Grid g;
    QByteArray sixteenEmpty;
    for (int ch = 1; ch <= 16; ++ch) sixteenEmpty += Empty(ch);
    // Slot 1 as channel 1: address 3, type code 1, active '1', and the accents stripped from the
    // name before it is padded to 15.
    const QByteArray trv = Bytes({1, 3, 0, 1, 0x11, 0xF4, 0x20, 0x64}) + "1" + "Zlutouckyu" + QByteArray(5, ' ') + Bytes({0});
    // 2.5 and 3.5 round half to even: 2 and 4.
    const QByteArray elb = Bytes({2, 12, 5, 2, 0x00, 0x02, 0x00, 0x04}) + "0" + "Modul K05      " + Bytes({0});
    // KORVIN's 20-letter name is cut to its first 15 letters; its type code is 6.
    const QByteArray korvin = Bytes({3, 250, 0, 6, 0x03, 0xE7, 0x10, 0x64}) + "0" + "ABCDEFGHIJKLMNO" + Bytes({0});
    // The unknown type gets code 0, and its empty name becomes "?" padded like an empty channel.
    const QByteArray other = Bytes({4, 7, 0, 0, 0x00, 0x00, 0x00, 0x00}) + "1" + "?" + QByteArray(14, ' ') + Bytes({0});
    QByteArray rest;
    for (int ch = 5; ch <= 16; ++ch) rest += Empty(ch);

    // In the third case the entry "?" leaves channel 1 empty and moves slot 1's record to channel
    // 2 with channel byte 2; channels 3 to 16 stay empty, from offset 2 × 25.
    struct Case {
        const char* name;
        QStringList entries;
        QByteArray block;
    } cases[] = {
        {"no entries", {}, sixteenEmpty},
        {"four probes, then empty channels",
         {"01 : Žluťoučkýů", "02 : Modul K05", "03 : ABCDEFGHIJKLMNOPQRST", " 4 : "},
         trv + elb + korvin + other + rest},
        {"an entry naming no slot is a channel without a probe",
         {"?", "01 : x"}, Empty(1) + Bytes({2}) + trv.mid(1) + sixteenEmpty.mid(2 * 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray block = Build(g.grid, c.entries);
        // Sixteen records of 25 bytes each, however many entries are given.
        EXPECT_EQ(block.size(), 400);
        for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(block.mid(ch * 25, 25), c.block.mid(ch * 25, 25)) << "channel " << ch + 1;
    }

    // Twenty entries, of which only the first 16 are used: entry 16 (index 15) names slot 1 + 15 %
    // 4 = 4, so the last record carries slot 4's address 7.
    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("0%1 : x").arg(1 + i % 4);
    const QByteArray block = Build(g.grid, twenty);
    ASSERT_EQ(block.size(), 400);
    EXPECT_EQ(quint8(block[15 * 25]), 16);
    EXPECT_EQ(block.mid(15 * 25 + 1), Bytes({7, 0, 0, 0, 0, 0, 0}) + "1" + "?" + QByteArray(14, ' ') + Bytes({0}));
}

// A field that does not fit refuses the whole block with its reason: nothing half-built.
TEST(PanelConfigBlock, AFieldThatDoesNotFitRefusesTheBlock) {
    struct Case {
        const char* name;
        int column;
        const char* text;
        const char* entry;
        const char* reason;
    } cases[] = {
        {"address 256", ProbeGrid::ColAddress, "256", "01", "256"},
        {"negative address", ProbeGrid::ColAddress, "-1", "01", "-1"},
        {"limit beyond 32 bits", ProbeGrid::ColAlarm2, "3000000000", "01", "3000000000"},
        {"negative limit", ProbeGrid::ColAlarm3, "-5", "01", "-5"},
        {"slot above 65", ProbeGrid::ColName, "x", "66 : x", "66 : x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        // The slot edited is the entry's second character, so for "66 : x" the name of slot 6 is
        // edited, which plays no part in the refusal.
        g.grid.SetCell(c.entry[1] - '0', c.column, QString::fromLatin1(c.text));
        QString error;
        // Each case sends one entry and must get no block at all.
        EXPECT_EQ(Build(g.grid, {QString::fromLatin1(c.entry)}, &error), "refused");
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
    }
}

// The name is 15 bytes on the wire however it was typed: a character outside the code page
// (an emoji is two 16-bit units) is one "?", and the channels after it stay in their place.
TEST(PanelConfigBlock, NameIsFifteenBytesWhateverItsCharacters) {
    const struct {
        const char* name;
        QString text;
        QByteArray field;
    } cases[] = {
        {"emoji in a short name", QString::fromUtf8("Sonda \U0001F600"), "Sonda ?        "},
        {"emoji as the 15th character", QString::fromUtf8("ABCDEFGHIJKLMN\U0001F600XYZ"), "ABCDEFGHIJKLMN?"},
        {"emoji as the 16th character", QString::fromUtf8("ABCDEFGHIJKLMNO\U0001F600"), "ABCDEFGHIJKLMNO"},
        {"sixteen emoji", QString::fromUtf8("\U0001F600").repeated(16), QByteArray(15, '?')},
        {"accents and an emoji", QString::fromUtf8("Žluťoučký \U0001F4A1"), "Zlutoucky ?    "},
        {"letters of no code page 1250", QString::fromUtf8("中文"), "??             "},
    };
    Grid g;
    QByteArray elb;
    {
        // Slot 2's record built as channel 1 gives the 24 bytes after its channel byte, used below
        // to show that channel 2 is unaffected by any name in channel 1.
        const QByteArray block = Build(g.grid, {"02 : Modul K05"});
        ASSERT_EQ(block.size(), 400);
        elb = block.left(25).mid(1);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.grid.SetCell(1, ProbeGrid::ColName, c.text);
        const QByteArray block = Build(g.grid, {"01 : x", "02 : Modul K05"});
        EXPECT_EQ(block.size(), 400);
        // The name field starts at byte 9 of channel 1's record (the channel byte, 7 more bytes,
        // then the flag) and is always 15 bytes long; byte 24 stays the closing zero.
        EXPECT_EQ(block.mid(9, 15), c.field);
        EXPECT_EQ(block.mid(24, 1), QByteArray(1, '\0'));
        EXPECT_EQ(block.mid(25, 25), Bytes({2}) + elb);
        EXPECT_EQ(block.mid(15 * 25), Empty(16));
    }
}

TEST(PanelConfigBlock, TypeCodesAndAccentLetters) {
    const std::pair<const char*, int> types[] = {{"TRV3D", 1}, {"QN_ELB8", 2}, {"TRV3D2", 4}, {"DAX2", 5},
                                                 {"KORVIN", 6}, {"TRV4T", 0}, {"trv3d", 0}, {"", 0}};
    // Type names match only exactly, letter case included; anything else gives 0.
    for (const auto& [type, code] : types) EXPECT_EQ(PanelTypeCode(QString::fromLatin1(type)), code) << type;

    EXPECT_EQ(StripAccents(QStringLiteral("áÁéěÉĚíÍýÝóÓúůÚŮžŽšŠčČřŘďĎťŤňŇ")),
              QStringLiteral("aAeeEEiIyYoOuuUUzZsScCrRdDtTnN"));
    // Letters outside the table stay, in code page 1250 once sent (ä is 0xE4 there).
    EXPECT_EQ(StripAccents(QStringLiteral("äöß-Ĺ 9")), QStringLiteral("äöß-Ĺ 9"));
    Grid g;
    g.grid.SetCell(1, ProbeGrid::ColName, QStringLiteral("ä"));
    // The single name byte for ä is 0xE4, followed by space padding.
    EXPECT_EQ(Build(g.grid, {"01"}).mid(9, 2), QByteArray("\xE4 "));
}

TEST(PanelConfigBlock, ExpectedConfigurationOfAChannel) {
    Grid g;
    ProbeTable probes;
    // Each expected string starts with the address written with at least two digits (250 and 100
    // take three) and ends with the type code in two digits; the middle two digits are 05 for the
    // QN_ELB8 slot and 00 for the others.
    const std::tuple<int, const char*, int, QByteArray> rows[] = {
        {1, "TRV3D", 3, "030001"}, {2, "QN_ELB8", 12, "120502"}, {3, "KORVIN", 250, "2500006"},
        {4, "GAMA", 7, "070000"}, {5, "TRV3D2", 0, "000004"}, {6, "DAX2", 100, "1000005"},
    };
    for (const auto& [slot, type, address, expected] : rows) {
        // Each row sets the slot's type and address in the probe table before the expected string
        // is built.
        probes[slot].Type = QString::fromLatin1(type);
        probes[slot].Address = std::int16_t(address);
        EXPECT_EQ(ExpectedChannelConfig(probes, g.grid, slot), expected) << type;
    }
}

}  // namespace
