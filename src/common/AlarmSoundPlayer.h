#pragma once
#include "common/ToneWave.h"
#include <QList>
#include <QString>

// Plays the alarm sound for the cycle. The cycle waits until the sound has ended, so one
// alarm is heard whole before the next cycle can start another.
class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Plays the wave file to its end; a missing or unreadable file plays nothing.
    virtual void PlayToEnd(const QString& path) = 0;
    // Plays the tones one after the other, to their end, as a wave file of them played by
    // PlayToEnd; when no temporary file can be written nothing is played.
    virtual void PlayTones(const QList<Tone>& tones);
};
