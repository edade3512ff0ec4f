#pragma once
#include "comm/NetScan.h"

// A scan form from two dotted addresses, the port and the bus range.
inline NetScanForm ScanForm(const char* start, const char* stop, const QString& port,
                            const char* first = "1", const char* last = "32") {
    NetScanForm form;
    const QStringList a = QString::fromLatin1(start).split(QLatin1Char('.'));
    const QStringList b = QString::fromLatin1(stop).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        form.Octets[size_t(i)] = a[i];
        form.Octets[size_t(i + 4)] = b[i];
    }
    form.FirstBus = QString::fromLatin1(first);
    form.LastBus = QString::fromLatin1(last);
    form.Port = port;
    return form;
}
