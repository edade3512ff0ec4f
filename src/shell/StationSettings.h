#pragma once
#include <QDateTime>
#include <QTime>
#include <cstdint>

// The station's own settings kept in small files of the station folder between runs.
// The member initialisers are the start values that hold until the files are read.
struct StationSettings {
    // ZOLT_PC.CFG: the range of the last archive query and two switches of the setup window.
    QDateTime ArchiveFrom;
    QDateTime ArchiveTo;
    bool BurstRecordMode = false;  // "mód BREN": twelve records 10 s apart after an alarm
    bool NetMapOption = false;     // "mapa S": only stored and shown

    // ZOLT.INI: 0 cascade, 1 one above the other, 2 side by side.
    int WindowArrangement = 0;

    // KOMIN.CFG: velocity curve of the stack flow transducer and the stack pipe.
    // The coefficients are read in single precision even though they are kept as double.
    double StackCoefA = 0;
    double StackCoefB = 0;
    double StackCoefC = 0;
    double StackCoefD = 0;
    float StackPipeA = 0;
    float StackPipeB = 0;

    // AERO.CFG: aerosol monitor display mode and the daily filter-tape shift.
    std::uint8_t AerosolIntegralMode = 0;  // 0 count rate, 1 integral
    bool TapeShiftEnabled = false;
    QTime TapeShiftTime = QTime(0, 0, 0);
};
