#pragma once
#include <QString>

// The link, port and folder the cycle asks a probe through, from its connection text:
// "<link>:<port>", "FILE:<folder>" (another station), "RANDOM" (demonstration values).
struct SlotRoute {
    QString link;    // RequestLink
    int port = 0;    // RequestPort: 1..65535; 0 when the text gives none, or none that fits
    QString folder;  // RequestFolder: the probe's configuration text when there is a ":"
    bool demo = false;      // exactly "RANDOM"
    bool fileLink = false;  // begins with "FILE"
};

SlotRoute RouteOf(const QString& connection, const QString& configuration);

// A device that several probe slots share (an aerosol monitor, an input module), told apart
// by its link, port and bus address.
inline QString SharedDeviceKey(const SlotRoute& route, int address) {
    return route.link + QLatin1Char(':') + QString::number(route.port) + QLatin1Char('/') +
           QString::number(address);
}
