#include "support/x11/StationUser.h"
#include <QStandardPaths>
#include <unistd.h>

QString StationUser::CannotRunAs() const {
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
