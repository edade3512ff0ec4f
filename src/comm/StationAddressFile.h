#pragma once

class Station;

// "IP_adresa_S.ini": line 1 the station's own IP address, line 2 its UDP port, written as
// every whole-line number is (" 10000 ") and read with or without the blanks.
namespace stationaddress {

inline constexpr const char* DefaultAddress = "192.168.1.100";  // a private LAN address
inline constexpr int DefaultPort = 10000;

// Reads the file into LocalAddress and LocalPort; a missing file is written with the
// defaults. False when the file is missing and could not be written, or unreadable.
bool LoadOrCreate(Station& station);
// Writes LocalAddress and LocalPort.
bool Save(Station& station);

}  // namespace stationaddress
