#pragma once
#include "common/AlarmSoundPlayer.h"

// The alarm sound through Qt Multimedia, waited for to its end as the cycle expects.
class AlarmSound final : public AlarmSoundPlayer {
public:
    void PlayToEnd(const QString& path) override;
    // True when the last PlayToEnd got the sound played to its end.
    bool PlayedWhole() const { return playedWhole_; }

private:
    bool playedWhole_ = false;
};
