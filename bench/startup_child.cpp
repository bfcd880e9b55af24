// One start of either the course shell's screens or an empty window; prints
// the monotonic clock and the resident memory at the window's first paint,
// then the clock once every screen has been made (the main menu is drawn
// before the screens that open the course database are). In "signin" mode:
// the screens made, the demo student signs in, and it prints the
// nanoseconds from the click to the first question on the testing screen.
#include "bench/BenchSupport.h"
#include "platform/ui/ShellApplication.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/TestRun.h"
#include "testing/Unit13.h"
#include "testing/Unit5.h"
#include "ui_Unit5.h"
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Reports the first paint of the window `target` names (asked afresh on
// each event: the main menu comes up while the screens are being created).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<QWidget*()> target) : target_(std::move(target))
    {
        qApp->installEventFilter(this);
    }
    bool reported() const { return reported_; }
    void print(long long readyNs) const
    {
        std::printf("%lld %ld %lld\n", paintNs_, residentKb_, readyNs);
        std::fflush(stdout);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !done_ && o == target_()) {
            done_ = true;
            // After this paint has been drawn and flushed.
            QTimer::singleShot(0, this, [this] {
                paintNs_ = monotonicNs();
                residentKb_ = residentKb();
                reported_ = true;
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    std::function<QWidget*()> target_;
    bool done_ = false;
    bool reported_ = false;
    long long paintNs_ = 0;
    long residentKb_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const bool empty = argc > 1 && qstrcmp(argv[1], "empty") == 0;
    const bool label = argc > 1 && qstrcmp(argv[1], "label") == 0;
    ShellApplication::prepare();
    if (empty || label) {
        QApplication app(argc, argv);
        QWidget window;
        window.resize(804, 495);
        // The same window with one line of text: what the font system costs.
        QLabel text(QStringLiteral("Учебник"), &window);
        text.setVisible(label);
        FirstPaint probe([&window] { return &window; });
        window.show();
        const int status = app.exec();
        probe.print(monotonicNs());
        return status;
    }
    if (argc > 1 && qstrcmp(argv[1], "signin") == 0) {
        ShellApplication app(argc, argv);
        createScreens();
        TForm5* signIn = screens().Form5;
        signIn->ui().Login->setText(QStringLiteral("student"));
        signIn->ui().Password->setText(QStringLiteral("student"));
        TForm13* before = screens().Form13;
        const long long clicked = monotonicNs();
        signIn->Label4Click();
        // The first question is on screen once the first step has run.
        while (screens().Form13 == before || testState().AskedCount < 1 || !screens().Form13->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        std::printf("%lld\n", monotonicNs() - clicked);
        std::fflush(stdout);
        releaseScreens();
        return 0;
    }
    ShellApplication app(argc, argv);
    FirstPaint probe([] { return static_cast<QWidget*>(screens().Form1); });
    createScreens();
    const long long readyNs = monotonicNs();
    const int status = probe.reported() ? 0 : app.exec();
    if (probe.reported())
        probe.print(readyNs);
    releaseScreens();
    return status;
}
