#pragma once
// Files the exchange writes appear whole or not at all: written beside the
// target and renamed into place.
#include <QByteArray>
#include <QString>

// An empty string when written, otherwise why not (the target untouched).
QString saveWholeFile(const QString& path, const QByteArray& bytes);
