#pragma once
#include <QString>
#include <cstdint>

// One probe slot as the rest of the station sees it. The configuration fields are built from
// one row of the configuration grid (columns in brackets); Value, AlarmActive and DeviceCode
// are written at run time and emptied whenever the table is rebuilt.
//
// Each field is a single value: no file or device ever holds more than one per slot.
struct ProbeRecord {
    QString Type;              // [1] type code, e.g. "TRV3D"; "HUR16" for a display-panel module
    std::int16_t Address = 0;  // [2] bus address (module number of a "VASK")
    double Value = 0;          // current evaluated value, written by the cycle
    QString Unit;              // [5] "uSv/h", "cps", ...
    float RangeMin = 0;        // [6] bar-graph range
    float RangeMax = 0;        // [7]
    float Alarm1 = 0;          // [8] alarm limits
    float Alarm2 = 0;          // [9]
    float Alarm3 = 0;          // [10]
    QString EmailSignal;       // [16] "Ne / Ne" .. "Adr2 / Ano": e-mail recipient / sound
    QString Name;              // [12] probe name
    QString Connection;        // [14] "RS485:3", "10.0.0.5:10001", "FILE:<folder>", "RANDOM"
    bool Active = false;       // [15] "ANO": measured and archived
    double Background = 0;     // [17] subtracted from the measured value
    std::int16_t NormalPeriod = 0;  // [3] seconds between archive records
    std::int16_t AlarmPeriod = 0;   // [4] the same while in alarm
    bool AlarmActive = false;  // the value is at or above Alarm1 in this cycle
    QString DeviceCode;        // the device's identification answer, or "?"
    QString Configuration;     // [13] per-type configuration text (fixed character positions)

    bool operator==(const ProbeRecord&) const = default;
};
