#include "app/ui/QtTranslations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void InstallQtCzechTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_cs" gathers the catalogues of every Qt module; "qtbase_cs" alone still carries the
    // buttons and dialogs where the gathering one is missing.
    for (const char* catalogue : {"qt_cs", "qtbase_cs"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder)) {
            app.installTranslator(translator);
            return;
        }
        delete translator;
    }
}
