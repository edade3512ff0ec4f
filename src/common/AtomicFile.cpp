#include "common/AtomicFile.h"
#include "common/SystemErrorText.h"
#include <QSaveFile>

bool SaveAtomically(const QString& path, const QByteArray& bytes, QString* error, bool ownerOnly) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = systemerror::OfFile(file);
        return false;
    }
    if (ownerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = systemerror::OfFile(file);
        return false;
    }
    return true;
}
