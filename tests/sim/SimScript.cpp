/*
 * Reads a simulator script and applies each command to a SimServer, adding lines, devices,
 * scripted answers, unframed dialects, panel and module records, settings, faults, deferred turns
 * and the request log. run splits the text at newlines and stops at the first failing line,
 * prefixing its number to the reason. runLine tokenizes the line and dispatches on the first
 * token. Tokens become bytes through tokenBytes (quoted text in code page 1250 with escapes,
 * otherwise Latin-1) and byteItems (bytes, typed numbers, texts). The script keeps no state but
 * the server it was given, so a fresh SimScript can run a turn's line later against the same
 * server.
 */
#include "sim/SimScript.h"

#include "sim/DataCollectionModuleSim.h"
#include "sim/PanelSim.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <cmath>

namespace sim {

namespace {

// Returns false so that callers can write return Fail(...); a null error just drops the reason.
bool Fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// A 0x or 0X prefix reads the rest as hexadecimal, otherwise decimal; both bounds are inclusive.
// For example "0x1F" in 0..255 gives 31, while "256", "-1" or "" give nullopt.
std::optional<long long> WholeNumber(const QString& text, long long low, long long high) {
    bool ok = false;
    const long long value = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                        : text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// Qt takes a date with an invalid time as that day's midnight: both are checked.
QDateTime DateAndTime(const QString& date, const QString& time, const QString& timeFormat) {
    const QDate d = QDate::fromString(date, Qt::ISODate);
    const QTime t = QTime::fromString(time, timeFormat);
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

// A lone quote character has size 1, so it is not a quoted token.
bool IsQuoted(const QString& token) {
    return token.size() >= 2 && token.startsWith('"') && token.endsWith('"');
}

}  // namespace

// A quote does not end a token, it only suspends splitting: a"b c"d e gives the tokens a"b c"d and
// e, with the quotes kept. Inside quotes a backslash protects the next character, so \" does not
// close them. A '#' ends the line only where no token has started, so ab#c stays one token.
std::optional<QStringList> SimScript::tokenize(const QString& line, QString* error) {
    QStringList tokens;
    QString current;
    bool inQuotes = false;
    bool escaped = false;
    bool inToken = false;
    for (const QChar c : line) {
        if (inQuotes) {
            current.append(c);
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inQuotes = false;
            continue;
        }
        if (c == '#' && !inToken) break;
        if (c.isSpace()) {
            if (inToken) tokens.append(current);
            current.clear();
            inToken = false;
            continue;
        }
        inToken = true;
        current.append(c);
        if (c == '"') inQuotes = true;
    }
    // A line ending inside quotes fails as a whole; no partial token list is returned.
    if (inQuotes) {
        Fail(error, QStringLiteral("unclosed quote"));
        return std::nullopt;
    }
    if (inToken) tokens.append(current);
    return tokens;
}

std::optional<QByteArray> SimScript::tokenBytes(const QString& token, QString* error) {
    if (!IsQuoted(token)) return token.toLatin1();
    QStringEncoder encoder("windows-1250");
    QByteArray bytes;
    const QString inner = token.mid(1, token.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c != '\\') {
            // Each character is encoded alone and must give exactly one byte, so a character that
            // code page 1250 cannot hold fails the whole token.
            const QByteArray encoded = encoder.encode(QString(c));
            if (encoder.hasError() || encoded.size() != 1) {
                Fail(error, QStringLiteral("\"%1\" has no byte in code page 1250").arg(c));
                return std::nullopt;
            }
            bytes += encoded;
            continue;
        }
        if (++i >= inner.size()) break;
        switch (inner[i].unicode()) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'x': {
            bool ok = false;
            // The size check is needed because toInt accepts a single digit: "\x4" at the end of a
            // token would otherwise be read as 4.
            const int value = inner.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || inner.mid(i + 1, 2).size() != 2) {
                Fail(error, QStringLiteral("\\x needs two hexadecimal digits in %1").arg(token));
                return std::nullopt;
            }
            bytes += static_cast<char>(value);
            i += 2;
            break;
        }
        default: bytes += inner[i].toLatin1(); break;
        }
    }
    return bytes;
}

// Builds bytes from items in order. Quoted texts go through tokenBytes; f16:, w16:, w32: and
// f32le: items are typed numbers; any item without a colon must be one byte. Any other prefix
// before a colon fails the whole list.
std::optional<QByteArray> SimScript::byteItems(const QStringList& items, QString* error) {
    QByteArray bytes;
    for (const QString& item : items) {
        if (IsQuoted(item)) {
            const auto text = tokenBytes(item, error);
            if (!text) return std::nullopt;
            bytes += *text;
            continue;
        }
        // Without a colon, mid(0) gives the whole item and the kind is empty, so only the last
        // branch applies.
        const qsizetype colon = item.indexOf(':');
        const QString kind = colon < 0 ? QString() : item.left(colon);
        const QString value = item.mid(colon + 1);
        if (kind == "f16") {
            // f16 takes only non-negative whole numbers; EncodeDecimalFloat16 may still refuse
            // one, which gets the same message.
            const auto number = WholeNumber(value, 0, std::numeric_limits<long long>::max());
            const auto encoded = number ? EncodeDecimalFloat16(*number) : std::nullopt;
            if (!encoded) {
                Fail(error, QStringLiteral("%1: not a whole number the two-byte decimal holds").arg(item));
                return std::nullopt;
            }
            bytes += *encoded;
        } else if (kind == "w16" || kind == "w32") {
            // Each value is bounded to the width of its type before the cast, so the cast cannot
            // cut off high bits.
            const auto number = WholeNumber(value, 0, kind == "w16" ? 0xFFFF : 0xFFFFFFFFLL);
            if (!number) {
                Fail(error, QStringLiteral("%1: number out of range").arg(item));
                return std::nullopt;
            }
            bytes += kind == "w16" ? BigEndian16(static_cast<std::uint16_t>(*number))
                                   : BigEndian32(static_cast<std::uint32_t>(*number));
        } else if (kind == "f32le") {
            bool ok = false;
            // toFloat accepts fractions and exponents such as 1.5e3; only an unreadable value
            // fails.
            const float number = value.toFloat(&ok);
            if (!ok) {
                Fail(error, QStringLiteral("%1: not a number").arg(item));
                return std::nullopt;
            }
            bytes += LittleEndianFloat(number);
        } else if (colon < 0) {
            const auto number = WholeNumber(item, 0, 255);
            if (!number) {
                Fail(error, QStringLiteral("%1: not a byte (0..255, 0xHH) nor a quoted text").arg(item));
                return std::nullopt;
            }
            bytes += static_cast<char>(*number);
        } else {
            Fail(error, QStringLiteral("%1: unknown byte item").arg(item));
            return std::nullopt;
        }
    }
    return bytes;
}

// Lines are counted from 1. Only '\n' splits the text; a '\r' left by CRLF line ends is white
// space to tokenize.
bool SimScript::run(const QString& text, QString* error) {
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString why;
        if (!runLine(lines[i], &why)) return Fail(error, QStringLiteral("line %1: %2").arg(i + 1).arg(why));
    }
    return true;
}

// An empty or comment-only line succeeds and changes nothing.
bool SimScript::runLine(const QString& line, QString* error) {
    const auto tokens = tokenize(line, error);
    if (!tokens) return false;
    if (tokens->isEmpty()) return true;
    const QString& command = tokens->front();
    if (command == "udp") return addUdp(*tokens, error);
    if (command == "pty") return addPty(*tokens, error);
    if (command == "device") return addDevice(*tokens, error);
    if (command == "answer" || command == "raw" || command == "silent") return addScripted(*tokens, error);
    if (command == "unframed") return addUnframed(*tokens, error);
    if (command == "fault") return addFault(*tokens, error);
    if (command == "panelchannel") return addPanelChannel(*tokens, error);
    if (command == "panelrecord") return addPanelRecord(*tokens, error);
    if (command == "modulerecord") return addModuleRecord(*tokens, error);
    if (command == "set") return setFields(*tokens, error);
    if (command == "turn") return addTurn(*tokens, error);
    if (command == "requestlog") {
        // Only a two-token line is tried. If tokenBytes fails, it has already written the reason,
        // so plain false is returned; any other shape gets the usage text.
        const auto path = tokens->size() == 2 ? tokenBytes(tokens->at(1), error) : std::nullopt;
        if (!path) return tokens->size() == 2 ? false : Fail(error, "requestlog <file>");
        // A refused log file reports the server's own reason.
        return server_.logRequestsTo(QString::fromLocal8Bit(*path)) || Fail(error, server_.lastError());
    }
    if (command == "nofaults") {
        // The same pattern: lineNamed has already set the error when the name is unknown, and any
        // other shape gets the usage text.
        SimLine* line = tokens->size() == 2 ? lineNamed(tokens->at(1), error) : nullptr;
        if (!line) return tokens->size() == 2 ? false : Fail(error, "nofaults <line>");
        line->clearFaults();
        return true;
    }
    if (command == "echo") {
        SimLine* line = tokens->size() == 3 ? lineNamed(tokens->at(1), error) : nullptr;
        if (!line) return tokens->size() == 3 ? false : Fail(error, "echo <line> on|off");
        // Any word other than "on" turns the echo off.
        line->setEcho(tokens->at(2) == "on");
        return true;
    }
    return Fail(error, QStringLiteral("unknown command \"%1\"").arg(command));
}

SimLine* SimScript::lineNamed(const QString& name, QString* error) const {
    SimLine* line = server_.line(name);
    if (!line) Fail(error, QStringLiteral("no line named \"%1\"").arg(name));
    return line;
}

// Takes the line name from t[1] and the address from t[2]; callers check the token count first. An
// unreadable address and an empty address report the same message.
SimDevice* SimScript::deviceAt(const QStringList& t, QString* error) const {
    SimLine* line = lineNamed(t.at(1), error);
    if (!line) return nullptr;
    const auto address = WholeNumber(t.at(2), 0, 255);
    SimDevice* device = address ? line->device(static_cast<int>(*address)) : nullptr;
    if (!device) Fail(error, QStringLiteral("no device at %1 on line %2").arg(t.at(2), t.at(1)));
    return device;
}

bool SimScript::addUdp(const QStringList& t, QString* error) {
    // The port range check admits 0.
    if (t.size() != 4) return Fail(error, "udp <line> <127.x.y.z> <port>");
    const auto port = WholeNumber(t[3], 0, 65535);
    if (!port) return Fail(error, QStringLiteral("bad port %1").arg(t[3]));
    if (!server_.addUdpLine(t[2], static_cast<quint16>(*port), t[1])) return Fail(error, server_.lastError());
    return true;
}

bool SimScript::addPty(const QStringList& t, QString* error) {
    // The accepted shapes are 4 tokens, or 6 with "echo" as the fifth, and the port name must
    // start with COM. For example, pty a COM3 "/tmp/st" echo on gives COM number 3 with the echo
    // on.
    const bool shapeOk = (t.size() == 4 || (t.size() == 6 && t[4] == "echo")) && t[2].startsWith("COM");
    if (!shapeOk) return Fail(error, "pty <line> COM<n> <folder> [echo on|off]");
    const auto number = WholeNumber(t[2].mid(3), 1, 255);
    if (!number) return Fail(error, QStringLiteral("bad port name %1").arg(t[2]));
    const auto folder = tokenBytes(t[3], error);
    if (!folder) return false;
    // Any echo word other than "on" leaves the echo off.
    const bool echo = t.size() == 6 && t[5] == "on";
    if (!server_.addPtyLine(QString::fromLocal8Bit(*folder), static_cast<int>(*number), echo, t[1]))
        return Fail(error, server_.lastError());
    return true;
}

// Settings start at the fifth token and need a non-empty key before '='. Each value goes through
// tokenBytes and is then decoded from code page 1250 back to text.
bool SimScript::addDevice(const QStringList& t, QString* error) {
    if (t.size() < 4) return Fail(error, "device <line> <address> <model> [key=value ...]");
    SimLine* line = lineNamed(t[1], error);
    if (!line) return false;
    const auto address = WholeNumber(t[2], 0, 255);
    if (!address) return Fail(error, QStringLiteral("bad bus address %1").arg(t[2]));
    SimParams params;
    for (qsizetype i = 4; i < t.size(); ++i) {
        const qsizetype eq = t[i].indexOf('=');
        if (eq <= 0) return Fail(error, QStringLiteral("setting %1 is not key=value").arg(t[i]));
        const auto value = tokenBytes(t[i].mid(eq + 1), error);
        if (!value) return false;
        params.insert(t[i].left(eq), QStringDecoder("windows-1250").decode(*value));
    }
    // For an unknown model, addDevice itself writes the reason into error.
    return line->addDevice(t[3], static_cast<int>(*address), params, error) != nullptr;
}

bool SimScript::addScripted(const QStringList& t, QString* error) {
    if (t.size() < 4) return Fail(error, QStringLiteral("%1 <line> <address> <code> ...").arg(t[0]));
    SimDevice* device = deviceAt(t, error);
    if (!device) return false;
    const auto code = tokenBytes(t[3], error);
    if (!code) return false;
    // silent ignores any tokens after the code.
    if (t[0] == "silent") {
        device->appendScript(*code, SimAnswer::silent());
        return true;
    }
    const auto bytes = byteItems(t.mid(4), error);
    if (!bytes) return false;
    // raw bytes go out exactly as given; a body is framed by the line.
    device->appendScript(*code, t[0] == "raw" ? SimAnswer::raw(*bytes) : SimAnswer::body(*bytes));
    return true;
}

bool SimScript::addUnframed(const QStringList& t, QString* error) {
    // The word cr stands for length 0; a number gives a fixed length of 1..1024 bytes. For
    // example, unframed a 5 "N\x05" 2.
    if (t.size() != 5) return Fail(error, "unframed <line> <address> <prefix> <length|cr>");
    auto* device = dynamic_cast<ScriptedDevice*>(deviceAt(t, error));
    // This message also replaces deviceAt's reason when no device is found, not only when the
    // device found is of another kind.
    if (!device) return Fail(error, QStringLiteral("unframed requests need a scripted device at %1").arg(t[2]));
    const auto prefix = tokenBytes(t[3], error);
    if (!prefix) return false;
    const auto length = t[4] == "cr" ? std::optional<long long>(0) : WholeNumber(t[4], 1, 1024);
    if (!length || prefix->isEmpty()) return Fail(error, "unframed needs a prefix and a length 1..1024 or cr");
    device->expectUnframed(*prefix, static_cast<int>(*length));
    return true;
}

bool SimScript::addPanelChannel(const QStringList& t, QString* error) {
    if (t.size() < 5) return Fail(error, "panelchannel <line> <address> <channel> <item ...>");
    // As with unframed, a missing device and a device of another kind report the same message.
    auto* panel = dynamic_cast<Hur16Panel*>(deviceAt(t, error));
    if (!panel) return Fail(error, QStringLiteral("panelchannel needs a hur16 panel at %1").arg(t[2]));
    const auto channel = WholeNumber(t[3], 1, 16);
    if (!channel) return Fail(error, QStringLiteral("bad channel %1 (1..16)").arg(t[3]));
    const auto bytes = byteItems(t.mid(4), error);
    if (!bytes) return false;
    // A channel takes exactly 25 bytes. Channels 1..16 are stored at indexes 0..15.
    if (bytes->size() != 25) return Fail(error, QStringLiteral("a channel holds 25 bytes, not %1").arg(bytes->size()));
    panel->channelConfig[static_cast<size_t>(*channel - 1)] = *bytes;
    return true;
}

bool SimScript::addPanelRecord(const QStringList& t, QString* error) {
    if (t.size() < 6) return Fail(error, "panelrecord <line> <address> <yyyy-mm-dd> <hh:mm> <minutes> <item ...>");
    auto* panel = dynamic_cast<Hur16Panel*>(deviceAt(t, error));
    if (!panel) return Fail(error, QStringLiteral("panelrecord needs a hur16 panel at %1").arg(t[2]));
    Hur16Panel::Record record;
    record.time = DateAndTime(t[3], t[4], QStringLiteral("hh:mm"));
    if (!record.time.isValid()) return Fail(error, QStringLiteral("bad time %1 %2").arg(t[3], t[4]));
    const auto minutes = WholeNumber(t[5], 0, 255);
    if (!minutes) return Fail(error, QStringLiteral("bad minutes %1 (0..255)").arg(t[5]));
    record.minutes = static_cast<quint8>(*minutes);
    const auto bytes = byteItems(t.mid(6), error);
    if (!bytes) return false;
    // The bytes must come in an even count of at most 32. Each pair is read high byte first, so
    // items 0x01 0x02 give 0x0102 in words[0].
    if (bytes->size() > 32 || bytes->size() % 2 != 0)
        return Fail(error, QStringLiteral("a record holds up to 16 two-byte values, not %1 bytes").arg(bytes->size()));
    for (qsizetype i = 0; i + 1 < bytes->size(); i += 2)
        record.words[static_cast<size_t>(i / 2)] =
            static_cast<quint16>(quint8(bytes->at(i)) << 8 | quint8(bytes->at(i + 1)));
    panel->records.append(record);
    return true;
}

bool SimScript::addModuleRecord(const QStringList& t, QString* error) {
    if (t.size() < 6)
        return Fail(error, "modulerecord <line> <address> <yyyy-mm-dd> <hh:mm:ss> <units> [<channel>=<value> ...]");
    auto* module = dynamic_cast<DataCollectionModule*>(deviceAt(t, error));
    if (!module) return Fail(error, QStringLiteral("modulerecord needs a vask module at %1").arg(t[2]));
    DataCollectionModule::Record record;
    // When Qt rejects a date that is still shaped yyyy-mm-dd, for example 2023-02-30, the time
    // becomes 1 January of that year at the given clock time. The day and month are kept as (30,
    // 2) in impossibleDate, day first.
    record.time = DateAndTime(t[3], t[4], QStringLiteral("hh:mm:ss"));
    // A date no calendar has is kept as the module would store it.
    static const QRegularExpression anyDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch date = anyDate.match(t[3]);
    if (!record.time.isValid() && date.hasMatch()) {
        record.time = DateAndTime(date.captured(1) + QStringLiteral("-01-01"), t[4], QStringLiteral("hh:mm:ss"));
        record.impossibleDate = std::make_pair(date.captured(3).toInt(), date.captured(2).toInt());
    }
    // This still fails when the clock time is bad or the date is not shaped yyyy-mm-dd at all.
    if (!record.time.isValid()) return Fail(error, QStringLiteral("bad time %1 %2").arg(t[3], t[4]));
    const auto units = WholeNumber(t[5], 0, 0xFFFF);
    if (!units) return Fail(error, QStringLiteral("bad units %1 (0..65535)").arg(t[5]));
    record.units = static_cast<quint16>(*units);
    for (const QString& item : t.mid(6)) {
        // Splitting at every '=' makes an item with a second '=' fail, since it then has three
        // parts.
        const QStringList parts = item.split('=');
        const auto channel = parts.size() == 2 ? WholeNumber(parts[0], 1, 16) : std::nullopt;
        bool ok = false;
        const float value = parts.value(1).toFloat(&ok);
        if (!channel || !ok) return Fail(error, QStringLiteral("%1 is not <channel 1..16>=<value>").arg(item));
        record.values[static_cast<size_t>(*channel)] = value;
    }
    module->records.append(record);
    return true;
}

bool SimScript::setFields(const QStringList& t, QString* error) {
    if (t.size() < 4) return Fail(error, "set <line> <address> <key>=<value> ...");
    SimDevice* device = deviceAt(t, error);
    if (!device) return false;
    for (const QString& item : t.mid(3)) {
        const qsizetype eq = item.indexOf('=');
        // An item without '=' is passed as a key with an empty value. Values go through tokenBytes
        // and are then read as Latin-1.
        const auto value = eq > 0 ? tokenBytes(item.mid(eq + 1), error) : std::nullopt;
        if (eq > 0 && !value) return false;
        const QString key = eq > 0 ? item.left(eq) : item;
        // Items apply in order, and the first failure stops the loop; settings already set stay
        // set.
        if (!device->settings().set(key, QString::fromLatin1(value.value_or(QByteArray())), error)) return false;
    }
    return true;
}

bool SimScript::addTurn(const QStringList& t, QString* error) {
    if (t.size() < 6) return Fail(error, "turn <line> <address> <code> <n> <script line>");
    SimDevice* device = deviceAt(t, error);
    if (!device) return false;
    const auto code = tokenBytes(t[3], error);
    if (!code) return false;
    const auto turn = WholeNumber(t[4], 1, std::numeric_limits<int>::max());
    if (!turn) return Fail(error, QStringLiteral("bad turn %1 (from 1)").arg(t[4]));
    // Only these commands can be deferred. The joined line tokenizes back to the same tokens,
    // because quoted tokens kept their quotes and inner spaces.
    static const QStringList runnable{"set", "modulerecord", "panelrecord", "answer", "raw", "silent",
                                      "fault", "nofaults", "turn"};
    if (!runnable.contains(t[5]))
        return Fail(error, QStringLiteral("a turn runs one of: %1").arg(runnable.join(' ')));
    // The line runs later, inside the device's turn; a line that fails then is reported on
    // the standard error, since no script is being read any more.
    const QString line = t.mid(5).join(' ');
    // The callback holds the server pointer and the text, not this SimScript, and builds a new
    // SimScript each time it runs.
    SimServer* server = &server_;
    device->atTurn(*code, static_cast<int>(*turn), [server, line] {
        QString why;
        if (!SimScript(*server).runLine(line, &why))
            qWarning("zolt-sim: turn \"%s\": %s", qPrintable(line), qPrintable(why));
    });
    return true;
}

bool SimScript::addFault(const QStringList& given, QString* error) {
    QStringList t = given;
    // The trailing word once is taken only when more than five tokens remain. For example, fault a
    // 1 "R" once has five tokens, so once is read as the kind and the line fails.
    const bool once = t.size() > 5 && t.back() == "once";
    if (once) t.removeLast();
    if (t.size() < 5) return Fail(error, "fault <line> <address|*> <code|*> <kind> [args] [once]");
    SimLine* line = lineNamed(t[1], error);
    if (!line) return false;
    // An address of * becomes -1 (every device on the line), and a code of * becomes an empty code
    // (every code).
    const auto address = t[2] == "*" ? std::optional<long long>(-1) : WholeNumber(t[2], 0, 255);
    if (!address) return Fail(error, QStringLiteral("bad bus address %1").arg(t[2]));
    const auto code = t[3] == "*" ? std::optional<QByteArray>(QByteArray()) : tokenBytes(t[3], error);
    if (!code) return false;

    const QString kind = t[4];
    const QStringList args = t.mid(5);
    // A missing argument gives the fallback, which is not checked against the range; a present
    // argument must lie within low..high.
    auto number = [&](int index, long long low, long long high, long long fallback) -> std::optional<long long> {
        if (index >= args.size()) return fallback;
        return WholeNumber(args[index], low, high);
    };
    std::optional<SimFault> fault;
    if (kind == "silence" && args.isEmpty()) {
        fault = SimFault::silence();
    } else if (kind == "late" && args.size() == 1) {
        if (auto ms = number(0, 0, 3'600'000, 0)) fault = SimFault::late(static_cast<int>(*ms));
    } else if (kind == "split" && !args.isEmpty()) {
        QList<int> at;
        bool ok = true;
        for (int i = 1; i < args.size(); ++i) {
            const auto offset = number(i, 1, 1024, 0);
            ok = ok && offset.has_value();
            if (offset) at.append(static_cast<int>(*offset));
        }
        if (auto gap = number(0, 0, 3'600'000, 0); gap && ok) fault = SimFault::split(static_cast<int>(*gap), at);
    } else if (kind == "short" && args.size() <= 1) {
        // With no argument, short cuts one byte off.
        if (auto n = number(0, 1, 1024, 1)) fault = SimFault::shortBy(static_cast<int>(*n));
    } else if (kind == "badsum" && args.isEmpty()) {
        fault = SimFault::badChecksum();
    } else if (kind == "garbage") {
        // An optional first word chooses the placement, defaulting to replace. With no items left,
        // the garbage bytes are those of a default-constructed SimFault.
        QStringList items = args;
        SimFault::Placement where = SimFault::Placement::Replace;
        if (!items.isEmpty() && (items[0] == "replace" || items[0] == "before" || items[0] == "after")) {
            where = items[0] == "before" ? SimFault::Placement::Before
                    : items[0] == "after" ? SimFault::Placement::After
                                          : SimFault::Placement::Replace;
            items.removeFirst();
        }
        SimFault f = SimFault::garbageBytes({}, where);
        if (!items.isEmpty()) {
            const auto bytes = byteItems(items, error);
            if (!bytes) return false;
            f.garbage = *bytes;
        } else {
            f.garbage = SimFault().garbage;
        }
        fault = f;
    } else if (kind == "wrongsender" && args.size() <= 2) {
        // Both arguments are optional. A missing address is an empty string, and a missing port is
        // 0.
        const auto port = number(1, 0, 65535, 0);
        if (port) fault = SimFault::wrongSender(args.value(0), static_cast<quint16>(*port));
    } else if (kind == "wrongsource" && args.size() <= 1) {
        // With no argument the source is -1; a given source must be 0..255.
        if (auto source = number(0, 0, 255, -1)) fault = SimFault::wrongSource(static_cast<int>(*source));
    }
    if (!fault) return Fail(error, QStringLiteral("bad fault \"%1\"").arg(t.mid(4).join(' ')));
    // Only an explicit sender address is checked, and it must be a loopback address.
    if (fault->kind == SimFault::Kind::WrongSender && !fault->senderAddress.isEmpty() &&
        !SimUdpLine::isLoopback(QHostAddress(fault->senderAddress)))
        return Fail(error, QStringLiteral("%1 is not a loopback address").arg(fault->senderAddress));
    // once is set after the fault is built, so it overrides whatever the factory set.
    fault->once = once;
    line->addFault(static_cast<int>(*address), *code, *fault);
    return true;
}

}  // namespace sim
