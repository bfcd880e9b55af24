/*
 * Shows a picture scaled to fill the label and emits mouseMoved with the pointer's position on
 * every move, tracking the mouse even with no button held.
 */
#include "platform/StretchedPicture.h"
#include "platform/PictureFile.h"
#include <QMouseEvent>
#include <QPixmapCache>

StretchedPicture::StretchedPicture(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setMouseTracking(true);
}

void StretchedPicture::setPicture(const QString& path)
{
    picture_ = path;
    // Several screens share a background: it is read once.
    QPixmap picture;
    // The cache is keyed by the path alone.
    if (!QPixmapCache::find(path, &picture)) {
        picture = QPixmap::fromImage(readPictureFile(path));
        QPixmapCache::insert(path, picture);
    }
    setPixmap(picture);
}

void StretchedPicture::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}
