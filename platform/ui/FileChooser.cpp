#include "platform/ui/FileChooser.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

FileChooser& current()
{
    static FileChooser chooser;
    return chooser;
}

} // namespace

QString chooseFile(QWidget* parent, FileChoice choice, const QString& caption, const QString& filters)
{
    if (current())
        return current()(parent, choice, caption, filters);
    // A file to read is looked for in the course folder, where the program runs.
    if (choice == FileChoice::Open)
        return QFileDialog::getOpenFileName(parent, caption, QDir::currentPath(), filters);
    QString selected;
    QString path = QFileDialog::getSaveFileName(parent, caption, saveFolder(), filters, &selected);
    // The format goes by the extension: a name typed without one gets the
    // chosen filter's.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        static const QRegularExpression firstPattern(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = firstPattern.match(selected);
        if (m.hasMatch())
            path += m.captured(1);
    }
    return path;
}

QString saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void setFileChooser(FileChooser chooser)
{
    current() = std::move(chooser);
}
