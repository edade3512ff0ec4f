#pragma once
#include <QtGlobal>
#include <array>

// Reply and request variables of the aerosol monitor BYL-02 (probe type "BLY_02"), shared by
// the cycle, the monitor's window and the filter-tape change:
// station.comm.Replies<AerosolReplies>().
struct AerosolReplies {
    static constexpr int SpectrumChannels = 100;
    enum Side { Left = 0, Right = 1 };  // "L" and "P"

    // "D_BLY02": the data record. AerosolMeasuringTime is also what "R_BLY02" sends.
    qint32 AerosolMeasuringTime = 0;  // s
    float AerosolFlow = 0;            // ml/min
    qint16 AerosolTemperature = 0;    // deg C
    qint16 AerosolRecordCount = 0;
    qint32 AerosolCountS1L = 0, AerosolCountS2L = 0, AerosolCountS3L = 0;
    qint32 AerosolCountS1P = 0, AerosolCountS2P = 0, AerosolCountS3P = 0;
    bool AerosolMeasuring = false;    // also set by "S_BLY02"

    // "S_BLY02": the two 100-channel spectra, each replaced whole by a read of its side, and
    // the time T of the spectrum read last.
    std::array<std::array<qint32, SpectrumChannels>, 2> AerosolSpectra{};
    qint16 AerosolSpectrumExtra = 0;

    // "RP_BLY02": windows 1..3 of each detector and the gains ("WP_BLY02" sends the same
    // 14 bytes in this order).
    std::array<quint8, 3> AerosolRoiLeftLow{}, AerosolRoiLeftHigh{};
    std::array<quint8, 3> AerosolRoiRightLow{}, AerosolRoiRightHigh{};
    quint8 AerosolGainLeft = 0, AerosolGainRight = 0;

    // Sent by "F_BLY02", clamped into 0..255 by it.
    qint16 AerosolFlowSetpoint = 0;
};
