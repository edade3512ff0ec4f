#pragma once
#include "archive/ArchiveState.h"
#include "comm/TransactionState.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/StationFolder.h"
#include "common/StatusModel.h"
#include "cycle/CycleState.h"
#include "devices/DeviceState.h"
#include "displays/DisplayState.h"
#include "setup/ProbeTable.h"
#include "shell/StationSettings.h"
#include "shell/UserTable.h"

// The shared state of one station for the whole run. main owns it and passes it by
// reference; there are no globals, so two stations can live in one test process.
class Station {
public:
    Station(const QString& folder, Clock& clock, Prompt& prompt)
        : folder(folder), clock(clock), prompt(prompt) {}
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    StationFolder folder;
    Clock& clock;
    Prompt& prompt;
    StatusModel status;

    // 1 normal, 6 stop requested (bus scan), 5 program ending: every wait returns at once.
    int RunState = 1;
    int AccessLevel = 3;
    bool HasSoundDevice = false;

    StationSettings settings;
    UserTable users;
    ProbeTable probes;
    TransactionState comm;
    CycleState cycle;
    ArchiveState archive;
    DisplayState displays;
    DeviceState devices;
};
