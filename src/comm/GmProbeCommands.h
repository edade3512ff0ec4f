#pragma once
#include <QtGlobal>

// Reply variables of the GM probes (TRV3D, TRV4T) and the ZI16 module, shared by the cycle,
// the probe information window and the writing of parameters into probes:
// station.comm.Replies<GmReplies>(). The readings themselves go into the current archive
// record (station.archive.RecordValue, RecordMeasuringTime).
struct GmReplies {
    // The TRV4T's three alarm limits in counts per second (0..65535); read by "LRP" and
    // "LRL"+n, sent by "LWP" and "LRLw"+n.
    qint32 GmLimit1 = 0;
    qint32 GmLimit2 = 0;
    qint32 GmLimit3 = 0;
    // Record periods in the normal and the alarm state: minutes in the one-byte form
    // ("LRT"/"LRTw"), seconds in the parameter block ("LRP"/"LWP").
    qint32 GmRecordNormal = 0;
    qint32 GmRecordAlarm = 0;
    quint8 GmStatus = 0;      // status byte of the "N" answer; bit 7 is a probe fault
    qint16 GmDataByte9 = 0;   // records stored in the probe, from the "N" answer
    // GmStatus and GmDataByte9 hold an "N" answer of the probe in its turn: the cycle forgets
    // every reply at the start of a probe's turn, so a silent probe has none.
    bool GmDataAnswered = false;
    qint16 GmRecordFlag = 0;  // first data byte of a "Z" record answer
    // The record number the last "Z" request asked for. The request's parameter travels in
    // Answer, which a caller passing AnswerBuffer finds emptied before the answer arrives.
    int GmRecordNumber = 0;
};
