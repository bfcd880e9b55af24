#pragma once
// The text of a question file: UTF-8 with or without a byte order mark. A
// file that is empty or in another encoding is refused, never guessed at.
#include <QByteArray>
#include <QString>

struct FileText {
    QString text;
    QString refusal;  // non-empty: the file cannot be read as text
};

FileText decodeFileText(const QByteArray& bytes, const QString& fileName);
FileText readFileText(const QString& path);
