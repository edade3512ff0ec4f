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
    // The count and measuring time of the reading (RecordValue, RecordMeasuringTime) came in
    // the probe's turn: with its "N" answer, or from the file of the station that serves it,
    // whose value is the count (the measuring time being the one credited to the record).
    bool GmReadingAnswered = false;
    // The TRV3D's "N_TRV3D" answer: the dose rate (nano-units) and the count. A served probe's
    // file holds the one its reading is: the dose rate in a dose unit, else the count.
    double Trv3dDoseRate = 0;
    double Trv3dCount = 0;
    bool Trv3dDoseRateAnswered = false;
    bool Trv3dCountAnswered = false;
    qint16 GmRecordFlag = 0;  // first data byte of a "Z" record answer
    // The record number the last "Z" request asked for. The request's parameter travels in
    // Answer, which a caller passing AnswerBuffer finds emptied before the answer arrives.
    int GmRecordNumber = 0;
};
