#pragma once
#include <QByteArray>
#include <QList>

// A plain tone: its pitch and how long it sounds.
struct Tone {
    int frequencyHz = 0;
    int durationMs = 0;
    bool operator==(const Tone&) const = default;
};

// A PCM wave file of the tones one after the other: mono, 16-bit, ToneSampleRate samples a
// second, each tone a sine at half the full scale that starts at phase 0 (so a tone of whole
// periods ends without a click).
inline constexpr int ToneSampleRate = 8000;
QByteArray ToneWave(const QList<Tone>& tones);
