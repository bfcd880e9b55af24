#include "platform/StretchedPicture.h"
#include "platform/PictureFile.h"
#include <QMouseEvent>

StretchedPicture::StretchedPicture(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setMouseTracking(true);
}

void StretchedPicture::setPicture(const QString& path)
{
    picture_ = path;
    setPixmap(QPixmap::fromImage(readPictureFile(path)));
}

void StretchedPicture::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}
