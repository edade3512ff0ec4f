/*
 * Runs the network scan described by the scan window's form, and loads and saves its octet ranges.
 * RunNetScan first checks the form and returns a refusal text before anything is sent, then saves
 * the octets and pings each address of the octet ranges in turn. For each address that answers, it
 * sends "C" to every address of the bus range through ProbeTransaction. Scan state lives in
 * station.comm. ScanRunning is set for the whole scan and checked after every ping and every
 * probe, so clearing it stops the scan after the current transaction. The processEvents calls let
 * the window repaint and the stop button be handled meanwhile.
 */
#include "comm/NetScan.h"
#include "comm/LanEcho.h"
#include "comm/ProbeTransaction.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

namespace {

QString RangesPath(const Station& station) {
    // Load and save both go through this lookup, so they reach the same file whatever letter case
    // it has on disk.
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::ScanRanges);
}

std::optional<int> WholeNumberIn(const QString& text, int low, int high) {
    // Only digits with surrounding blanks pass, so a sign or a suffix such as "+5" or "7?" is
    // refused even where toInt would read it.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d+\\s*$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // "256" matches the pattern but fails here against high=255.
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

bool Stopped(const Station& station) {
    return !station.comm.ScanRunning || station.RunState == Station::ProgramEnding;
}

// Asks every bus address behind one answering IP address for its identification.
void AskBusAddresses(Station& station, const QString& ip, int port, std::pair<int, int> bus) {
    TransactionState& t = station.comm;
    // QuietScan is cleared after the loop, on a stop as well as at the end.
    t.QuietScan = true;
    for (int address = bus.first; address <= bus.second; ++address) {
        QByteArray command = "C";
        QByteArray answer;
        QString unused;
        ProbeTransaction(station, command, answer, qint16(address),
                         QStringLiteral("Dotaz na kód ADR(%1)").arg(address), port, ip, unused);
        // The stop is checked between transactions, so a stop ends the loop only after the current
        // probe has finished.
        if (Stopped(station)) break;
    }
    t.QuietScan = false;
}
}  // namespace

QString OctetBoxName(int index) { return QStringLiteral("Text1(%1)").arg(index); }
QString BusBoxName(int index) { return QStringLiteral("Text2(%1)").arg(index); }

std::optional<std::array<QString, 8>> LoadScanRanges(const Station& station) {
    const std::optional<QStringList> lines = linefile::Read(RangesPath(station));
    if (!lines) return std::nullopt;
    std::array<QString, 8> octets;
    // An empty file gives eight copies of the form's default octet text. A file with the three
    // lines "10", "0", "1" fills boxes 4 to 8 with "1".
    QString last = NetScanForm{}.Octets[0];
    for (size_t i = 0; i < octets.size(); ++i) {
        if (int(i) < lines->size()) last = lines->at(int(i));
        octets[i] = last;
    }
    return octets;
}

bool SaveScanRanges(const Station& station, const std::array<QString, 8>& octets,
                    QString* error) {
    QStringList lines;
    for (const QString& octet : octets) lines << octet;
    return linefile::Write(RangesPath(station), lines, linefile::LastLine::Terminated, error);
}

bool NetScanKeyAccepted(QChar key) {
    // The check for code below 128 refuses digits of other scripts. The string holds Backspace as
    // "\b".
    return key.isDigit() && key.unicode() < 128 ? true
                                                : QStringLiteral("\bp=()-.").contains(key);
}

std::optional<int> ScanPort(const QString& text) { return numbers::TypedWhole(text, 1, 65535); }

QString CheckNetScanForm(const NetScanForm& form) {
    // Only the first bad octet is reported, start octets before stop octets. For i=6 the text
    // names "IP stop", part 6%4+1 = 3. The port is checked only once all octets pass.
    for (int i = 0; i < 8; ++i)
        if (!WholeNumberIn(form.Octets[size_t(i)], 0, 255))
            return QStringLiteral("%1: %2. část adresy musí být číslo 0 až 255.")
                .arg(i < 4 ? QStringLiteral("IP start") : QStringLiteral("IP stop"))
                .arg(i % 4 + 1);
    if (!ScanPort(form.Port)) return QStringLiteral("Port: číslo portu musí být 1 až 65535.");
    return {};
}

void ForEachScanAddress(const std::array<int, 4>& start, const std::array<int, 4>& stop,
                        const std::function<bool(const QString&)>& visit) {
    for (int a = start[0]; a <= stop[0]; ++a)
        for (int b = start[1]; b <= stop[1]; ++b)
            for (int c = start[2]; c <= stop[2]; ++c)
                for (int d = start[3]; d <= stop[3]; ++d)
                    if (!visit(QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d)))
                        return;
}

std::pair<int, int> ScanBusRange(const QString& first, const QString& last) {
    const int from = int(numbers::RoundHalfEven(numbers::LeadingNumber(first)));
    const int to = int(numbers::RoundHalfEven(numbers::LeadingNumber(last)));
    // For "10" and "3" the bus range becomes 1 to 32.
    if (to < from) return {1, 32};
    return {from, to};
}

QString RunNetScan(Station& station, LAN::EchoSender& echo, const NetScanForm& form) {
    // A refused form leaves ScanRunning unset and the panes untouched.
    if (const QString refusal = CheckNetScanForm(form); !refusal.isEmpty()) return refusal;
    TransactionState& t = station.comm;
    t.ScanRunning = true;
    t.monitor.ClearPanes();
    // This lets the cleared panes show before the scan starts blocking.
    QCoreApplication::processEvents();

    QString error;
    // A failed save is only shown in status panel 1, and the scan goes on.
    if (!SaveScanRanges(station, form.Octets, &error))
        station.status.SetPanelText(1, QStringLiteral("IPadresy.ini: ") + error);

    if (!echo.Available()) {
        t.monitor.AppendAnswer(LAN::NoIcmpSocketText() + QStringLiteral("\r\n"));
        station.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("Varování"), LAN::NoIcmpSocketText());
        // Clearing ScanRunning here keeps the early return from leaving a scan marked as running.
        t.ScanRunning = false;
        return {};
    }

    const auto bus = ScanBusRange(form.FirstBus, form.LastBus);
    // The port has a value here, because CheckNetScanForm would have refused the form otherwise.
    const int port = *ScanPort(form.Port);
    std::array<int, 4> start{}, stop{};
    for (size_t i = 0; i < 4; ++i) {
        start[i] = form.Octets[i].trimmed().toInt();
        stop[i] = form.Octets[i + 4].trimmed().toInt();
    }
    ForEachScanAddress(start, stop, [&](const QString& ip) {
        t.monitor.AppendRequest(QStringLiteral(" PING ") + ip + QStringLiteral("\r\n"));
        LAN::EchoReply reply;
        LAN::SendEcho(echo, ip, reply);
        t.monitor.AppendAnswer(ip + QStringLiteral(" -> ") + LAN::EchoStatusText(reply.Status) +
                               QStringLiteral("\r\n"));
        if (reply.Status == LAN::EchoOk && !Stopped(station))
            AskBusAddresses(station, ip, port, bus);
        QCoreApplication::processEvents();
        // Returning false ends ForEachScanAddress, so a stop skips all remaining addresses.
        return !Stopped(station);
    });
    t.ScanRunning = false;
    return {};
}
