#include "cycle/SlotRoute.h"
#include "common/Numbers.h"

SlotRoute RouteOf(const QString& connection, const QString& configuration) {
    SlotRoute route;
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        route.link = connection.left(colon);
        const double port = numbers::LeadingNumber(QStringView(connection).mid(colon + 1));
        route.port = numbers::ToInt16(port).value_or(0);
        route.folder = configuration;
    }
    if (connection == QLatin1String("RANDOM")) {
        route.demo = true;
        route.port = 100;
        route.link = connection;
    }
    if (connection.startsWith(QLatin1String("FILE"))) {
        route.fileLink = true;
        route.port = 100;
        route.link = connection;
    }
    return route;
}
