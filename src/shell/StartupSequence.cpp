#include "shell/StartupSequence.h"
#include "comm/DeviceCodeQuery.h"
#include "comm/RemoteProbeSettings.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/SharePath.h"
#include "common/Numbers.h"
#include "comm/StationAddressFile.h"
#include "common/SystemErrorText.h"
#include "devices/DataPanelFile.h"
#include "devices/PanelCheck.h"
#include "devices/PanelFile.h"
#include <QFile>
#include "displays/Groups.h"
#include "setup/ProbeConfigFile.h"
#include "shell/AerosolSettingsFile.h"
#include "shell/PasswordFile.h"
#include "shell/PcSettingsFile.h"
#include "shell/StackSettingsFile.h"
#include "shell/Station.h"
#include "shell/WindowLayoutFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <exception>

StartupSequence::StartupSequence(Station& station, StartupWindows& windows, CycleRunner runCycle)
    : station_(station), windows_(windows), runCycle_(std::move(runCycle)) {}

void StartupSequence::Step(const QString& name, const std::function<QString()>& body) {
    if (onStep) onStep(name);
    QString error;
    try {
        error = body();
    } catch (const std::exception& e) {
        error = systemerror::OfException(e);
        if (error.isEmpty()) error = name;
    } catch (...) {
        error = name;
    }
    if (error.isEmpty()) return;
    windows_.CloseSplash();
    station_.status.ShowWarning(error, 3);
}

// A folder is made unless one of exactly that name (letter case included) is there.
QString StartupSequence::EnsureFolder(const QString& name) {
    const QDir root(station_.folder.Root());
    const QStringList found = root.entryList({name}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (found.contains(name)) return {};
    if (root.mkdir(name)) return {};
    return QStringLiteral("Složku %1 nelze vytvořit (%2)")
        .arg(name, QDir::toNativeSeparators(root.filePath(name)));
}

void StartupSequence::Run() {
    Station& st = station_;
    CycleState& cycle = st.cycle;

    Step(QStringLiteral("splash"), [&] { windows_.ShowSplash(); return QString(); });
    Step(QStringLiteral("main window"), [&] { windows_.ShowMainWindow(); return QString(); });
    st.AccessLevel = 3;
    // LoadUsers writes the default users itself when no PASSWORD.CFG exists in any letter
    // case; checking the exact name here would overwrite a "password.cfg" brought over.
    Step(QStringLiteral("users"), [&] { return LoadUsers(st); });
    Step(QStringLiteral("PRUBEH"), [&] { return EnsureFolder(StationFolder::TrendFolder); });
    Step(QStringLiteral("AERO"), [&] { return EnsureFolder(StationFolder::AerosolFolder); });
    QCoreApplication::processEvents();
    Step(QStringLiteral("sound"), [&] { st.HasSoundDevice = windows_.HasSoundDevice(); return QString(); });

    Step(QStringLiteral("KOMIN.CFG"), [&] {
        StationSettings& s = st.settings;
        s.StackCoefB = s.StackCoefC = s.StackCoefD = 0;
        s.StackPipeA = s.StackPipeB = 0;
        return LoadOrWriteStackSettings(st);
    });
    Step(QStringLiteral("AERO.CFG"), [&] {
        st.settings.AerosolIntegralMode = 0;
        st.settings.TapeShiftEnabled = false;
        return LoadOrWriteAerosolSettings(st);
    });
    cycle.MidnightFlag = false;
    st.settings.BurstRecordMode = false;
    st.settings.NetMapOption = false;
    st.archive.GraphLogScale = false;
    cycle.DataPeriod = 1.0;
    cycle.CycleRunning = false;

    Step(QStringLiteral("IP_adresa_S.ini"), [&] {
        return stationaddress::LoadOrCreate(st)
                   ? QString()
                   : QStringLiteral("Soubor IP_adresa_S.ini nelze číst ani zapsat");
    });
    st.probes.ProbeSlotCount = ProbeTable::FilledSlots;
    cycle.ProbeStatus = QString(CycleState::SlotCount, QChar(probestatus::None));

    Step(QStringLiteral("DATABASE"), [&] {
        return EnsureYearDatabases(st, st.clock.Now().date().year());
    });
    // ZOLT_PC.CFG reports its own failures in a message box and rewrites the file. A file
    // that is there but damaged also goes to the banner; a missing one is a first start.
    Step(QStringLiteral("ZOLT_PC.CFG"), [&] {
        const bool present = QFileInfo::exists(
            StationFolder::FindCaseInsensitive(st.folder.Root(), StationFolder::PcSettings));
        const QString problem = LoadSavePcSettings(st, 1);
        return present ? problem : QString();
    });

    st.archive.RecordMeasuringTime = std::int32_t(numbers::RoundHalfEven(cycle.DataPeriod));
    st.archive.RecordValue = 0;
    cycle.GmFilterParameter = 20;
    cycle.GmSmoothedValue.fill(0);

    Step(QStringLiteral("frm_SETUP"), [&] { return windows_.LoadSetupForm(); });
    Step(QStringLiteral("access rights"), [&] { windows_.ApplyAccessRights(); return QString(); });
    st.status.SetPanelVisible(5, false);
    st.status.SetPanelVisible(6, false);

    cycle.AlarmEpisode.fill(0);
    cycle.AlarmCycles.fill(0);
    cycle.InfoWindowRequest.fill(false);
    for (int slot = 1; slot <= st.probes.ProbeSlotCount; ++slot) {
        cycle.FailureCount[size_t(slot)] = 0;
        QCoreApplication::processEvents();
        cycle.AccumulatedValue[size_t(slot)] = 0;
        cycle.AccumulatedSeconds[size_t(slot)] = 0;
        cycle.AccumulatedCycles[size_t(slot)] = 0;
    }

    cycle.CyclePaused = false;
    Step(QStringLiteral("CESTY.CFG"), [&] {
        LoadSaveSharePath(st, 1);
        // What the last run's end, or a crash, kept from the share goes there in the
        // background, before the databases the cycles change after it.
        CatchUpSharedCopies(st);
        return QString();
    });
    st.RunState = 1;
    for (int slot = 1; slot <= st.probes.ProbeSlotCount; ++slot)
        st.probes[slot].DeviceCode = QStringLiteral("?");
    cycle.CoverOnePeriod();
    Step(QStringLiteral("device codes"), [&] { QueryDeviceCodes(st); return QString(); });

    Step(QStringLiteral("DIDU.SKU"), [&] {
        // What was read of a damaged groups file stays; the banner names the file, since a
        // probe silently missing from its map is worse than a message.
        return LoadSaveGroups(st, 0);
    });
    for (int g : {2, 1}) {
        Step(QStringLiteral("map %1").arg(g), [&, g] {
            if (st.groups[g].Name.isEmpty()) return QString();
            st.groups.CurrentMap = g;
            windows_.ShowMap(g);
            st.groups.MenuEnabled[size_t(g)] = true;
            windows_.EnableGroupMenu(g);
            return QString();
        });
    }
    Step(QStringLiteral("ZOLT.INI"), [&] {
        // What the file holds is applied; a value it lacks or holds garbled leaves its
        // window as it is, and the banner says which lines were bad.
        WindowLayout layout;
        const QString problem = LoadSaveWindowLayout(st, 1, layout);
        windows_.ApplyWindowLayout(layout);
        return problem;
    });
    Step(QStringLiteral("arrange"), [&] {
        if (st.settings.WindowArrangement < 0) st.settings.WindowArrangement = 0;
        windows_.ArrangeWindows(st.settings.WindowArrangement);
        return QString();
    });
    QCoreApplication::processEvents();
    Step(QStringLiteral("remote probe settings"), [&] { return ImportRemoteProbeSettings(st); });
    Step(QStringLiteral("panels"), [&] {
        // The record question must not hide behind the splash.
        if (QFile::exists(st.folder.File(StationFolder::Panels))) windows_.CloseSplash();
        return CheckPanelsAndDownloadRecords(st);
    });
    Step(QStringLiteral("PANEL.CFG"), [&] { return LoadPanelTable(st); });
    Step(QStringLiteral("PANEL_S.CFG"), [&] { return LoadDataPanelTable(st); });
    Step(QStringLiteral("first cycle"), [&] {
        if (runCycle_) runCycle_(1);
        return QString();
    });
    cycle.CyclePaused = false;
    Step(QStringLiteral("main timer"), [&] { windows_.EnableMainTimer(); return QString(); });
}
