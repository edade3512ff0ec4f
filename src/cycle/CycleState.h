#pragma once
#include "common/Numbers.h"
#include "cycle/PauseFlag.h"
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <random>

// Status codes of one probe slot, as published in the current-data line.
namespace probestatus {
constexpr char None = '0';     // not evaluated since start-up
constexpr char Off = 'S';      // switched off
constexpr char Failure = 'P';  // probe failure
constexpr char Normal = 'M';   // measured, below limit 1
constexpr char Alarm1 = '1';
constexpr char Alarm2 = '2';
constexpr char Alarm3 = '3';
}  // namespace probestatus

// Three-stage count-rate filter of one probe slot: previous and current output per stage.
struct RateFilterState {
    float Stage1Prev = 0, Stage1 = 0;
    float Stage2Prev = 0, Stage2 = 0;
    float Stage3Prev = 0, Stage3 = 0;
};

// What the cycle remembers of one aerosol monitor between its channels and cycles. Every
// monitor has its own, so two monitors in one configuration do not mix their counters.
struct AerosolMonitorMemory {
    std::array<float, 6> LastCounts{};  // counter of channel c at its last conversion
    std::array<float, 6> LastTime{};    // the monitor's measuring time then (s)
    float CountRate = 0;
    QString ErrorText;                  // error answer of this monitor's last request, or ""
    qint64 AnsweredCycle = -1;          // cycle number of the last D_BLY02 exchange
    // The monitor's last answer, shared by its channel slots within the cycle.
    std::array<double, 4> Counts{};     // S1L, S2L, S1P, S2P
    double Flow = 0;                    // ml/min
    double Temperature = 0;             // deg C
    qint64 MeasuringTime = 0;           // s
    bool Measuring = false;             // the monitor said it is measuring
};

// One eight-channel input module: one request per cycle serves all its channel slots.
struct InputModuleMemory {
    qint64 AnsweredCycle = -1;        // cycle number of the last D8 exchange
    std::array<qint64, 9> Values{};   // channels 1..8 of that exchange (-1 after a failure)
    QByteArray Answer;                // its answer or result code
};

// The state of the measurement cycle, shared by the main timer, the setup and service
// windows and the cycle itself. Flags are plain booleans; the pause signals its changes.
struct CycleState {
    static constexpr int SlotCount = 64;  // slots 1..64 are measured and published
    static constexpr bool IsSlot(int slot) { return slot >= 1 && slot <= SlotCount; }
    // Per-slot arrays are indexed by slot number; index 0 is unused and index 65 (the
    // cursor's value after a pass) is valid too, so no slot index can run off the end.
    static constexpr int SlotArraySize = SlotCount + 2;
    template <class T>
    using PerSlot = std::array<T, SlotArraySize>;

    // --- shared with the main timer ---
    double DataPeriod = 1.0;     // seconds; from DIDU.CFG, 3.0 while module records are read
    PauseFlag CyclePaused;       // due ticks only count the period
    bool CycleRunning = false;   // the tick is running RunDataCycle
    qint32 ElapsedPeriods = 1;   // data periods the next cycle covers
    // Seconds those periods fall short of DataPeriod x ElapsedPeriods: the schedule restarts
    // at midnight, so for a period that does not divide a day the interval from the day's
    // last cycle to midnight is shorter than a period. Added by the due tick at midnight.
    qint64 MidnightShortfall = 0;
    QDateTime CycleTime;         // time of the latest due tick; invalid before the first one
    bool MidnightFlag = false;   // a due tick fell on 00:00:00
    int CurrentProbe = 0;        // slot being served; SlotCount + 1 after a pass
    QDateTime LastCycleEnd;      // when the last cycle's probes were done (daily tasks)
    QString RecordReadoutError;  // why device records stayed unarchived in this cycle

    // The seconds of measuring a cycle credits to a probe served now: the periods it
    // covers, less what midnight cut off them, as a whole number (halves to even).
    qint64 MeasuringSeconds() const {
        return qint64(numbers::RoundHalfEven(DataPeriod * ElapsedPeriods - double(MidnightShortfall)));
    }
    // After a cycle, at start-up and when measuring restarts: the next cycle covers one
    // whole period.
    void CoverOnePeriod() {
        ElapsedPeriods = 1;
        MidnightShortfall = 0;
    }

    // --- status of every slot, published in DIDU.AKT ---
    QString ProbeStatus = QString(SlotCount, QChar(probestatus::None));
    QChar StatusOf(int slot) const {
        return slot >= 1 && slot <= SlotCount ? ProbeStatus.at(slot - 1) : QChar();
    }
    void SetStatus(int slot, QChar code) {
        if (slot >= 1 && slot <= SlotCount) ProbeStatus[slot - 1] = code;
    }

    // --- per-probe state of the cycle ---
    PerSlot<float> DemoFactor{};            // amplitude of "RANDOM" demonstration values
    std::mt19937 DemoRandom{std::random_device{}()};
    PerSlot<double> AccumulatedValue{};     // sum of evaluated values since the last record
    PerSlot<qint64> AccumulatedSeconds{};   // seconds measured since the last record
    PerSlot<qint64> AccumulatedCycles{};    // good answers since the last record
    PerSlot<double> AddedThisCycle{};       // what this cycle's value added to the sum
    PerSlot<int> FailureCount{};            // failed answers and GM fault bits in a row
    PerSlot<int> GmFaultCount{};            // GM data answers in a row carrying the fault bit
    PerSlot<std::uint8_t> AlarmEpisode{};   // 0 none, 1 began, 2.. counted, 255 closed
    PerSlot<qint32> AlarmCycles{};          // consecutive cycles in alarm
    PerSlot<bool> InfoWindowRequest{};      // the information window asks for exchanges
    PerSlot<bool> BarRowLoaded{};           // the bar-graph layout has placed the row

    // --- filters, kept from start-up for the whole run ---
    PerSlot<RateFilterState> RateFilters{};  // SmoothProbeRate
    PerSlot<float> GmSmoothedValue{};        // CorrectAndSmoothGmRate
    float GmFilterParameter = 20;

    // --- request dispatch ---
    std::uint8_t AerosolChannel = 0;     // channel of the aerosol probe being served (0..5)
    std::uint8_t FlowAlarmCycles = 0;    // cycles of the stack-flow alarm in a row, 0..5
    std::map<QString, AerosolMonitorMemory> AerosolMonitors;  // by monitor (link, port, address)
    std::map<QString, InputModuleMemory> InputModules;  // by module (link, port, address)
    qint64 CycleNumber = 0;              // passes run since start-up

    // Status colours chosen last: back and fore, as colour values r + 256 g + 65536 b.
    std::array<std::uint32_t, 2> StatusColours{};

    // Start-up and "&Měření": counters, accumulators and episodes of every slot back to 0.
    void ResetProbeCounters() {
        AccumulatedValue.fill(0);
        AccumulatedSeconds.fill(0);
        AccumulatedCycles.fill(0);
        FailureCount.fill(0);
        GmFaultCount.fill(0);
        AlarmEpisode.fill(0);
    }
    // The whole per-probe state as the start-up leaves it.
    void ResetForStartUp() {
        ResetProbeCounters();
        AlarmCycles.fill(0);
        FlowAlarmCycles = 0;
        InfoWindowRequest.fill(false);
        ProbeStatus = QString(SlotCount, QChar(probestatus::None));
        CoverOnePeriod();
        MidnightFlag = false;
        CycleRunning = false;
        CyclePaused = false;
    }
};
