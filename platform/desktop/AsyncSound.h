#pragma once
#include <QString>
#include <memory>

class QSoundEffect;

// Plays a sound file without ever waiting for it: each call restarts the
// sound from its beginning; a missing or unplayable file gives the
// desktop's alert sound.
class AsyncSound {
public:
    enum class Outcome { Played, Alert };
    AsyncSound();
    ~AsyncSound();
    // Alert when the file is known to be missing or unplayable; Played when
    // the sound plays or is being loaded to play, and a load that then fails
    // gives the alert as soon as it is known.
    Outcome play(const QString& relativePath);
    // How many alerts were given in place of the sound.
    int alerts() const { return alerts_; }

private:
    void alert();

    std::unique_ptr<QSoundEffect> effect_;  // made on first use: audio start-up costs
    QString source_;
    bool playWhenLoaded_ = false;  // a call came while the file was still loading
    int alerts_ = 0;
};
