/*
 * Tells whether and how this test process can start the station as a given user: only root
 * switches to another user, through setpriv with that user's ids and no supplementary groups.
 */
#include "support/x11/StationUser.h"
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

StationUser StationUser::Current() {
    const uid_t uid = ::geteuid();
    const passwd* entry = ::getpwuid(uid);
    // Without a passwd entry, the uid's number serves as the name.
    return {entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid), uid, ::getegid()};
}

QString StationUser::CannotRunAs() const {
    // The test's own effective user needs no switch and no setpriv.
    if (::geteuid() == uid) return {};
    if (::geteuid() != 0) return QStringLiteral("only root starts the station as %1").arg(name);
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv (util-linux) is not installed");
    return {};
}

QStringList StationUser::Launcher() const {
    if (::geteuid() == uid) return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
            QStringLiteral("--clear-groups"), QStringLiteral("--")};
}
