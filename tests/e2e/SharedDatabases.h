#pragma once
// Databases of a station or a share as the end-to-end tests fill and read them, and the names
// a copy into the share writes under before its rename.
#include "archive/ArchiveDatabase.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace e2e {

// The last record number a database holds (0 when it holds none); nullopt when the file is not
// there or not a database. Read whole into a copy first, so that nothing is opened in the share.
inline std::optional<qint64> LastRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.db"));
    QFile copied(copy);
    if (!copied.open(QIODevice::WriteOnly) || copied.write(file.readAll()) != file.size()) return std::nullopt;
    copied.close();
    ArchiveDatabase db;
    if (!db.Open(copy, ArchiveDatabase::Access::ReadOnly)) return std::nullopt;
    QSqlQuery last = db.NewQuery();
    if (!db.Select(last, QStringLiteral("SELECT COALESCE(MAX(ID_Z), 0) FROM S_zaznam")) || !last.next())
        return std::nullopt;
    return last.value(0).toLongLong();
}

// Appends `count` records to the database, made when missing.
inline void StoreRows(const QString& path, int count) {
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    if (!QFileInfo::exists(path)) ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    const qint64 first = LastRecord(path).value_or(0) + 1;
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    ASSERT_TRUE(db.Begin());
    for (qint64 id = first; id < first + count; ++id)
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, Tint, T, H) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {id, 45000.0 + double(id) / 1440, 12000 + id % 100, 60, 60, 20.5, 40}));
    ASSERT_TRUE(db.Commit());
}

// The names under a folder that a copy writes under before its rename ("<name>.zolt-" and
// six letters), relative to it.
inline QStringList ScratchNamesUnder(const QString& folder) {
    static const QRegularExpression scratch(QStringLiteral("\\.zolt-[A-Za-z0-9]{6}$"));
    QStringList names;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString name = QDir(folder).relativeFilePath(entries.next());
        if (scratch.match(name).hasMatch()) names << name;
    }
    return names;
}

}  // namespace e2e
