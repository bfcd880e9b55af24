#pragma once
#include <QApplication>
#include <future>

// The application object: the program's title, its Russian standard
// buttons, the font map, and the last safety net for escaped errors.
class ShellApplication : public QApplication {
public:
    ShellApplication(int& argc, char** argv);
    ~ShellApplication() override;
    static QString title();
    // Must run before the application object exists (the browser needs it).
    static void prepare();
    bool notify(QObject* receiver, QEvent* event) override;
    // The program's icon on every window. Left until the main menu is on
    // screen: reading it loads image readers the menu does not need.
    static void setProgramIcon();

private:
    std::future<void> fontsRead_;
};
