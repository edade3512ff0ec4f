#pragma once
#include "archive/ArchiveState.h"
#include "archive/ShareCopier.h"
#include "comm/CommLog.h"
#include "comm/TransactionState.h"
#include "common/AlarmSoundPlayer.h"
#include "common/Clock.h"
#include "common/MainTimerSwitch.h"
#include "common/Prompt.h"
#include "common/StationFolder.h"
#include "common/StatusModel.h"
#include "cycle/CycleState.h"
#include "devices/DeviceState.h"
#include "devices/PanelTables.h"
#include "displays/DisplayState.h"
#include "displays/Groups.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTable.h"
#include "shell/FormRegistry.h"
#include "shell/MailForm.h"
#include "shell/StationSettings.h"
#include "shell/UserTable.h"

// The shared state of one station for the whole run. main owns it and passes it by
// reference; there are no globals, so two stations can live in one test process.
class Station {
public:
    Station(const QString& folder, Clock& clock, Prompt& prompt)
        : folder(folder), clock(clock), prompt(prompt) {
        commlog::ConnectCommLog(*this);
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    StationFolder folder;
    Clock& clock;
    Prompt& prompt;
    StatusModel status;
    FormRegistry forms;  // loaded windows by name (IsFormLoaded)

    // 1 normal, 6 stop requested (bus scan), 5 program ending: every wait returns at once.
    static constexpr int ProgramEnding = 5;
    int RunState = 1;
    int AccessLevel = 3;
    bool HasSoundDevice = false;
    // The main window's timer; none without a window (tests, tools).
    MainTimerSwitch* mainTimer = nullptr;
    // Where the alarm sound plays; none without a window.
    AlarmSoundPlayer* alarmSound = nullptr;

    StationSettings settings;
    UserTable users;
    ProbeTable probes;
    ProbeGrid setupGrid;  // cells of the configuration grid, the source of the probe table
    TransactionState comm;
    CycleState cycle;
    ArchiveState archive;
    DisplayState displays;
    DeviceState devices;
    GroupTable groups;    // the two probe groups and their maps (DIDU.SKU)
    PanelTables panels;   // display panels (PANEL.CFG, PANEL_S.CFG)
    MailForm mail;        // the e-mail window's controls and the mailer behind them
    // Copies changed databases into the shared folder off the cycle's thread; last, so it
    // ends (finishing its copies) before anything else of the station goes.
    ShareCopier shareCopier;
};
