#include "platform/ui/FirstPaint.h"
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

// Ends the wait once the window's paint has been drawn and flushed, which
// happens right after its paint events, in the same pass.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* window, QEventLoop& loop) : loop_(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Hide)
            QTimer::singleShot(0, &loop_, &QEventLoop::quit);
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

void drawShownWindowNow(QWidget* window, int timeoutMs)
{
    if (!window || !window->isVisible())
        return;
    QEventLoop loop;
    PaintWatch watch(window, loop);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
