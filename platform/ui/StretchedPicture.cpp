#include "platform/ui/StretchedPicture.h"
#include "platform/ui/PictureFile.h"
#include <QMouseEvent>
#include <QPainter>

StretchedPicture::StretchedPicture(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setMouseTracking(true);
}

void StretchedPicture::setPixmap(const QPixmap& picture)
{
    QLabel::setPixmap(picture);
    stretched_ = QPixmap();
    stretched();
}

void StretchedPicture::setPicture(const QString& path)
{
    picture_ = path;
    setPixmap(QPixmap::fromImage(readPictureFile(path)));
}

const QPixmap& StretchedPicture::stretched()
{
    const QPixmap source = pixmap();
    const qreal ratio = devicePixelRatio();
    const QSize size = contentsRect().size() * ratio;
    if (!source.isNull() && !size.isEmpty() && stretched_.size() != size) {
        // Smooth, as the label would stretch it itself.
        stretched_ = QPixmap::fromImage(source.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        stretched_.setDevicePixelRatio(ratio);
    }
    return stretched_;
}

void StretchedPicture::paintEvent(QPaintEvent* event)
{
    if (pixmap().isNull() || stretched().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.drawPixmap(contentsRect().topLeft(), stretched_);
}

void StretchedPicture::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}
