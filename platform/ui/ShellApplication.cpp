#include "platform/ui/ShellApplication.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Guard.h"
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

static void loadPictures()
{
    // The pictures live in a static library: register them by hand.
    Q_INIT_RESOURCE(resources);
}

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    loadPictures();
    // The window class; never a display name, which the toolkit would
    // append to every window caption.
    setApplicationName(QStringLiteral("courseshell"));
    setDesktopFileName(QStringLiteral("courseshell"));
    setQuitOnLastWindowClosed(false);  // only the exit confirmation ends the program

    // The program speaks Russian whatever the desktop's language.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);

    installFontMap();
    // Reading the desktop's fonts is the longest step before the main menu
    // can be drawn; it runs beside the building of the menu's pictures.
    fontsRead_ = std::async(std::launch::async, [] { QFontDatabase::families(); });
}

void ShellApplication::setProgramIcon()
{
    // The sizes a window frame and a taskbar show; the desktop's launchers
    // take the large icon installed beside the program.
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/app_icon_32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/pictures/app_icon_48.png"), QSize(48, 48));
    QApplication::setWindowIcon(icon);
}

ShellApplication::~ShellApplication()
{
    fontsRead_.wait();
}

QString ShellApplication::title()
{
    return QStringLiteral("Электронный интерактивный учебник");
}

void ShellApplication::prepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    // Handlers guard themselves; this only catches what slipped past them.
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
