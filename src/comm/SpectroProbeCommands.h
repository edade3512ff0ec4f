#pragma once
#include <QtGlobal>

// Reply variables of the spectrometric probes KOB2 and KOB3, shared by the cycle and the
// probe's set-up window: station.comm.Replies<SpectroReplies>(). The reading the cycle takes
// (the activity, or the count of the channel asked) also goes into the current archive
// record (station.archive.RecordValue).
struct SpectroReplies {
    // The probe's parameters: read by "KOB2_R"/"KOB3_R", set by the set-up window, sent by
    // "KOB2_W"/"KOB3_W". D3, KF and the background belong to the KOB2 only.
    quint8 SpectroAddress = 0;
    qint16 SpectroD1 = 0;  // window "L_roi"
    qint16 SpectroD2 = 0;  // window "P_roi"
    qint16 SpectroD3 = 0;  // window "Pp_roi"
    qint16 SpectroVN = 0;  // "Vys_N"
    qint16 SpectroKF = 0;
    float SpectroBackground = 0;  // "Poza"

    // The last count answer: its measuring time in minutes and the channel counts (32-bit
    // unsigned on the wire). A KOB3 answer leaves K3 as the last KOB2 answer set it.
    qint32 SpectroMinutes = 0;
    double SpectroCountK1 = 0;
    double SpectroCountK2 = 0;
    double SpectroCountK3 = 0;
};
