#include "platform/ui/FileChooser.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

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
    // Starting in the course folder, where the program runs.
    if (choice == FileChoice::Open)
        return QFileDialog::getOpenFileName(parent, caption, QDir::currentPath(), filters);
    QString selected;
    QString path = QFileDialog::getSaveFileName(parent, caption, QDir::currentPath(), filters, &selected);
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

void setFileChooser(FileChooser chooser)
{
    current() = std::move(chooser);
}
