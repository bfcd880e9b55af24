#pragma once
#include <QImage>
#include <QString>

// Reads a picture file (a resource path or a file). An uncompressed 24-bit
// bitmap, the kind the screens' backgrounds are, is read straight from its
// bytes, many times faster than the general image reader; every other
// file goes to that reader. A null image when the file cannot be read.
QImage readPictureFile(const QString& path);
