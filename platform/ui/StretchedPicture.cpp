#include "platform/ui/StretchedPicture.h"
#include "platform/ui/PictureFile.h"
#include <QMouseEvent>
#include <QPainter>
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
    if (!QPixmapCache::find(path, &picture)) {
        picture = QPixmap::fromImage(readPictureFile(path));
        QPixmapCache::insert(path, picture);
    }
    setPixmap(picture);
}

void StretchedPicture::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Stretched as it is drawn, filtered: the label would first make a
    // stretched copy, which costs the first paint twice as much.
    QPainter painter(this);
    drawFrame(&painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(contentsRect(), picture);
}

void StretchedPicture::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}
