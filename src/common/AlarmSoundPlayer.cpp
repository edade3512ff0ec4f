/*
 * The tones' wave is written to a temporary file and played through PlayToEnd; the file is removed
 * when PlayTones returns.
 */
#include "common/AlarmSoundPlayer.h"
#include <QDir>
#include <QTemporaryFile>

void AlarmSoundPlayer::PlayTones(const QList<Tone>& tones) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zolt-tones-XXXXXX.wav"));
    if (!file.open()) return;
    const QByteArray wave = ToneWave(tones);
    if (file.write(wave) != wave.size() || !file.flush()) return;
    file.close();
    PlayToEnd(file.fileName());
}
