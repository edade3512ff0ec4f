#include "comm/ProbeTransaction.h"
#include "comm/AnswerAssembly.h"
#include "comm/CommandTable.h"
#include "comm/ConnectionText.h"
#include "comm/Exchange.h"
#include "comm/FileLink.h"
#include "comm/HostAddressCache.h"
#include "comm/ReplyTexts.h"
#include "comm/RequestFrame.h"
#include "comm/SerialPortModule.h"
#include "comm/ServedFolder.h"
#include "comm/TransactionState.h"
#include "comm/UdpLink.h"
#include "comm/Wait.h"
#include "common/Cp1250.h"
#include "common/SystemErrorText.h"
#include "shell/Station.h"
#include <QSerialPort>

namespace comm {
namespace {

constexpr double MechanicsTimeoutMs = 10000.0;
constexpr double ShortTimeoutMs = 1000.0;
constexpr double WarningSeconds = 3.0;

const CommandSpec kUnregistered{};  // a CurrentCommand no family names: framed, standard, dump

QByteArray Bytes(QStringView text) { return cp1250::Encode(text); }
QByteArray Num(qint64 n) { return QByteArray::number(n); }

// " 64 5 0 1 67 73": one blank and the decimal code of every byte.
QByteArray DecimalDump(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 4);
    for (char c : bytes) out += ' ' + Num(quint8(c));
    return out;
}

QByteArray HexDump(const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes) out += ' ' + QByteArray::number(quint8(c), 16).toUpper();
    return out;
}

// The device's own line in what a serial line brought back for an unframed request: an
// RS-485 line repeats the request in front of it, an RS-232 line does not. Empty while all
// that came is (the start of) that repetition, whose own CR is no end of the answer. The
// whole buffer, repetition included, is what the answer's decoder gets.
QByteArrayView DeviceLine(const QByteArray& buffer, const QByteArray& request) {
    if (buffer.startsWith(request)) return QByteArrayView(buffer).sliced(request.size());
    if (request.startsWith(buffer)) return {};
    return buffer;
}

// Clears InProgress however the transaction ends; an answer coming after the end then waits
// for nobody.
struct InProgressGuard {
    TransactionState& t;
    explicit InProgressGuard(TransactionState& state) : t(state) { t.InProgress = true; }
    ~InProgressGuard() {
        t.InProgress = false;
        if (t.HasUdp()) t.Udp().EndAwaiting();
    }
};

class Transaction {
public:
    Transaction(Station& station, QByteArray& command, QByteArray& answer, qint16 address,
                const QString& statusText, int port, const QString& link, QString& fileFolder)
        : station_(station), t_(station.comm), command_(command), answer_(answer),
          address_(address), statusText_(statusText), port_(port), link_(link),
          fileFolder_(fileFolder), ex_(station, command, answer, address, link, port) {}

    TransactionEnd Run();

private:
    const CommandSpec& Current() const {
        const CommandSpec* spec = t_.commands.Find(t_.CurrentCommand);
        return spec ? *spec : kUnregistered;
    }
    void Build(const CommandSpec& spec);
    void RunFileLink();
    QHostAddress RemoteAddress();
    void RunUdp();
    bool RunSerial();
    void SerialReadLoop(SerialPortModule& serial);
    bool CommonWait();  // false: the code expects no answer, the transaction ends here
    void KeepDeviceAddressFresh();
    TransactionEnd Evaluate();
    void Decode();
    void DefaultDecoder();
    void FaultHandler(const QString& why);

    void Requests(const QByteArray& text) { t_.monitor.AppendRequest(cp1250::Decode(text)); }
    void Answers(const QByteArray& text) { t_.monitor.AppendAnswer(cp1250::Decode(text)); }
    void Log(const QByteArray& text) { t_.monitor.Log(cp1250::Decode(text)); }
    void Status(const QByteArray& text) { station_.status.SetPanelText(1, cp1250::Decode(text)); }
    double ElapsedMs(qint64 start) const { return double(station_.clock.MonotonicMs() - start); }
    QByteArray LinkPort() const { return "A:" + Bytes(link_) + ":" + Num(port_) + " "; }

    Station& station_;
    TransactionState& t_;
    QByteArray& command_;
    QByteArray& answer_;
    const qint16 address_;
    const QString& statusText_;
    const int port_;
    const QString& link_;
    QString& fileFolder_;
    Exchange ex_;
};

TransactionEnd Transaction::Run() {
    try {
        station_.status.SetPanelText(1, statusText_);
        t_.ReceiveResult.clear();
        t_.LastResultLine.clear();
        t_.RequestAddress = address_;
        t_.AnswerDestination = 0;

        const CommandSpec* spec = t_.commands.Find(command_);
        if (!spec || !spec->build) {
            // An unknown code would go out as its own text, framed with whatever length the
            // previous code left behind; it is refused instead.
            const QByteArray line = ex_.AddressedText(Bytes(u"Neznámý příkaz: ") + command_) + "\r\n";
            Answers(line);
            Log(line);
            answer_ = AnswerResultCodes::UnknownCommand;
            return TransactionEnd::Failed;
        }
        Build(*spec);
        // The caller's Answer is the transaction's answer buffer: whatever the link brings,
        // the request's parameter is never left there to pass for the device's answer.
        t_.ReceiveResult.clear();
        t_.AnswerBuffer.clear();
        answer_.clear();
        // The time-out report lists the serial bytes of this request alone: another device's
        // answer read earlier must not appear under this probe's name.
        t_.SerialChunk.clear();

        const LinkKind kind = LinkKindOf(link_);
        switch (kind) {
        case LinkKind::SimulatedLink: return TransactionEnd::NothingSent;
        case LinkKind::FileLink: RunFileLink(); return TransactionEnd::NothingSent;
        case LinkKind::UdpLink:
            RunUdp();
            break;
        case LinkKind::SerialLink:
            if (!RunSerial()) return TransactionEnd::Failed;
            break;
        }
        const bool answerExpected = CommonWait();
        if (kind == LinkKind::UdpLink) KeepDeviceAddressFresh();
        if (!answerExpected) return TransactionEnd::Completed;
        return Evaluate();
    } catch (const RequestWithdrawn&) {
        return TransactionEnd::NothingSent;
    } catch (const TransactionFault& fault) {
        FaultHandler(fault.Text());
    } catch (const std::exception& e) {
        FaultHandler(systemerror::OfException(e));
    }
    return TransactionEnd::Failed;
}

void Transaction::Build(const CommandSpec& spec) {
    t_.CurrentCommand = spec.code;
    if (!spec.Framed()) t_.ExpectedLength = qint16(spec.answerLength);
    spec.build(ex_);
    const CommandSpec& current = Current();
    if (!current.Framed()) return;
    // Header values must each fit one byte; BuildRequestFrame refuses the rest.
    t_.ExpectedLength = qint16(std::min<qsizetype>(command_.size(), 32767));
    const int destination = current.destination >= 0 ? current.destination : address_;
    command_ = BuildRequestFrame(destination, command_);
}

void Transaction::RunFileLink() {
    if (link_.size() < 5) Exchange::Fail(QStringLiteral("v odkazu %1 chybí složka").arg(link_));
    fileFolder_ = ServedFolderOf(link_);
    if (fileFolder_.isEmpty()) return;
    const QByteArray& cc = t_.CurrentCommand;
    const bool served = cc.startsWith('D') || cc.startsWith('N') || cc.startsWith('R') ||
                        cc.startsWith('P') || cc == "GELMA" || cc == "OV_1";
    if (!served) {
        station_.status.ShowWarning(
            QStringLiteral("Tento příkaz nelze vykonat, sonda je připojena k jinému ZOLT !"),
            WarningSeconds);
        return;
    }
    ReadRemoteProbe(station_, fileFolder_);
}

// The device's address: a literal one as it stands; a host name's from the station's cache,
// or, while none is known, looked up while events run, for at most the standard time-out.
// A name looked up again in the background is not waited for: its last address serves.
QHostAddress Transaction::RemoteAddress() {
    HostAddressCache& hosts = t_.Hosts();
    hosts.Request(link_, station_.clock.MonotonicMs());
    const auto known = [&hosts, this] {
        return !hosts.Address(link_).isNull() || !hosts.Pending(link_);
    };
    if (!known()) WaitUntil(station_, double(t_.AnswerTimeout), known);
    const QHostAddress address = hosts.Address(link_);
    if (!address.isNull()) return address;
    const QString reason = hosts.Pending(link_)
                               ? QStringLiteral("jmenný server neodpověděl včas")
                               : hosts.Failure(link_);
    Exchange::Fail(QStringLiteral("Neznámá adresa: %1 (%2)").arg(link_, reason));
}

void Transaction::RunUdp() {
    if (port_ <= 0 || port_ > HighestPort) Exchange::Fail(QStringLiteral("neplatný UDP port %1").arg(port_));
    if (t_.LocalPort < 0 || t_.LocalPort > HighestPort)
        Exchange::Fail(QStringLiteral("neplatný místní UDP port %1").arg(t_.LocalPort));
    UdpLink& udp = t_.Udp();
    bool setUp = false;
    if (link_ != t_.LastRemoteLink || port_ != t_.OpenPortNumber) {
        t_.LastRemoteLink = link_;
        t_.OpenPortNumber = port_;
        setUp = true;
    } else {
        // Also when the name was found at another address since the socket was aimed.
        setUp = udp.State() == 0 || !udp.RemoteAddress().isEqual(t_.Hosts().Address(link_));
    }
    QString error;
    if (setUp) {
        // Closed first: should the device's address not be found, the next request must not
        // go out through a socket still aimed at the previous device.
        udp.Close();
        const QHostAddress remote = RemoteAddress();
        if (!udp.SetUp(remote, quint16(port_), t_.LocalAddress, quint16(t_.LocalPort), &error))
            Exchange::Fail(error);
    }
    // A datagram that came before the request (a late answer to an earlier one) is not its
    // answer: dropped as the emptied receive buffer drops what was read before.
    udp.DiscardPending();
    if (!udp.Send(command_, &error)) Exchange::Fail(error);
    t_.TransactionText = DecimalDump(command_) + "  IP: " + Bytes(link_) + " : " + Num(port_);
    Requests(ex_.AddressedText(t_.TransactionText) + "\r\n");
    t_.ReceiveResult.clear();
}

bool Transaction::RunSerial() {
    SerialPortModule& serial = t_.Serial();
    if (port_ != t_.OpenPortNumber || !serial.IsOpen(port_)) {
        t_.OpenPortNumber = port_;
        if (port_ > 0) serial.CommClose(port_);
        Requests("COM" + Num(port_) + " Open \r\n");
        QString device = SerialPortModule::DevicePath(station_.folder.Root(), port_);
        if (serial.CommOpen(port_, device, QString::fromLatin1(SerialPortModule::DeviceSettings)) != 0) {
            t_.SerialStatus = serial.DescribeCommError(t_.SerialErrorText);
            const QString text = QStringLiteral("COM%1 Open Error: ").arg(port_) + t_.SerialErrorText;
            station_.status.ShowWarning(text, WarningSeconds);
            t_.monitor.Log(text);
            t_.monitor.AppendAnswer(text + QStringLiteral("\r\n"));
            serial.CommClose(port_);
            t_.OpenPortNumber = 0;
            answer_ = AnswerResultCodes::PortNotOpened;
            return false;
        }
    }
    // Bytes still waiting in the port (a late answer to an earlier request) would be taken
    // for this request's answer and put a stale reading in its place.
    serial.DiscardInput(port_);
    t_.SerialStatus = serial.CommWrite(port_, command_);
    t_.TransactionText = DecimalDump(command_) + "  Port: " + Bytes(link_) + " : " + Num(port_);
    const QByteArray line = ex_.AddressedText(t_.TransactionText) + "\r\n";
    Requests(line);
    Log(line);
    if (t_.SerialStatus != command_.size()) {
        serial.DescribeCommError(t_.SerialErrorText);
        const QString text = QStringLiteral("COM%1 Write Error: ").arg(port_) + t_.SerialErrorText;
        station_.status.ShowWarning(text, WarningSeconds);
        t_.monitor.Log(text);
        serial.CommClose(port_);
        t_.OpenPortNumber = 0;
        t_.ReceiveResult = "ERR2";
        return false;
    }
    SerialReadLoop(serial);
    return true;
}

void Transaction::SerialReadLoop(SerialPortModule& serial) {
    t_.ReceiveResult.clear();
    t_.AnswerBuffer.clear();
    const qint64 start = station_.clock.MonotonicMs();
    const CommandSpec& spec = Current();
    const double limit =
        spec.timeout == TimeoutClass::Mechanics ? MechanicsTimeoutMs : double(t_.AnswerTimeout);
    // A panel feed reads once. A code the device never answers (a probe's clock set) waits
    // out the standard time-out like any other: the device may need that quiet pause after
    // it, and the common wait then gives the no-answer result.
    const bool readOnce = spec.timeout == TimeoutClass::NoAnswer;
    for (;;) {
        const double wait = readOnce ? 0.0 : limit - ElapsedMs(start);
        // The port is looked up on every test: an event handled during the wait (the data
        // cycle switched off, the setup window opened) may close it; the read then fails.
        WaitUntil(station_, std::max(0.0, wait), [&serial, port = port_] {
            const QSerialPort* device = serial.Device(port);
            return !device || device->bytesAvailable() > 0 ||
                   device->error() != QSerialPort::NoError;
        });
        t_.SerialStatus = serial.CommRead(port_, t_.SerialChunk, 128);
        if (t_.SerialStatus < 0) {
            serial.DescribeCommError(t_.SerialErrorText);
            const QString text = QStringLiteral("COM%1 Read Error: ").arg(port_) + t_.SerialErrorText;
            t_.monitor.Log(text);
            station_.status.ShowWarning(text, WarningSeconds);
            serial.CommClose(port_);
            t_.OpenPortNumber = 0;
            t_.ReceiveResult = "ERR2";
        } else if (spec.form == AnswerForm::CrLine) {
            t_.AnswerBuffer += t_.SerialChunk;
            const QByteArrayView line = DeviceLine(t_.AnswerBuffer, command_);
            if (line.size() >= 2 && line.endsWith('\r')) t_.ReceiveResult = t_.AnswerBuffer;
        } else if (spec.form == AnswerForm::CrLineOfLength) {
            t_.AnswerBuffer += t_.SerialChunk;
            const QByteArrayView line = DeviceLine(t_.AnswerBuffer, command_);
            if (line.endsWith('\r') && line.size() == t_.ExpectedLength)
                t_.ReceiveResult = t_.AnswerBuffer;
        } else if (!t_.SerialChunk.isEmpty()) {
            AccumulateAnswer(t_, t_.SerialChunk);
        }
        // A complete answer stands, even when it completed in the pass the time ran out.
        if (!t_.ReceiveResult.isEmpty()) return;
        if (readOnce) return;
        if (ElapsedMs(start) >= limit || station_.RunState == Station::ProgramEnding) {
            t_.ReceiveResult = spec.timeout == TimeoutClass::Mechanics ? QByteArray("ERR2")
                                                                       : "ERR3 " + t_.SerialChunk;
            return;
        }
    }
}

bool Transaction::CommonWait() {
    const CommandSpec& spec = Current();
    switch (spec.timeout) {
    case TimeoutClass::NoAnswer:
        WaitUntil(station_, 0, [] { return true; });
        return false;
    case TimeoutClass::Unanswered:
        WaitUntil(station_, 0, [] { return true; });
        t_.ReceiveResult = "T";
        return true;
    case TimeoutClass::Short:
    case TimeoutClass::Mechanics:
    case TimeoutClass::Standard:
        break;
    }
    const double limit = spec.timeout == TimeoutClass::Short       ? ShortTimeoutMs
                         : spec.timeout == TimeoutClass::Mechanics ? MechanicsTimeoutMs
                                                                   : double(t_.AnswerTimeout);
    if (WaitUntil(station_, limit, [this] { return !t_.ReceiveResult.isEmpty(); })) return true;
    if (!t_.ReceiveResult.isEmpty()) return true;
    t_.ReceiveResult = spec.timeout == TimeoutClass::Mechanics ? QByteArray("ERR2") : QByteArray("ERR2 ");
    return true;
}

// A named device may move to another address (a replaced device, a new address lease). One
// that went silent has its name looked up again while the station goes on; one that never
// answers (a display panel is only fed) cannot fall silent, so its name is looked up again
// once its address is old.
void Transaction::KeepDeviceAddressFresh() {
    const qint64 now = station_.clock.MonotonicMs();
    const TimeoutClass timeout = Current().timeout;
    if (timeout == TimeoutClass::NoAnswer || timeout == TimeoutClass::Unanswered)
        t_.Hosts().LookUpWhenOld(link_, now);
    else if (t_.ReceiveResult.startsWith("ERR"))
        t_.Hosts().LookUpAgain(link_, now);
}

TransactionEnd Transaction::Evaluate() {
    const QByteArray& rr = t_.ReceiveResult;
    if (rr.startsWith("ERR") && !t_.QuietScan) {
        t_.TransactionText = " A: " + Num(address_) + Bytes(u" Odpoveď nepřišla (TIMEOUT) .") +
                             "\r\n" + replytexts::DecimalCodes(t_.SerialChunk);
        Answers(" A : " + Bytes(link_) + ":" + Num(port_) + " " + t_.TransactionText + "\r\n");
        Status(t_.TransactionText);
        Log(LinkPort() + t_.TransactionText);
        answer_ = AnswerResultCodes::NoAnswer;
        return TransactionEnd::Failed;
    }
    if (rr.endsWith("CSUM ERROR")) {
        t_.TransactionText = " A: " + Num(address_) + " Chyba CSUM";
        Answers(LinkPort() + t_.TransactionText + "\r\n");
        Status(t_.TransactionText);
        answer_ = AnswerResultCodes::NoAnswer;
        Log(LinkPort() + t_.TransactionText);
        return TransactionEnd::Failed;
    }
    if (rr.startsWith("ERR")) {  // quiet failure of a scan
        if (rr != "ERR2") {
            t_.TransactionText += HexDump(rr);
            answer_ = AnswerResultCodes::QuietFailure;
        } else {
            t_.TransactionText = Bytes(u" Odpověď nepřišla T > ") +
                                 Num(qRound64(station_.cycle.DataPeriod)) + " s";
        }
        t_.OpenPortNumber = 0;
        if (port_ >= 1 && port_ <= SerialPortModule::PortCount) t_.Serial().CommClose(port_);
        if (t_.HasUdp() && t_.Udp().State() != 0) t_.Udp().Close();
        Log(ex_.AddressedText(t_.TransactionText) + "\r\n");
        ex_.FinishShown();
        return TransactionEnd::Failed;
    }
    station_.status.SetPanelText(1, station_.status.PanelText(1) + QStringLiteral(" - Odp Ok!"));
    Decode();
    return TransactionEnd::Completed;
}

void Transaction::Decode() {
    const CommandSpec& spec = Current();
    if (!spec.decode) {
        DefaultDecoder();
        return;
    }
    if (t_.ReceiveResult.isEmpty()) {
        ex_.FinishLogged();
        return;
    }
    spec.decode(ex_);
}

void Transaction::DefaultDecoder() {
    if (!t_.ReceiveResult.isEmpty()) {
        t_.TransactionText = replytexts::DecimalCodes(t_.ReceiveResult);
        ex_.SetResultLine(t_.TransactionText, "   ");
    }
    ex_.FinishCleared();
}

void Transaction::FaultHandler(const QString& why) {
    t_.TransactionText = "Send : " + Bytes(link_) + "(" + Num(port_) + ")" + HexDump(command_) +
                         " ERROR !";
    Requests(ex_.AddressedText(t_.TransactionText) + "\r\n");
    Log(t_.TransactionText);
    const QString error = QStringLiteral("Error: ") + why;
    t_.monitor.AppendAnswer(QStringLiteral(" ") + error + QStringLiteral("\r\n"));
    t_.monitor.Log(error);
    answer_.clear();
    // A fault must not undo the program's decision to end.
    if (station_.RunState != Station::ProgramEnding) station_.RunState = 1;
}

bool AliasesSharedState(const TransactionState& t, const QByteArray& answer) {
    return &answer == &t.ReceiveResult || &answer == &t.AnswerBuffer ||
           &answer == &t.CurrentCommand || &answer == &t.LastResultLine ||
           &answer == &t.TransactionText || &answer == &t.SerialChunk;
}

}  // namespace
}  // namespace comm

TransactionEnd ProbeTransaction(Station& station, QByteArray& Command, QByteArray& Answer,
                                qint16 Address, const QString& StatusText, int Port,
                                const QString& Link, QString& FileFolder) {
    TransactionState& t = station.comm;
    if (t.InProgress) {
        // Sharing the request and reply variables with the running transaction would corrupt
        // both; the second caller is refused and the first goes on untouched.
        if (!comm::AliasesSharedState(t, Answer)) Answer = AnswerResultCodes::Busy;
        t.monitor.Log(cp1250::Decode(comm::AddressedText(Address, Command) +
                                     comm::Exchange::Text(u" odmítnuto, probíhá jiná transakce")));
        return TransactionEnd::Failed;
    }
    comm::InProgressGuard guard(t);
    return comm::Transaction(station, Command, Answer, Address, StatusText, Port, Link, FileFolder)
        .Run();
}
