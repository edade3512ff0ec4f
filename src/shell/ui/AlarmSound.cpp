#include "shell/ui/AlarmSound.h"
#include <QEventLoop>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {
// A sound that never reports its end (a device gone mid-way) must not hold the cycle.
constexpr int LongestSoundMs = 60000;
}  // namespace

void AlarmSound::PlayToEnd(const QString& path) {
    playedWhole_ = false;
    // Without an output the sound effect never reports an end: it would hold the caller for
    // the whole guard time and play nothing.
    if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty()) return;
    QSoundEffect effect;
    QEventLoop loop;
    bool started = false;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready && !started) {
            started = true;
            effect.play();
        } else if (effect.status() == QSoundEffect::Error) {
            loop.quit();
        }
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying() && started) {
            playedWhole_ = true;
            loop.quit();
        }
    });
    QTimer::singleShot(LongestSoundMs, &loop, &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(path));
    if (effect.status() == QSoundEffect::Ready) {
        started = true;
        effect.play();
    }
    if (effect.status() == QSoundEffect::Error) return;
    loop.exec();
}
