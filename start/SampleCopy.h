#pragma once
#include <QString>
#include <QStringList>

struct SampleCopy {
    QStringList added;  // files put into the copy, relative to it
    QString error;      // in Russian; empty on success
};

// Makes `copy` hold every file of `sample`, never replacing one it has: a new
// copy appears whole or not at all; an existing one only gets back what is
// missing (a deleted Base.mdb, say). The files are the user's to write.
SampleCopy copySample(const QString& sample, const QString& copy);
