#include "app/ui/QtTranslations.h"
#include "app/ui/WindowCommands.h"
#include "cycle/DataCycle.h"
#include "devices/ui/frm_Dialog.h"
#include "shell/SingleInstance.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/TerminationSignals.h"
#include "shell/ui/DialogPrompt.h"
#include "shell/ui/MDI_hlavni.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

// zolt [FOLDER]: runs the station whose files are in FOLDER, else in the folder of the
// executable.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtCzechTranslations(app);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: zolt [STATION_FOLDER]\n");
        return 2;
    }
    const QString folder = QDir(args.size() == 2 ? args[1] : QCoreApplication::applicationDirPath())
                               .absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "zolt: %s is not a folder\n", qPrintable(folder));
        return 2;
    }

    // Set by the end-to-end tests and for unattended runs: nobody sits at the screen, so
    // messages go to this file and questions are answered No. An operator who set it by
    // mistake would see no question at all: the standard error says why (in a line of its
    // own form: "zolt: " begins the banner's texts there).
    const QString promptLog = qEnvironmentVariable("ZOLT_PROMPT_LOG");
    if (!promptLog.isEmpty())
        std::fprintf(stderr,
                     "ZOLT_PROMPT_LOG is set: zolt answers every question No, the exit "
                     "question too, and writes every message to %s\n",
                     qPrintable(promptLog));
    DialogPrompt prompt(promptLog);

    SingleInstance instance(folder);
    if (!instance.TryLock()) {
        // Only another station holding the folder is "already running"; a lock file that could
        // not be written (a full disk) says why.
        const QString program = QCoreApplication::applicationFilePath();
        const bool another = instance.HeldByAnother();
        const QString text = another ? SingleInstance::AlreadyRunningText(program) : instance.NotWrittenText(program);
        std::fprintf(stderr, "%s (%s)\n", qPrintable(text), qPrintable(folder));
        prompt.Tell(Prompt::Icon::Critical,
                    another ? QString::fromUtf8(SingleInstance::AlreadyRunningTitle) : Prompt::ProgramTitle(), text);
        return 1;
    }

    SystemClock clock;
    Station station(folder, clock, prompt);
    // The panel record question has its own window with a countdown; unattended, the
    // prompt logs it and answers No instead.
    DialogRecordDownloadAsker recordAsker;
    if (promptLog.isEmpty()) station.devices.recordAsker = &recordAsker;
    MDI_hlavni window(station, [&station](int firstCycle) { RunDataCycle(station, firstCycle); });
    prompt.SetParent(&window);
    // The splash stays on top of everything: a message box of the start-up would be hidden
    // behind it (the first start's "ZOLT_PC.CFG" box).
    prompt.SetBeforeBox([&window] { window.CloseSplash(); });
    RegisterWindowCommands(window, station);
    RegisterBrowserWindow(window, station);

    // After Yes on an exit road the program ends at once: no other window event, timer or
    // cycle may run any more (a cycle still waiting for a device would otherwise publish
    // its line over the "OFF" file).
    window.SetEndProgram([&instance] {
        instance.Release();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(0);
    });

    // Every banner text also goes to the standard error, where a service log keeps it.
    QObject::connect(&station.status, &StatusModel::warningChanged, [&station] {
        if (station.status.WarningVisible())
            std::fprintf(stderr, "zolt: %s\n", station.status.WarningText().toUtf8().constData());
    });

    TerminationSignals stopSignals;
    QObject::connect(&stopSignals, &TerminationSignals::terminationRequested, &window,
                     [&window](int) { window.Unload(false); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.Unload(false); });

    QTimer::singleShot(0, &window, [&] {
        StartupSequence startup(station, window,
                                [&station](int firstCycle) { RunDataCycle(station, firstCycle); });
        startup.Run();
        std::printf("zolt: station running in %s\n", qPrintable(folder));
        std::fflush(stdout);
    });
    return app.exec();
}
