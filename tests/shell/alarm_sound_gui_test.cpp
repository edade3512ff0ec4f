#include "common/ToneWave.h"
#include "shell/ui/AlarmSound.h"
#include "support/PatientWait.h"
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool HasSoundOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

TEST(AlarmSound, PlaysTheFileToItsEnd) {
    if (!HasSoundOutput()) GTEST_SKIP() << "no sound device";
    QTemporaryDir dir;
    QFile file(dir.filePath("alarm.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToneWave({{440, 250}}));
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

// Tones play through the same output as the alarm: heard whole where there is a sound device;
// without one nothing plays and the call returns at once instead of waiting out the guard
// time (a minute) for an end that never comes. Counted as the test's processes' own time
// (RestWhile): a busy machine never counts, and a wait for that end rests all the guard time;
// 200 ms of tones are far within the bound.
TEST(AlarmSound, TonesPlayWholeWhereThereIsASoundDevice) {
    AlarmSound sound;
    const qint64 restedMs = RestWhile([&] { sound.PlayTones({{200, 100}, {100, 100}}); });
    EXPECT_EQ(sound.PlayedWhole(), HasSoundOutput());
    EXPECT_LT(restedMs, 30000) << "waited for an end that never comes";
}

}  // namespace
