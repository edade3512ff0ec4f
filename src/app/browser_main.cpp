#include "app/ui/QtTranslations.h"
#include "shell/BrowserControlInput.h"
#include "shell/ui/frm_Browser.h"
#include <QApplication>
#include <QPointer>
#include <unistd.h>

// zolt-browser: the browser window of the station's "Xport", in a process of its own (see
// BrowserProcess). It ends when its window is closed or when the station ends.
int main(int argc, char** argv) {
    frm_Browser::PrepareEngine();
    QApplication app(argc, argv);
    InstallQtCzechTranslations(app);

    QPointer<frm_Browser> browser = new frm_Browser();
    // A tool window does not end the program by itself when it closes.
    QObject::connect(browser, &QObject::destroyed, &app, &QCoreApplication::quit);
    BrowserControlInput station(STDIN_FILENO);
    QObject::connect(&station, &BrowserControlInput::showRequested, browser, [&browser] {
        browser->showNormal();
        browser->raise();
        browser->activateWindow();
    });
    QObject::connect(&station, &BrowserControlInput::ended, &app, &QCoreApplication::quit);
    browser->show();
    const int result = app.exec();
    // The engine's pages go before the application object.
    delete browser;
    return result;
}
