/*
 * Renders a list of tones into an in-memory WAV file. The samples for all tones are generated
 * first, then a 44-byte RIFF header is built around their byte count and placed in front of them.
 */
#include "common/ToneWave.h"
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {

template <typename T>
void AppendLittleEndian(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

constexpr quint16 ToneBitsPerSample = 16;
constexpr double ToneAmplitude = 16383;

}  // namespace

QByteArray ToneWave(const QList<Tone>& tones) {
    QByteArray samples;
    for (const Tone& tone : tones) {
        // count = 8000 * ms / 1000, so 250 ms gives 2000 samples. A negative duration gives none,
        // and the 64-bit product cannot overflow.
        const qint64 count = qint64(ToneSampleRate) * std::max(tone.durationMs, 0) / 1000;
        // The phase step per sample: at 440 Hz it is 2π·440/8000 ≈ 0.346 rad. i restarts at 0 for
        // each tone, so each tone starts at phase 0.
        const double step = 2 * std::numbers::pi * tone.frequencyHz / ToneSampleRate;
        for (qint64 i = 0; i < count; ++i)
            AppendLittleEndian(samples, qint16(std::lround(ToneAmplitude * std::sin(step * double(i)))));
    }
    constexpr quint16 blockAlign = ToneBitsPerSample / 8;
    QByteArray wav("RIFF");
    // 36 counts the header bytes after this field that precede the samples: "WAVE" (4), the fmt
    // chunk (8 + 16) and the data chunk's own header (8).
    AppendLittleEndian(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    AppendLittleEndian(wav, quint32(16));  // size of the format block
    AppendLittleEndian(wav, quint16(1));   // PCM
    AppendLittleEndian(wav, quint16(1));   // mono
    AppendLittleEndian(wav, quint32(ToneSampleRate));
    // Byte rate: 8000 samples a second × 2 bytes = 16000.
    AppendLittleEndian(wav, quint32(ToneSampleRate * blockAlign));
    AppendLittleEndian(wav, blockAlign);
    AppendLittleEndian(wav, ToneBitsPerSample);
    wav.append("data");
    AppendLittleEndian(wav, quint32(samples.size()));
    return wav + samples;
}
