/*
 * Writes through QSaveFile, which keeps the bytes in a temporary file until commit renames it over
 * the target. Any failure returns a message and leaves the target as it was.
 */
#include "exchange/SavedFile.h"
#include <QSaveFile>

QString saveWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Не удалось создать файл «%1»: %2").arg(path, f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, why);
    }
    if (!f.commit())
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString());
    return {};
}
