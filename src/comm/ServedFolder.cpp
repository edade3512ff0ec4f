/*
 * Turns a file-link connection into the folder it names, dropping one closing separator, and words
 * the reason another station's file was not read for the message that follows its name.
 */
#include "comm/ServedFolder.h"
#include "comm/ConnectionText.h"

namespace comm {

QString ServedFolderOf(const QString& connection) {
    QString folder = FileLinkFolder(connection);
    // Only one separator is chopped, so "X\\" keeps one.
    if (folder.endsWith(u'\\') || folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

QString WhyNotRead(ServedRead result, qint64 largest) {
    switch (result) {
    case ServedRead::Missing: return QStringLiteral(" nenalezen");
    case ServedRead::Unreadable:
    case ServedRead::FolderUnreadable: return QStringLiteral(" nelze přečíst");
    // The bound is divided down to whole MiB, rounding down: 5242880 bytes reads "5".
    case ServedRead::TooLarge: return QStringLiteral(" je větší než %1 MiB").arg(largest / (1024 * 1024));
    case ServedRead::NotBack: return QStringLiteral(" neodpovídá");
    case ServedRead::Read: break;
    }
    return {};
}

}  // namespace comm
