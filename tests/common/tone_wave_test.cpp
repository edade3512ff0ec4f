#include "common/AlarmSoundPlayer.h"
#include "common/ToneWave.h"
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

// The tones the station sounds without a wave file of its own: the samples it writes, and how
// they reach the player of the alarm sound.
namespace {

template <typename T>
T LittleEndianAt(const QByteArray& bytes, int at) {
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// The distances between the rising zero crossings of samples [from, to), in samples.
QList<int> RisingCrossingSpacings(const QByteArray& data, int from, int to) {
    QList<int> spacings;
    int last = -1;
    for (int i = from + 1; i < to; ++i) {
        const qint16 before = LittleEndianAt<qint16>(data, 2 * (i - 1));
        const qint16 now = LittleEndianAt<qint16>(data, 2 * i);
        if (before < 0 && now >= 0) {
            if (last >= 0) spacings << i - last;
            last = i;
        }
    }
    return spacings;
}

TEST(ToneWave, ThePcmHeaderAndEachToneAtItsPitchForItsTime) {
    const QList<Tone> tones = {{200, 100}, {100, 100}, {400, 50}};
    const QByteArray wav = ToneWave(tones);
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(LittleEndianAt<quint32>(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndianAt<quint32>(wav, 16), 16u);
    EXPECT_EQ(LittleEndianAt<quint16>(wav, 20), 1);      // PCM
    EXPECT_EQ(LittleEndianAt<quint16>(wav, 22), 1);      // mono
    EXPECT_EQ(LittleEndianAt<quint32>(wav, 24), 8000u);  // samples a second
    EXPECT_EQ(LittleEndianAt<quint32>(wav, 28), 16000u); // bytes a second
    EXPECT_EQ(LittleEndianAt<quint16>(wav, 32), 2);
    EXPECT_EQ(LittleEndianAt<quint16>(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    const QByteArray data = wav.mid(44);
    ASSERT_EQ(LittleEndianAt<quint32>(wav, 40), quint32(data.size()));
    // 100 + 100 + 50 ms at 8000 samples a second.
    ASSERT_EQ(data.size(), 2 * (800 + 800 + 400));

    struct Segment {
        int from, to, period;  // samples
    };
    for (const Segment& s : {Segment{0, 800, 40}, Segment{800, 1600, 80}, Segment{1600, 2000, 20}}) {
        SCOPED_TRACE(s.from);
        // Whole periods: a crossing every period, from the second period on.
        const QList<int> spacings = RisingCrossingSpacings(data, s.from, s.to);
        EXPECT_EQ(spacings, QList<int>((s.to - s.from) / s.period - 2, s.period));
        // Each tone starts at phase 0, rising.
        EXPECT_EQ(LittleEndianAt<qint16>(data, 2 * s.from), 0);
        EXPECT_GT(LittleEndianAt<qint16>(data, 2 * (s.from + 1)), 0);
    }
    // Loud enough to be heard, never clipped.
    qint16 loudest = 0;
    for (int i = 0; i < data.size() / 2; ++i)
        loudest = std::max<qint16>(loudest, std::abs(LittleEndianAt<qint16>(data, 2 * i)));
    EXPECT_GT(loudest, 8000);
    EXPECT_LT(loudest, 32767);
}

// A player that keeps what it was given to play.
class WaveRecorder final : public AlarmSoundPlayer {
public:
    void PlayToEnd(const QString& path) override {
        paths << path;
        QFile file(path);
        waves << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    QStringList paths;
    QList<QByteArray> waves;
};

// The tones go to the player as one wave file of them, played as the alarm sound is; the
// file is gone afterwards.
TEST(AlarmSoundPlayer, TonesArePlayedAsAWaveFileOfThem) {
    WaveRecorder player;
    const QList<Tone> tones = {{200, 100}, {100, 100}};
    player.PlayTones(tones);
    ASSERT_EQ(player.waves.size(), 1);
    EXPECT_EQ(player.waves[0], ToneWave(tones));
    EXPECT_TRUE(player.paths[0].endsWith(QStringLiteral(".wav"))) << player.paths[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(player.paths[0]));
}

}  // namespace
