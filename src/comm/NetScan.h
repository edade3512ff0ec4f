#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class Station;
namespace LAN { class EchoSender; }

// What the network-scan window holds when a scan starts: the eight octet boxes (start
// address octets 1 to 4, stop address octets 1 to 4) as typed, the bus range and the port.
struct NetScanForm {
    std::array<QString, 8> Octets{QStringLiteral("000"), QStringLiteral("000"),
                                  QStringLiteral("000"), QStringLiteral("000"),
                                  QStringLiteral("000"), QStringLiteral("000"),
                                  QStringLiteral("000"), QStringLiteral("000")};
    QString FirstBus = QStringLiteral("1");
    QString LastBus = QStringLiteral("32");
    QString Port = QStringLiteral("1000?");
};

// The boxes' object names in the window: "Text1(0)" to "Text1(7)", "Text2(0)" to "Text2(2)".
QString OctetBoxName(int index);
QString BusBoxName(int index);

// "IPadresy.ini": the eight octet texts, one a line. A missing file gives nullopt; a file of
// fewer than eight lines repeats its last line in the boxes that remain.
std::optional<std::array<QString, 8>> LoadScanRanges(const Station& station);
bool SaveScanRanges(const Station& station, const std::array<QString, 8>& octets,
                    QString* error = nullptr);

// Keys the boxes take: digits, Backspace, "p", "=", "(", ")", "-" and ".".
bool NetScanKeyAccepted(QChar key);

// The port box read as every number box of the station is read, by its leading number
// ("1000?" is 1000); nullopt when that is no port.
std::optional<int> ScanPort(const QString& text);

// Refuses a form that would send to an address nobody typed: every octet a whole number of
// 0 to 255 and the port one of 1 to 65535. The text names the box by its label, as the
// operator sees it; empty when all is well.
QString CheckNetScanForm(const NetScanForm& form);

// Visits the addresses of the four nested octet loops (octet 1 outermost) in the order they
// are pinged, until visit returns false. A stop octet below its start runs no pass.
void ForEachScanAddress(const std::array<int, 4>& start, const std::array<int, 4>& stop,
                        const std::function<bool(const QString&)>& visit);

// The bus range of a scan: the two boxes rounded; a last below the first gives 1 to 32.
std::pair<int, int> ScanBusRange(const QString& first, const QString& last);

// The scan: pings every address of the range and asks each one that answers for the device
// codes of the bus range ("C" over UDP, quietly), showing everything in the communication
// monitor. Ends after the current transaction when ScanRunning is cleared (the stop button,
// closing the window) or the program ends. Without an ICMP socket it sends nothing and says
// so once, in a box and in the answers pane. Returns the form's refusal, if any, with
// nothing sent.
QString RunNetScan(Station& station, LAN::EchoSender& echo, const NetScanForm& form);
