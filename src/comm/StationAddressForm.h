#pragma once
#include <QString>
#include <array>

class Station;

// What the station address window ("IP adresa PC") shows and stores: the station's own IP
// address in four boxes and its UDP port.
namespace stationaddressform {

using AddressBoxes = std::array<QString, 4>;

// The four boxes for an address: the numbers before the first dot, between the first and
// second dot (when there is a second), between the second and third (when there is a
// third) and after the third; a part that is missing shows 0. An address without a dot
// after its first character gives four empty boxes.
AddressBoxes SplitAddress(const QString& address);

// "&Ok": every box must hold a number 0..255 and the port a number 0..65535; otherwise the
// text naming the box at fault is returned and nothing changes. Else LocalAddress becomes
// the boxes joined by ".", LocalPort the port, "IP_adresa_S.ini" is rewritten and the UDP
// socket is closed, so that the next transaction binds the new address and port. When only
// the file could not be written the values are taken and the problem says so.
struct ApplyResult {
    bool stored = false;
    QString problem;  // "" when there is none
};
ApplyResult Apply(Station& station, const AddressBoxes& boxes, const QString& port);

}  // namespace stationaddressform
