#pragma once
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <optional>

// What one probe's turn in the cycle obtained: the answer (or result code) of its request
// and the reading that came with it. Every slot starts from an empty reading, so nothing
// read from one probe can end up in the next.
struct ProbeReading {
    QByteArray answer;          // the decoded answer or a result code; "" when nothing came
    bool requestSent = false;   // a request went out (or demonstration values were made)
    float value = 0;            // RecordValue
    qint32 measuringTime = 1;   // RecordMeasuringTime, seconds
    float temperature = 0;      // RecordT
    float humidity = 0;         // RecordH
    std::optional<quint8> gmStatus;      // status byte of a GM probe's data answer
    std::optional<QChar> remoteStatus;   // the serving station's code (file link)
    bool withoutReading = false;         // the file link gave no reading (remoteStatus says why)
    std::optional<QDateTime> readingTime; // the serving station's time of its value (file link)
    std::optional<QChar> statusOverride; // "P" for a module channel its module flags
    double spectroK1 = 0, spectroK2 = 0; // spectrometric channel counts
    // The aerosol monitor's answer, for BLY_02 channels.
    qint64 aerosolMeasuringTime = 0;
    double aerosolFlow = 0;
};
