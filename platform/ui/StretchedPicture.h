#pragma once
#include <QLabel>

// A picture stretched to its rectangle that reports pointer moves over it.
// The stretched copy is made as soon as picture and size are known, so the
// first paint only draws it.
class StretchedPicture : public QLabel {
    Q_OBJECT
    // The picture by its file name, read by the quick reader of bitmaps.
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
public:
    explicit StretchedPicture(QWidget* parent = nullptr);
    void setPixmap(const QPixmap& picture);
    QString picture() const { return picture_; }
    void setPicture(const QString& path);

signals:
    void mouseMoved(QPoint position);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture stretched to the current size, made now if it is missing.
    const QPixmap& stretched();

    QString picture_;
    QPixmap stretched_;
};
