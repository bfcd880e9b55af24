#include "platform/desktop/AsyncSound.h"
#include "platform/core/CoursePath.h"
#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

AsyncSound::AsyncSound() = default;
AsyncSound::~AsyncSound() = default;

void AsyncSound::alert()
{
    QApplication::beep();
    ++alerts_;
}

AsyncSound::Outcome AsyncSound::play(const QString& relativePath)
{
    const QString path = courseFilePath(relativePath);
    if (!QFileInfo(path).isFile()) {
        alert();
        return Outcome::Alert;
    }
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
        // The file is read in the background: whether it plays is known
        // only then, after the call that asked for it has returned.
        QObject::connect(effect_.get(), &QSoundEffect::statusChanged, effect_.get(), [this] {
            const QSoundEffect::Status status = effect_->status();
            if (status == QSoundEffect::Loading || status == QSoundEffect::Null)
                return;
            if (status == QSoundEffect::Error && playWhenLoaded_)
                alert();
            playWhenLoaded_ = false;
        });
    }
    if (source_ != path) {
        source_ = path;
        playWhenLoaded_ = false;
        effect_->setSource(QUrl::fromLocalFile(path));
    }
    if (effect_->status() == QSoundEffect::Error) {
        alert();
        return Outcome::Alert;
    }
    if (effect_->status() != QSoundEffect::Ready)
        playWhenLoaded_ = true;
    effect_->play();  // restarts a sound still playing; waits for a load under way
    return Outcome::Played;
}
