/*
 * WriteParametersIntoProbes saves the grid, asks the device codes, then walks the slots with the
 * station's current-probe counter as its loop variable. Each slot is sorted by KindOf, RouteKindOf
 * and, for TRV4T, TrvFirmwaresOf. A Prepare function turns the record's values into bytes and
 * words or a refusal text. A Write function then places those values into the station's shared
 * request fields (FrameValues, the reply structs) before each SlotWriter::Send, because the
 * transaction reads its parameters from there. Per-slot failures and transaction counts gather in
 * a Report that decides the final text and icon.
 */
#include "setup/ProbeParameterWrite.h"
#include "comm/ConnectionText.h"
#include "comm/DataModuleCommands.h"
#include "comm/DecimalFloat16.h"
#include "comm/DeviceCodeQuery.h"
#include "comm/GmProbeCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/Wait.h"
#include "common/Numbers.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeWriteStatus.h"
#include "setup/SetupCommands.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QStringList>
#include <cmath>

namespace probewrite {

namespace {

// 12-bit mantissa and 4-bit exponent of the two module limit bytes; LargestWord is the 16-bit word
// limit.
constexpr int MantissaLimit = 4095;
constexpr int LargestExponent = 15;
constexpr qint32 LargestWord = 65535;
// How long the status display stays open after a probe's writes.
constexpr double StatusWindowSeconds = 0.5;

// The numeric value of characters from..from+count-1 (counted from 1) of a text.
double FieldValue(const QString& text, int from, int count) {
    // FieldValue(text, 8, 2) reads characters 8 and 9, string indexes 7 and 8.
    return numbers::LeadingNumber(QStringView(text).mid(from - 1, count));
}

// 70000 and NaN give nullopt; 1234.2 gives 1234.
std::optional<qint32> Word(double value) {
    const double w = numbers::RoundHalfEven(value);
    if (!std::isfinite(w) || w < 0 || w > LargestWord) return std::nullopt;
    return qint32(w);
}

// The route of a slot: its own link and port, never what an earlier slot left.
struct Route {
    QString link;
    int port = 0;
};
enum class RouteKind {
    Own,         // a link and port of this station's own
    PassedOver,  // no device of ours behind it: a simulated probe, a row served by another
                 // station, a link or port that names none
    Unusable,    // a device row without ":" and a port: its device cannot be reached
};
// Simulated and file links are tested before the ":" test, so a link of either kind without ":" is
// passed over rather than unusable. route is written only for Own.
RouteKind RouteKindOf(const ProbeRecord& probe, Route& route) {
    const comm::LinkKind kind = comm::LinkKindOf(probe.Connection);
    if (kind == comm::LinkKind::SimulatedLink || kind == comm::LinkKind::FileLink)
        return RouteKind::PassedOver;
    if (!probe.Connection.contains(u':')) return RouteKind::Unusable;
    const comm::ConnectionParts parts = comm::SplitConnectionText(probe.Connection);
    if (parts.link.isEmpty() || parts.port < 1) return RouteKind::PassedOver;
    route = Route{parts.link, parts.port};
    return RouteKind::Own;
}

// One slot's run: its transactions and whether every one of them was answered.
class SlotWriter {
public:
    SlotWriter(Station& station, int slot, const Route& route)
        : station_(station), slot_(slot), route_(route) {}

    // One transaction; true when it was sent and answered (a code the device never answers
    // counts when it was sent).
    bool Send(const QByteArray& code, const QString& statusText, QByteArray parameter = {}) {
        // The route is set on the shared transaction state before each call.
        TransactionState& t = station_.comm;
        ProbeRecord& probe = station_.probes[slot_];
        t.RequestLink = route_.link;
        t.RequestPort = route_.port;
        // Cleared so that an "ERR" left by an earlier transaction is not counted against this one.
        t.ReceiveResult.clear();
        QByteArray command = code;
        QByteArray answer = parameter;
        QString folder = probe.Configuration;
        const TransactionEnd end = ProbeTransaction(station_, command, answer, probe.Address,
                                                    statusText, route_.port, route_.link, folder);
        // Counted whether or not it succeeded; the run uses the total to tell an empty run from a
        // real one.
        ++transactions_;
        const bool ok = end == TransactionEnd::Completed && !answer.startsWith("ERR") &&
                        !t.ReceiveResult.contains("ERR");
        // Failure is sticky: one failed send marks the whole slot failed.
        if (!ok) failed_ = true;
        return ok;
    }
    void MarkFailed() { failed_ = true; }
    bool Failed() const { return failed_; }
    int Transactions() const { return transactions_; }

private:
    Station& station_;
    int slot_;
    Route route_;
    bool failed_ = false;
    int transactions_ = 0;
};

QString ChannelText(int channel) { return QString::number(channel); }

// Four requests in order: channel setup, limit, module state read, active word. FrameValues is
// refilled before each send because each request takes its bytes from there.
void WriteModule(Station& station, SlotWriter& w, const ModuleChannel& m, bool active) {
    auto& fv = station.comm.FrameValues;
    fv[1] = m.channel;
    fv[2] = m.typeCode;
    fv[3] = m.interfaceAddress;
    fv[4] = m.interfaceChannel;
    w.Send("X_VASK", QStringLiteral("Nastavení kanálu č.:") + ChannelText(m.channel));
    fv[1] = m.channel;
    fv[2] = quint8(m.limit[0]);
    fv[3] = quint8(m.limit[1]);
    w.Send("L_VASK", QStringLiteral("Nastavení limitu v VASK, kanál č.:") + ChannelText(m.channel));
    auto& vask = station.comm.Replies<DataModuleReplies>();
    // Puts a marker into ModuleState3 before the read, so a reply that never updated it is
    // recognised as unread.
    vask.ModuleState3 = DataModuleReplies::Unread('2');
    const bool stateRead = w.Send("S_VASK", QStringLiteral("Stav modulu VASK.")) &&
                           vask.ModuleState3 != DataModuleReplies::Unread('2');
    // Without the module's own flags the word would switch its other channels off.
    if (!stateRead) {
        w.MarkFailed();
        return;
    }
    // Only this channel's flag is replaced; the other 15 keep what the module reported. Flag k
    // sets bit k: with only channel 3 active the word is 0x0004, sent as 0x00 then 0x04.
    QByteArray flags = vask.ModuleState1;
    flags[m.channel - 1] = active ? '1' : '0';
    quint16 word = 0;
    for (int k = 0; k < 16; ++k)
        if (flags[k] == '1') word |= quint16(1u << k);
    fv[1] = word >> 8;
    fv[2] = word & 0xFF;
    w.Send("A_VASK", QStringLiteral("Aktivní/Pasivní kanál v VASK, kanál č.:") + ChannelText(m.channel));
}

// Two W_TRV3D writes: byte 6 plus the limit bytes, then byte 5 plus the offset high and low bytes
// (300 gives 0x01, 0x2C). Status row 0 is marked good only when both were answered.
void WriteTrv3d(Station& station, SlotWriter& w, const GmValues& v, ProbeWriteStatus& status) {
    status.Open();
    const bool limit = w.Send("W_TRV3D", QStringLiteral("Zápis Limitu sondy TRV3D"),
                              QByteArray(1, char(6)) + v.trv3dLimit);
    QByteArray offset(1, char(5));
    offset += char(v.trv3dOffset >> 8);
    offset += char(v.trv3dOffset & 0xFF);
    const bool off = w.Send("W_TRV3D", QStringLiteral("Zápis OFFSET-u sondy TRV3D"), offset);
    status.SetMark(0, limit && off);
    WaitSeconds(station, StatusWindowSeconds);
    status.Close();
}

// Each limit goes into its GmReplies field before its LRLw write, which carries the limit number
// as a byte. The periods use LRTw with 0 for normal and 1 for alarm. Status rows 0 to 4 follow the
// five sends; the clock write has no row but can still fail the slot.
void WriteTrv4tV17(Station& station, SlotWriter& w, const GmValues& v, ProbeWriteStatus& status) {
    status.Open();
    GmReplies& gm = station.comm.Replies<GmReplies>();
    const char* limitTexts[] = {"Zápis LIMIT-1 sondy TRV4T", "Zápis LIMIT-2 sondy TRV4T",
                                "Zápis LIMIT-3  sondy TRV4T"};
    for (int n = 1; n <= 3; ++n) {
        (n == 1 ? gm.GmLimit1 : n == 2 ? gm.GmLimit2 : gm.GmLimit3) = v.limits[size_t(n - 1)];
        status.SetMark(n - 1, w.Send(QByteArray("LRLw") + char(n),
                                     QString::fromUtf8(limitTexts[n - 1])));
    }
    gm.GmRecordNormal = v.normalPeriod;
    status.SetMark(3, w.Send(QByteArray("LRTw") + char(0),
                             QStringLiteral("Zápis NORMÁLNÍ ZÁZNAM sondy TRV4T")));
    gm.GmRecordAlarm = v.alarmPeriod;
    status.SetMark(4, w.Send(QByteArray("LRTw") + char(1),
                             QStringLiteral("Zápis ALARMOVÝ ZÁZNAM sondy TRV4T")));
    w.Send("TW", QStringLiteral("Zápis reíůného času do sondy TRV4T"));
    WaitSeconds(station, StatusWindowSeconds);
    status.Close();
}

// All five values go into GmReplies, then a single LWP write carries them.
void WriteTrv4tV2(Station& station, SlotWriter& w, const GmValues& v, ProbeWriteStatus& status) {
    status.Open();
    GmReplies& gm = station.comm.Replies<GmReplies>();
    gm.GmLimit1 = v.limits[0];
    gm.GmLimit2 = v.limits[1];
    gm.GmLimit3 = v.limits[2];
    gm.GmRecordNormal = v.normalPeriod;
    gm.GmRecordAlarm = v.alarmPeriod;
    const bool written = w.Send("LWP", QStringLiteral("Zápis parametrrů do sondy TRV4T"));
    w.Send("TW", QStringLiteral("Zápis reálného času do sondy TRV4T"));
    // The clock write is never answered; the marks tell what the parameter write did.
    for (int row = 0; row < ProbeWriteStatus::RowCount; ++row) status.SetMark(row, written);
    WaitSeconds(station, StatusWindowSeconds);
    status.Close();
}

enum class Kind { None, Module, Trv3d, Trv4t };
Kind KindOf(const ProbeRecord& p) {
    // VASK is written whether active or not, because the active flag goes into the module's word;
    // TRV3D and TRV4T only when active.
    if (p.Type == u"VASK") return Kind::Module;
    if (p.Type == u"TRV3D" && p.Active) return Kind::Trv3d;
    if (p.Type == u"TRV4T" && p.Active) return Kind::Trv4t;
    return Kind::None;
}

// {3, 17} gives "3, 17".
QString SlotList(const QList<int>& slotNumbers) {
    QStringList texts;
    for (int s : slotNumbers) texts << QString::number(s);
    return texts.join(QStringLiteral(", "));
}

}  // namespace

// 12345 is divided twice to 123.45, so the exponent is 2 and the mantissa 123, giving the bytes 32
// and 123. Only when the exponent stops at 15 can the mantissa exceed 4095: 1e19 leaves 10000, so
// nullopt.
std::optional<QByteArray> ModuleLimitBytes(double limit) {
    if (!std::isfinite(limit) || limit < 0) return std::nullopt;
    int exponent = 0;
    double quotient = limit;
    if (quotient > 999) {
        while (quotient > 999 && exponent < LargestExponent) {
            quotient /= 10;
            ++exponent;
        }
    }
    const double mantissa = numbers::RoundHalfEven(quotient);
    if (mantissa > MantissaLimit) return std::nullopt;
    const int m = int(mantissa);
    QByteArray bytes;
    bytes += char(exponent * 16 + m / 256);
    bytes += char(m % 256);
    return bytes;
}

// Any other prefix, an empty one included, gives 4.
int ChannelTypeCode(const QString& configuration) {
    const QString kind = configuration.left(5);
    if (kind == u"TRV3_" || kind == u"TRV3V") return 1;
    if (kind == u"TRV3T") return 2;
    if (kind == u"DAX2_") return 3;
    return 4;
}

// A code holding neither text gives an empty list, and the run passes that slot over.
QList<Firmware> TrvFirmwaresOf(const QString& deviceCode) {
    QList<Firmware> sets;
    if (deviceCode.contains(QLatin1String("v 1.7"))) sets << Firmware::V17;
    if (deviceCode.contains(QLatin1String("v 2."))) sets << Firmware::V2;
    return sets;
}

// Configuration characters 8 and 9 hold the channel, 12 and 13 the interface address, and 16 and
// 17 the interface channel (2 gives 50, anything else 49). The first failed check returns its
// refusal.
Prepared PrepareModule(const ProbeRecord& probe) {
    Prepared out;
    ModuleChannel& m = out.module;
    const double channel = numbers::RoundHalfEven(FieldValue(probe.Configuration, 8, 2));
    // Written as a negation so that NaN is refused too.
    if (!(channel >= 1 && channel <= 16)) {
        out.refusal = QStringLiteral("kanál %1 není 1 až 16").arg(channel);
        return out;
    }
    m.channel = int(channel);
    m.typeCode = ChannelTypeCode(probe.Configuration);
    const auto interfaceAddress = numbers::ToByte(FieldValue(probe.Configuration, 12, 2));
    if (!interfaceAddress) {
        out.refusal = QStringLiteral("adresa rozhraní není 0 až 255");
        return out;
    }
    m.interfaceAddress = *interfaceAddress;
    m.interfaceChannel = FieldValue(probe.Configuration, 16, 2) == 2 ? 50 : 49;
    const auto limit = ModuleLimitBytes(probe.Alarm1);
    if (!limit) {
        out.refusal = QStringLiteral("limit %1 nelze zapsat").arg(probe.Alarm1);
        return out;
    }
    m.limit = *limit;
    return out;
}

// The limit must round into 0..1e18 before the encoder is tried. A negative or NaN background is
// refused, while one above 65535 is cut to 65535 without refusal.
Prepared PrepareTrv3d(const ProbeRecord& probe) {
    Prepared out;
    const double limit = numbers::RoundHalfEven(probe.Alarm1);
    const auto encoded = limit >= 0 && limit <= 1e18 ? comm::EncodeDecimalFloat16(qint64(limit))
                                                     : std::nullopt;
    if (!encoded) {
        out.refusal = QStringLiteral("limit %1 nelze zapsat").arg(probe.Alarm1);
        return out;
    }
    out.gm.trv3dLimit = encoded->bytes;
    const double offset = numbers::RoundHalfEven(probe.Background);
    if (!(offset >= 0)) {
        out.refusal = QStringLiteral("pozadí %1 nelze zapsat").arg(probe.Background);
        return out;
    }
    out.gm.trv3dOffset = qint32(std::min<double>(offset, LargestWord));
    return out;
}

// The first limit outside 0..65535 ends preparation with its refusal.
Prepared PrepareTrv4t(const ProbeRecord& probe, Firmware firmware) {
    Prepared out;
    const float alarms[3] = {probe.Alarm1, probe.Alarm2, probe.Alarm3};
    for (int i = 0; i < 3; ++i) {
        const auto word = Word(alarms[i]);
        if (!word) {
            out.refusal = QStringLiteral("limit %1 není 0 až 65535").arg(alarms[i]);
            return out;
        }
        out.gm.limits[size_t(i)] = *word;
    }
    if (firmware == Firmware::V17) {
        // Seconds become whole minutes, at least 1: 90 s gives 1.5, which rounds to 2, and 20 s
        // gives 1.
        auto minutes = [](int seconds) {
            return std::max(1, int(numbers::RoundHalfEven(seconds / 60.0)));
        };
        out.gm.normalPeriod = minutes(probe.NormalPeriod);
        out.gm.alarmPeriod = minutes(probe.AlarmPeriod);
        // The minutes are still stored; the refusal alone stops the write.
        if (out.gm.normalPeriod > 255 || out.gm.alarmPeriod > 255)
            out.refusal = QStringLiteral("doba záznamu nad 255 minut");
    } else {
        // Firmware 2 takes seconds, cut into 5..3600 with no refusal.
        out.gm.normalPeriod = std::clamp<int>(probe.NormalPeriod, 5, 3600);
        out.gm.alarmPeriod = std::clamp<int>(probe.AlarmPeriod, 5, 3600);
    }
    return out;
}

QString SuccessText() { return QStringLiteral("Parametry jsou zapsány do sond."); }
QString FailureText() { return QStringLiteral("Při zápisu parametrů do sond došlo k chybě."); }
QString NothingText() { return QStringLiteral("Parametry nelze do sond zapsat !"); }

Report WriteParametersIntoProbes(Station& station, ProbeWriteStatus& status) {
    Report report;
    // A failed save returns before any device is contacted.
    const QString saveError = LoadSaveProbeConfig(station, probeconfig::Save);
    if (!saveError.isEmpty()) {
        report.failed = true;
        report.text = setupcommands::FailureText(saveError);
        report.icon = Prompt::Icon::Critical;
        return report;
    }
    station.comm.monitor.ClearPanes();
    QueryDeviceCodes(station);

    // A reference, so the station's current probe follows the slot being written; after the loop
    // it holds the last slot tried plus one, or the slot at which the run stopped.
    int& slot = station.cycle.CurrentProbe;
    for (slot = 1; slot <= station.probes.ProbeSlotCount; ++slot) {
        // Lets the window stay live during a long run and lets a program end be noticed between
        // slots.
        QCoreApplication::processEvents();
        if (station.RunState == Station::ProgramEnding) break;
        const ProbeRecord probe = station.probes[slot];
        const Kind kind = KindOf(probe);
        if (kind == Kind::None) continue;
        // The firmware 1.7 set, then, independently, the firmware 2 set. A probe that named
        // neither has no command set to take the values: there is no write to fail.
        const QList<Firmware> firmwares =
            kind == Kind::Trv4t ? TrvFirmwaresOf(probe.DeviceCode) : QList<Firmware>{Firmware::None};
        Route route;
        const RouteKind routeKind = RouteKindOf(probe, route);
        // Passing over is decided before unusable; an empty firmware list happens only for a TRV4T
        // whose code names neither set.
        if (routeKind == RouteKind::PassedOver || firmwares.isEmpty()) {
            report.passedSlots << slot;
            continue;
        }
        if (routeKind == RouteKind::Unusable) {
            report.failedSlots << slot;
            continue;
        }
        bool failed = false;
        // Module and TRV3D make one pass with Firmware::None, which their Prepare functions
        // ignore.
        for (const Firmware firmware : firmwares) {
            const Prepared prepared = kind == Kind::Module ? PrepareModule(probe)
                                      : kind == Kind::Trv3d ? PrepareTrv3d(probe)
                                                            : PrepareTrv4t(probe, firmware);
            // A refusal is logged to the monitor and fails the slot, but the next firmware set is
            // still tried.
            if (!prepared.refusal.isEmpty()) {
                station.comm.monitor.AppendAnswer(
                    QStringLiteral(" Sonda %1: %2\r\n").arg(slot).arg(prepared.refusal));
                failed = true;
                continue;
            }
            // A fresh writer per pass, so each pass's count and failure are added separately.
            SlotWriter writer(station, slot, route);
            switch (kind) {
            case Kind::Module: WriteModule(station, writer, prepared.module, probe.Active); break;
            case Kind::Trv3d: WriteTrv3d(station, writer, prepared.gm, status); break;
            case Kind::Trv4t:
                if (firmware == Firmware::V17) WriteTrv4tV17(station, writer, prepared.gm, status);
                else WriteTrv4tV2(station, writer, prepared.gm, status);
                break;
            case Kind::None: break;
            }
            report.transactions += writer.Transactions();
            failed = failed || writer.Failed();
        }
        if (failed) report.failedSlots << slot;
    }

    // Any failed slot decides the result. Otherwise a run that sent nothing, for example one whose
    // rows were all passed over, reports NothingText.
    if (!report.failedSlots.isEmpty()) {
        report.failed = true;
        report.text = FailureText() + QStringLiteral("\nSondy: ") + SlotList(report.failedSlots);
        report.icon = Prompt::Icon::Exclamation;
    } else {
        report.text = report.transactions > 0 ? SuccessText() : NothingText();
        report.icon = Prompt::Icon::Information;
    }
    return report;
}

}  // namespace probewrite
