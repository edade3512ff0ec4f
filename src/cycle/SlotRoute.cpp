/*
 * Splits a probe's connection text at its first colon into link, port and folder; the later checks
 * for "RANDOM" and a "FILE" prefix then override the link and the port.
 */
#include "cycle/SlotRoute.h"
#include "comm/ConnectionText.h"

SlotRoute RouteOf(const QString& connection, const QString& configuration) {
    SlotRoute route;
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        route.link = connection.left(colon);
        route.port = comm::PortNumber(QStringView(connection).mid(colon + 1));
        route.folder = configuration;
    }
    if (connection == QLatin1String("RANDOM")) {
        route.demo = true;
        route.port = 100;
        route.link = connection;
    }
    // A "FILE:..." text has already been split at its colon, so it keeps the configuration as its
    // folder.
    if (connection.startsWith(QLatin1String("FILE"))) {
        route.fileLink = true;
        route.port = 100;
        route.link = connection;
    }
    return route;
}
