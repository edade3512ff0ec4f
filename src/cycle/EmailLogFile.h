#pragma once
#include <QString>
#include <QStringList>

// E_mail.log: per e-mail its text, CR LF, then its status lines, each with CR LF, and one
// more CR LF; code page 1250; appended, created when missing. False with the reason in
// error when it cannot be written.
bool AppendEmailLogEntry(const QString& path, const QString& text, const QStringList& statusLines,
                         QString* error = nullptr);
