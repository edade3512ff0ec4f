/*
 * Turns the station's address into the window's four boxes and checks and stores what is typed
 * back. SplitAddress cuts the address at its first three dots. Apply validates every box and the
 * port before changing anything, then sets LocalAddress and LocalPort, closes an open UDP socket
 * and rewrites the address file.
 */
#include "comm/StationAddressForm.h"
#include "comm/ConnectionText.h"
#include "comm/StationAddressFile.h"
#include "comm/TransactionState.h"
#include "comm/UdpLink.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QRegularExpression>
#include <optional>

namespace stationaddressform {

namespace {

QString PartNumber(QStringView text) {
    return numbers::NumberText(numbers::LeadingNumber(text));
}

// A whole number typed in a box, nothing else (blanks around it allowed).
std::optional<int> WholeNumber(const QString& text) {
    // At most six digits, so toInt cannot overflow; a part such as "1000" still passes here and is
    // refused by the range checks in Apply.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

}  // namespace

AddressBoxes SplitAddress(const QString& address) {
    const qsizetype first = address.indexOf(u'.');
    // first < 1 covers both a missing dot (-1) and a dot as the first character (0), so ".1.2.3"
    // gives four empty boxes.
    if (first < 1) return {};
    const qsizetype second = address.indexOf(u'.', first + 1);
    const qsizetype third = second < 0 ? -1 : address.indexOf(u'.', second + 1);
    const QStringView text(address);
    AddressBoxes boxes;
    boxes[0] = PartNumber(text.left(first));
    boxes[1] = second < 0 ? QStringLiteral("0") : PartNumber(text.sliced(first + 1, second - first - 1));
    boxes[2] = third < 0 ? QStringLiteral("0") : PartNumber(text.sliced(second + 1, third - second - 1));
    boxes[3] = third < 0 ? QStringLiteral("0") : PartNumber(text.sliced(third + 1));
    return boxes;
}

ApplyResult Apply(Station& station, const AddressBoxes& boxes, const QString& port) {
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> part = WholeNumber(boxes[size_t(i)]);
        if (!part || *part > 255)
            return {false, QStringLiteral("IP adresa: %1. část adresy musí být číslo 0 až 255.").arg(i + 1)};
    }
    // 0 binds any free port, as "IP_adresa_S.ini" may already say.
    const std::optional<int> portNumber = WholeNumber(port);
    if (!portNumber || *portNumber > comm::HighestPort)
        return {false, QStringLiteral("Port: port musí být číslo 0 až 65535.")};

    TransactionState& t = station.comm;
    QStringList parts;
    // The boxes are trimmed, so " 10" is stored as "10"; leading zeros, as in "010", are kept as
    // typed because WholeNumber accepts them.
    for (const QString& box : boxes) parts << box.trimmed();
    t.LocalAddress = parts.join(u'.');
    t.LocalPort = *portNumber;
    // The socket stays bound to the old address and port until it is set up again.
    if (t.HasUdp()) t.Udp().Close();
    if (!stationaddress::Save(station)) return {true, QStringLiteral("Soubor IP_adresa_S.ini nelze zapsat.")};
    return {true, {}};
}

}  // namespace stationaddressform
