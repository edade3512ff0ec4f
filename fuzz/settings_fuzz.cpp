// Feeds outside bytes to the readers of the station's own files: the binary user table
// (PASSWORD.CFG), the default users (USERS.DEFAULT), and the line files ZOLT_PC.CFG,
// ZOLT.INI, KOMIN.CFG, AERO.CFG and EMAIL.INI with their date, time and number texts.
// Input: [reader] then the file's bytes.
//
// Beyond "no crash", whatever a reader took from a file must survive its own writer: the
// file written from the values read is read back whole and gives the same values (numbers
// of single precision to the seven digits they are written with).
#include "FuzzSupport.h"
#include "common/DateTexts.h"
#include "shell/AerosolSettingsFile.h"
#include "shell/DefaultUsers.h"
#include "shell/EmailSettingsFile.h"
#include "shell/PasswordFile.h"
#include "shell/PcSettingsFile.h"
#include "shell/StackSettingsFile.h"
#include "shell/WindowLayoutFile.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

using Harness = fuzzsupport::FuzzStation;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

// Equal to the seven significant digits a single-precision number is written with.
bool Close(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}
bool Close(const std::optional<float>& a, const std::optional<float>& b) {
    return a.has_value() == b.has_value() && (!a || Close(*a, *b));
}

void PasswordFile(QByteArrayView bytes) {
    UserTable users;
    const int whole = DecodePasswordFile(bytes, users);
    Check(whole >= 0 && whole <= UserTable::UsedSlots, "record count out of range");
    if (whole < UserTable::UsedSlots) return;
    // A whole table written again decodes whole again, to the same codes and levels.
    UserTable again;
    Check(DecodePasswordFile(EncodePasswordFile(users), again) == UserTable::UsedSlots,
          "encoded user table does not decode whole");
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
        Check(again[slot].Code == users[slot].Code && again[slot].Level == users[slot].Level,
              "user record changed by a round trip");
}

void DefaultUsersFile(QByteArrayView bytes) {
    DefaultUsers users;
    if (!ParseDefaultUsers(bytes.toByteArray(), users).isEmpty()) return;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
        Check(users.Users[slot].Present, "accepted defaults without a user");
    Check(!users.MasterPasswordHash.isEmpty(), "accepted defaults without a master password");
}

void PcSettings(Harness& h, QByteArrayView bytes) {
    h.station.settings = {};
    h.Put("ZOLT_PC.CFG", bytes);
    LoadSavePcSettings(h.station, 1);
    // Read or recovered, the file on disk is now one the station writes; it reads back to
    // the same values without a message.
    const StationSettings first = h.station.settings;
    h.prompt.asked.clear();
    Check(LoadSavePcSettings(h.station, 0).isEmpty(), "ZOLT_PC.CFG cannot be written");
    Check(LoadSavePcSettings(h.station, 1).isEmpty(), "written ZOLT_PC.CFG does not read back");
    const StationSettings& second = h.station.settings;
    Check(second.ArchiveFrom == first.ArchiveFrom && second.ArchiveTo == first.ArchiveTo &&
              second.BurstRecordMode == first.BurstRecordMode &&
              second.NetMapOption == first.NetMapOption,
          "ZOLT_PC.CFG values changed by a round trip");
    Check(h.prompt.asked.isEmpty(), "round trip of ZOLT_PC.CFG told a message");
}

void WindowLayoutFile(Harness& h, QByteArrayView bytes) {
    h.Put("ZOLT.INI", bytes);
    WindowLayout layout;
    ReadWindowLayoutFile(h.station.folder.File(QStringLiteral("ZOLT.INI")), layout);
    if (!layout.MainWindowState || !layout.MainTop || !layout.MainLeft || !layout.MainWidth ||
        !layout.MainHeight || !layout.BarGraphWindowState || !layout.Map1WindowState ||
        !layout.Map2WindowState || !layout.WindowArrangement)
        return;
    const QString path = h.station.folder.File(QStringLiteral("ZOLT.INI"));
    Check(WriteWindowLayoutFile(path, layout).isEmpty(), "ZOLT.INI cannot be written");
    WindowLayout again;
    Check(ReadWindowLayoutFile(path, again).isEmpty(), "written ZOLT.INI does not read back");
    Check(again.MainWindowState == layout.MainWindowState &&
              again.BarGraphWindowState == layout.BarGraphWindowState &&
              again.Map1WindowState == layout.Map1WindowState &&
              again.Map2WindowState == layout.Map2WindowState &&
              again.WindowArrangement == layout.WindowArrangement &&
              Close(again.MainTop, layout.MainTop) && Close(again.MainLeft, layout.MainLeft) &&
              Close(again.MainWidth, layout.MainWidth) && Close(again.MainHeight, layout.MainHeight),
          "ZOLT.INI values changed by a round trip");
}

void StackSettings(Harness& h, QByteArrayView bytes) {
    h.station.settings = {};
    h.Put("KOMIN.CFG", bytes);
    ReadStackSettings(h.station);
    const StationSettings first = h.station.settings;
    Check(WriteStackSettings(h.station).isEmpty(), "KOMIN.CFG cannot be written");
    h.station.settings = {};
    Check(ReadStackSettings(h.station).isEmpty(), "written KOMIN.CFG does not read back");
    const StationSettings& s = h.station.settings;
    Check(s.StackCoefA == first.StackCoefA && s.StackCoefB == first.StackCoefB &&
              s.StackCoefC == first.StackCoefC && s.StackCoefD == first.StackCoefD &&
              Close(s.StackPipeA, first.StackPipeA) && Close(s.StackPipeB, first.StackPipeB),
          "KOMIN.CFG values changed by a round trip");
}

void AerosolSettings(Harness& h, QByteArrayView bytes) {
    h.station.settings = {};
    h.Put("AERO.CFG", bytes);
    ReadAerosolSettings(h.station);
    const StationSettings first = h.station.settings;
    Check(SaveAerosolSettings(h.station).isEmpty(), "AERO.CFG cannot be written");
    h.station.settings = {};
    Check(ReadAerosolSettings(h.station).isEmpty(), "written AERO.CFG does not read back");
    const StationSettings& s = h.station.settings;
    Check(s.AerosolIntegralMode == first.AerosolIntegralMode &&
              s.TapeShiftEnabled == first.TapeShiftEnabled &&
              s.TapeShiftTime == first.TapeShiftTime,
          "AERO.CFG values changed by a round trip");
}

bool SameControls(const MailControls& a, const MailControls& b) {
    return a.txtServer == b.txtServer && a.txtPOPServer == b.txtPOPServer &&
           a.txtMailFrom == b.txtMailFrom && a.txtSendTo == b.txtSendTo &&
           a.txtMessageSubject == b.txtMessageSubject && a.txtMessageText == b.txtMessageText &&
           a.chkSSL == b.chkSSL && a.ddlAuthenticationType == b.ddlAuthenticationType &&
           a.txtUsername == b.txtUsername && a.txtPassword == b.txtPassword && a.Text1 == b.Text1 &&
           a.Check1 == b.Check1 && a.txtSendTo2 == b.txtSendTo2;
}

// EMAIL.INI: once written by the station, the file keeps its 26 lines and reads back to the
// same controls, line breaks and backslashes in values included. (The first reading may
// still lose what code page 1250 cannot write again.)
void EmailSettings(Harness& h, QByteArrayView bytes) {
    h.station.mail.c = {};
    h.Put("EMAIL.INI", bytes);
    LoadSaveEmailSettings(h.station, 1);
    Check(h.station.mail.c.ddlAuthenticationType >= 0 && h.station.mail.c.ddlAuthenticationType <= 3,
          "authentication type out of range");
    Check(LoadSaveEmailSettings(h.station, 0).isEmpty(), "EMAIL.INI cannot be written");
    h.station.mail.c = {};
    Check(LoadSaveEmailSettings(h.station, 1).isEmpty(), "written EMAIL.INI does not read back");
    const MailControls first = h.station.mail.c;
    Check(LoadSaveEmailSettings(h.station, 0).isEmpty(), "EMAIL.INI cannot be written again");
    QFile written(h.station.folder.File(QStringLiteral("EMAIL.INI")));
    Check(written.open(QIODevice::ReadOnly) && written.readAll().count("\r\n") == 26,
          "written EMAIL.INI is not 26 lines");
    h.station.mail.c = {};
    Check(LoadSaveEmailSettings(h.station, 1).isEmpty(), "EMAIL.INI does not read back again");
    Check(SameControls(first, h.station.mail.c), "EMAIL.INI values changed by a round trip");
}

// The stored time texts on their own: what parses prints and parses back to itself.
void TimeTexts(QByteArrayView bytes) {
    const QString text = QString::fromLatin1(bytes.data(), bytes.size());
    if (const auto t = datetexts::ParseDateTime(text)) {
        Check(t->isValid(), "invalid date and time accepted");
        Check(datetexts::ParseDateTime(datetexts::DateTime(*t)) == *t,
              "date and time text does not read back");
    }
    if (const auto t = ParseTimeOfDay(text)) Check(t->isValid(), "invalid time of day accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness;
    if (size < 1) return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 8) {
    case 0: PasswordFile(bytes); break;
    case 1: DefaultUsersFile(bytes); break;
    case 2: PcSettings(*h, bytes); break;
    case 3: WindowLayoutFile(*h, bytes); break;
    case 4: StackSettings(*h, bytes); break;
    case 5: AerosolSettings(*h, bytes); break;
    case 6: TimeTexts(bytes); break;
    case 7: EmailSettings(*h, bytes); break;
    }
    return 0;
}
