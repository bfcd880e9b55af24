/*
 * Applies a screen's window flags, size and placement, and sends programmatic show, close and
 * activation events to the overridable handlers, each under the error guard.
 */
#include "platform/ui/Screen.h"
#include "platform/ui/Guard.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

Screen::Screen(QWidget* parent) : QWidget(parent, Qt::Window) {}

namespace {

// A focused button acts on Enter as well as on Space, as buttons do on the
// desktop the course comes from; Qt does that by itself only inside dialogs.
void pressButtonsOnEnter(QWidget* screen)
{
    for (QPushButton* button : screen->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

} // namespace

void Screen::setBorder(Border border, QSize clientSize)
{
    // Every border starts with a title, a system menu and a close box; the cases only add buttons
    // or change the window type.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (border) {
    case Border::FixedSingle:
        flags |= Qt::WindowMinimizeButtonHint;
        break;
    case Border::FixedDialog:
        break;
    case Border::ToolWindow:
        // The window type is replaced as a whole, since it is not a single flag to OR in.
        flags = (flags & ~Qt::Window) | Qt::Tool;
        break;
    case Border::Sizeable:
    case Border::FittedSizeable:
        flags |= Qt::WindowMinMaxButtonsHint;
        break;
    }
    // Before the window exists the flags are only recorded: setting them
    // the usual way would re-style every control of the layout once more.
    if (testAttribute(Qt::WA_WState_Created))
        setWindowFlags(flags);
    else
        overrideWindowFlags(flags);
    // Only Sizeable stays resizable; every other border, FittedSizeable included, is pinned to
    // clientSize.
    if (border == Border::Sizeable) {
        resize(clientSize);
    } else {
        setFixedSize(clientSize);
    }
}

void Screen::showEvent(QShowEvent* event)
{
    // Shows from the window system, such as a restore, are spontaneous and skip the placement and
    // FormShow.
    if (!event->spontaneous()) {
        // Buttons are collected on the first show only, so a button added later does not act on
        // Enter.
        if (!shownBefore_)
            pressButtonsOnEnter(this);
        if (placement_ == Placement::CentreOnEveryShow
            || (placement_ == Placement::CentreOnFirstShow && !shownBefore_))
            centreOnDesktop(this);
        shownBefore_ = true;
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void Screen::closeEvent(QCloseEvent* event)
{
    bool ok = false;
    // If FormClose throws, the error is reported and the close is refused, so the screen stays
    // open.
    guarded([&] {
        FormClose();
        ok = true;
    });
    if (ok)
        event->accept();
    else
        event->ignore();
}

void Screen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes both on gaining and on losing activation; isActiveWindow limits
    // FormActivate to the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { FormActivate(); });
}

void showScreen(QWidget* screen)
{
    screen->show();
    screen->raise();
    screen->activateWindow();
}

void makeScreenVisible(QWidget* screen)
{
    // Unlike showScreen, a screen already visible is not raised.
    if (screen->isVisible())
        return;
    screen->show();
    screen->activateWindow();
}

void hideScreen(QWidget* screen)
{
    screen->hide();
}

void closeScreen(QWidget* screen)
{
    screen->close();
}

void centreOnDesktop(QWidget* window)
{
    QScreen* desktop = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!desktop)
        return;
    const QRect area = desktop->availableGeometry();
    // Before the window system has reported the frame, it can be smaller than the widget, so the
    // larger size in each dimension is centred: a 400x300 window in a 1920x1040 area at 0,0 moves
    // to 760,370.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}
