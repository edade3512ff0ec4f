#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons "Ano", "Ne", "Storno", the file and print dialogs) in
// Czech, like every text of the station, whatever language the desktop speaks. Without the
// translation files installed they stay as Qt has them and nothing else changes.
void InstallQtCzechTranslations(QCoreApplication& app);
