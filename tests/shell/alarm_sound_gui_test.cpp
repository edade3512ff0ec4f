#include "shell/ui/AlarmSound.h"
#include <QElapsedTimer>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A short mono 8-bit PCM wave file: a quarter second of a 440 Hz square tone.
QByteArray ShortTone() {
    constexpr quint32 rate = 8000;
    QByteArray samples;
    for (quint32 i = 0; i < rate / 4; ++i) samples.append(char((i * 440 * 2 / rate) % 2 ? 0xC0 : 0x40));
    auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
    auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
    QByteArray wav = "RIFF" + le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16) + le16(1) +
                     le16(1) + le32(rate) + le32(rate) + le16(1) + le16(8) + "data" +
                     le32(quint32(samples.size())) + samples;
    return wav;
}

TEST(AlarmSound, PlaysTheFileToItsEnd) {
    if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no sound device";
    QTemporaryDir dir;
    QFile file(dir.filePath("alarm.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ShortTone());
    file.close();
    AlarmSound sound;
    sound.PlayToEnd(file.fileName());
    EXPECT_TRUE(sound.PlayedWhole());
}

TEST(AlarmSound, MissingFilePlaysNothingAndReturns) {
    QTemporaryDir dir;
    AlarmSound sound;
    sound.PlayToEnd(dir.filePath("alarm.wav"));
    EXPECT_FALSE(sound.PlayedWhole());
}

}  // namespace
