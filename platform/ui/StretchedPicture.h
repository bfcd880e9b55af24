#pragma once
#include <QLabel>

// A picture stretched to its rectangle that reports pointer moves over it.
class StretchedPicture : public QLabel {
    Q_OBJECT
    // The picture by its file name, read by the quick reader of bitmaps.
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
public:
    explicit StretchedPicture(QWidget* parent = nullptr);
    QString picture() const { return picture_; }
    void setPicture(const QString& path);

signals:
    void mouseMoved(QPoint position);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
};
