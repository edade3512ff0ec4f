#pragma once
#include <QString>
#include <QStringList>
#include <ostream>

// Whom the station runs as: the user the tests run as (root on CI, as the README allows for
// the network scan), or an ordinary account with no rights of its own (nobody), as a
// station usually runs.
struct StationUser {
    QString name;  // for test and picture names
    unsigned uid = 0, gid = 0;

    static StationUser Current();
    static StationUser Nobody() { return {QStringLiteral("nobody"), 65534, 65534}; }

    // Why this test process cannot start a program as this user; empty when it can.
    QString CannotRunAs() const;
    // The command prefix that starts a program as this user (empty for the test's own user).
    QStringList Launcher() const;
};

// Test names and failures name the user, not the object's bytes.
inline void PrintTo(const StationUser& user, std::ostream* out) { *out << user.name.toStdString(); }
