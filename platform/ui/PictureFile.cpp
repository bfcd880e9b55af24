/*
 * Reads picture files, with a fast path for uncompressed 24-bit bitmaps. The header fields are
 * read at fixed little-endian offsets and checked, then the pixel rows are wrapped in place and
 * converted. Any file that fails a check goes to QImage's own reader.
 */
#include "platform/ui/PictureFile.h"
#include <QFile>
#include <QtEndian>

namespace {

// The rows of a BI_RGB bitmap with 24 bits a pixel; null for anything else.
QImage plainBitmap(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    // 54 bytes is a 14-byte file header plus the 40-byte smallest info header accepted below.
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(data + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(data + 14);
    const qint32 width = qFromLittleEndian<qint32>(data + 18);
    const qint32 height = qFromLittleEndian<qint32>(data + 22);
    const quint16 planes = qFromLittleEndian<quint16>(data + 26);
    const quint16 bits = qFromLittleEndian<quint16>(data + 28);
    const quint32 compression = qFromLittleEndian<quint32>(data + 30);
    if (headerSize < 40 || planes != 1 || bits != 24 || compression != 0 || width <= 0 || height == 0
        || width > 32768 || height > 32768 || height < -32768)
        return {};
    const qsizetype rows = qAbs(height);
    // Each row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    // The check divides instead of multiplying rows by stride, so the product cannot overflow.
    if (offset < 14 + headerSize || offset > size || (size - offset) / stride < rows)
        return {};
    // Rows run bottom-up unless the height is negative.
    const QImage view(data + offset, width, int(rows), stride, QImage::Format_BGR888);
    // The view only borrows the array's bytes; the conversion gives the image a copy of its own
    // before the array is freed.
    const QImage image = view.convertToFormat(QImage::Format_RGB32);
    return height > 0 ? image.mirrored() : image;
}

} // namespace

QImage readPictureFile(const QString& path)
{
    QFile file(path);
    if (path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) && file.open(QIODevice::ReadOnly)) {
        const QImage image = plainBitmap(file.readAll());
        if (!image.isNull())
            return image;
    }
    return QImage(path);
}
