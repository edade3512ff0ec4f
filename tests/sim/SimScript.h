#pragma once
// The zolt-sim script: a small line format that sets up a SimServer (lines, devices,
// scripted answers, faults). One command a line; "#" starts a comment; tokens are separated
// by blanks, "..." keeps blanks and takes the escapes \r \n \t \" \\ \xHH.
//
//   udp <line> <127.x.y.z> <port>               a UDP endpoint; port 0 = a free one
//   pty <line> COM<n> <folder> [echo on|off]     a pseudo-terminal behind <folder>/COM<n>
//   echo <line> on|off                           the line repeats requests before answers
//   device <line> <address> <model> [key=value ...]   a device (models: zolt-sim --models)
//   answer <line> <address> <code> <item ...>    a framed answer body, next in the code's turn
//   raw <line> <address> <code> <item ...>       raw answer bytes, next in the code's turn
//   silent <line> <address> <code>               a turn of the code without an answer
//   unframed <line> <address> <prefix> <length|cr>  a scripted device takes unframed
//                                                requests that begin with <prefix>: that many
//                                                bytes, or up to CR (and an LF right after it)
//   fault <line> <address|*> <code|*> <kind> [args] [once]
//       kinds: silence | late <ms> | split <gap-ms> [<offset> ...] | short [<bytes>] |
//              badsum | garbage [replace|before|after] <item ...> |
//              wrongsender [<127.x.y.z> [<port>]] | wrongsource [<address>]
//   nofaults <line>                              clears every fault of the line
//   panelchannel <line> <address> <channel> <item ...>  the 25-byte configuration a hur16
//                                                panel holds for channel 1..16 (channel first)
//   panelrecord <line> <address> <yyyy-mm-dd> <hh:mm> <minutes> <item ...>  a record the
//                                                hur16 panel keeps: up to 16 two-byte values
//   modulerecord <line> <address> <yyyy-mm-dd> <hh:mm:ss> <units> [<channel>=<value> ...]
//                                                a record the vask module keeps (measuring
//                                                time in 3 s units, channel values 1..16); a
//                                                date no calendar has (2026-02-30, 2026-13-01)
//                                                is kept as a garbled module clock stores it
//   set <line> <address> <key>=<value> ...       changes what a device reports from now on
//                                                (keys per model: "set <line> <address> ?"
//                                                lists them in the error)
//   turn <line> <address> <code> <n> <script line>   runs the script line when the device
//                                                takes its n-th request of <code> (from 1),
//                                                before it answers: per-turn readings, flags,
//                                                records ("turn net 5 D 3 set net 5 doserate=150")
//   requestlog <file>                            appends every request to the file as it
//                                                arrives (see SimRequestLog.h)
//
// Byte items: "text" (code page 1250), a decimal byte 0..255, 0xHH, f16:<value> (the
// devices' two-byte decimal number), w16:<n> and w32:<n> (big-endian), f32le:<x> (IEEE
// single, little-endian). A code or prefix is one token, plain or quoted.
//
// Example:
//   udp net 127.0.0.2 0
//   device net 5 generic devicecode="GM v 1.7"
//   device net 6 scripted
//   answer net 6 D "D" f16:4500
//   device net 7 trv3d
//   turn net 7 D 3 set net 7 doserate=1500
//   fault net 6 D late 3000 once
//   pty bus COM3 /tmp/station echo on
//   device bus 1 generic
#include "sim/SimServer.h"

#include <QStringList>
#include <optional>

namespace sim {

class SimScript {
public:
    explicit SimScript(SimServer& server) : server_(server) {}

    // Runs a whole script; on the first bad line stops and says "line N: why" in *error.
    bool run(const QString& text, QString* error);
    bool runLine(const QString& line, QString* error);

    // Tokens of one line split at blanks outside quotes; quotes stay in the tokens, so that
    // "5" (text) and 5 (a byte) can be told apart.
    static std::optional<QStringList> tokenize(const QString& line, QString* error);
    // The bytes of one token: a quoted text with its escapes, or a plain word as it is.
    static std::optional<QByteArray> tokenBytes(const QString& token, QString* error);
    static std::optional<QByteArray> byteItems(const QStringList& items, QString* error);

private:
    bool addUdp(const QStringList& t, QString* error);
    bool addPty(const QStringList& t, QString* error);
    bool addDevice(const QStringList& t, QString* error);
    bool addScripted(const QStringList& t, QString* error);
    bool addUnframed(const QStringList& t, QString* error);
    bool addFault(const QStringList& t, QString* error);
    bool addPanelChannel(const QStringList& t, QString* error);
    bool addPanelRecord(const QStringList& t, QString* error);
    bool addModuleRecord(const QStringList& t, QString* error);
    bool setFields(const QStringList& t, QString* error);
    bool addTurn(const QStringList& t, QString* error);
    SimLine* lineNamed(const QString& name, QString* error) const;
    SimDevice* deviceAt(const QStringList& t, QString* error) const;

    SimServer& server_;
};

}  // namespace sim
