// courseshell-start: what the menu entry runs. It starts the program in the
// course folder this computer is set up for, or else in the user's own copy
// of the sample course, made on the first start. The program itself reads
// everything from its current directory.
#include "start/CourseChoice.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

// The program's own name on the desktop, the title of its message boxes.
static const char* const title = "Электронный интерактивный учебник";

static void tell(int& argc, char** argv, QMessageBox::Icon icon, const QString& text)
{
    QTextStream(stderr) << text << '\n';
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;  // started from a console: the line above says it
    QApplication app(argc, argv);
    // Shown as the program's own, under its icon.
    QApplication::setDesktopFileName(QStringLiteral("courseshell"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("courseshell")));
    QMessageBox box(icon, QString::fromUtf8(title), text, QMessageBox::Ok);
    box.exec();
}

int main(int argc, char** argv)
{
    QString programDir;
    CourseChoice choice;
    {
        QCoreApplication core(argc, argv);
        programDir = QCoreApplication::applicationDirPath();
        choice = chooseCourse(installedCoursePlaces(programDir));
    }
    if (!choice.message.isEmpty())
        tell(argc, argv, choice.failed ? QMessageBox::Critical : QMessageBox::Information, choice.message);
    if (choice.failed)
        return 1;

    const QByteArray program = QFile::encodeName(programDir + QStringLiteral("/courseshell"));
    if (!QDir::setCurrent(choice.folder)) {
        tell(argc, argv, QMessageBox::Critical,
             QStringLiteral("Не удалось перейти в папку %1.").arg(QDir::toNativeSeparators(choice.folder)));
        return 1;
    }
    // The program takes this process's place, so the desktop sees it as what it started.
    std::vector<char*> args(argv, argv + argc);
    args[0] = const_cast<char*>(program.constData());
    args.push_back(nullptr);
    execv(program.constData(), args.data());
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    tell(argc, argv, QMessageBox::Critical,
         QStringLiteral("Не удалось запустить программу %1: %2.").arg(QFile::decodeName(program), reason));
    return 1;
}
