#include "exchange/FileText.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

FileText decodeFileText(const QByteArray& bytes, const QString& fileName)
{
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    if (body.trimmed().isEmpty())
        return {{}, QStringLiteral("Файл «%1» пуст: в нём нет ни одного вопроса").arg(fileName)};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        return {{},
                QStringLiteral("Файл «%1» не в кодировке UTF-8 (возможно, в Windows-1251): сохраните его "
                               "в UTF-8 и повторите импорт. Ничего не импортировано")
                    .arg(fileName)};
    return {std::move(text), {}};
}

FileText readFileText(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, f.errorString())};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, f.errorString())};
    return decodeFileText(bytes, name);
}
