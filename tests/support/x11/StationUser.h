#pragma once
#include <QString>
#include <QStringList>

// Whom the station runs as: root, as the README allows for the network scan, or an ordinary
// account with no rights of its own (nobody), as a station usually runs.
struct StationUser {
    QString name;  // for test and picture names
    unsigned uid = 0, gid = 0;

    static StationUser Root() { return {QStringLiteral("root"), 0, 0}; }
    static StationUser Nobody() { return {QStringLiteral("nobody"), 65534, 65534}; }

    // Why this test process cannot start a program as this user; empty when it can.
    QString CannotRunAs() const;
    // The command prefix that starts a program as this user (empty for the test's own user).
    QStringList Launcher() const;
};
