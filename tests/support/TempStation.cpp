/*
 * Builds a Station on a fresh temporary folder with a clock fixed at a set moment and a scripted
 * prompt. WriteFile silently does nothing when the file cannot be opened, and ReadFile then
 * returns empty bytes.
 */
#include "support/TempStation.h"
#include <QFile>

TempStation::TempStation()
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))),
      station(std::make_unique<Station>(dir.path(), clock, prompt)) {}

void TempStation::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile f(File(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TempStation::ReadFile(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
