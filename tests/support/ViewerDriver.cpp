/*
 * Helpers for the viewer suites: they find viewer screens and their browser, click tree nodes,
 * wait for page loads and run scripts in the shown page. ViewerCourse writes a placeholder page
 * for every catalogue entry and the sample Base.mdb into its folder before createScreens, and
 * releases the screens when destroyed.
 */
#include "tests/support/ViewerDriver.h"
#include "platform/browser/WebBrowser.h"
#include "tests/support/TestDatabase.h"
#include "shell/ScreenRegistry.h"
#include "viewer/TopicViewer.h"
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>
#include <memory>

TopicViewer* viewerScreen(const char* entry)
{
    // The cast is unchecked: the entry must name a TopicViewer.
    return static_cast<TopicViewer*>(screenByEntry(entry));
}

WebBrowser& browserOf(TopicViewer* viewer)
{
    return *viewer->controls().WebBrowser1;
}

void writeCoursePages(CourseFolder& folder)
{
    for (const ViewerCatalogue* catalogue : {&lecturesCatalogue(), &aboutCatalogue()})
        for (const PageEntry& page : catalogue->pages)
            folder.write(page.path, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + page.path.toUtf8()
                                        + "</title></head><body><p>Альфа бета альфа.</p><p>АЛЬФА-канал.</p></body></html>");
}

ViewerCourse::ViewerCourse()
{
    writeCoursePages(folder);
    // The database screens are created with the viewers and need their file.
    writeSampleDatabase(folder.file(QStringLiteral("Base.mdb")));
    createScreens();
}

ViewerCourse::~ViewerCourse()
{
    releaseScreens();
}

void clickNode(TopicViewer* viewer, int flatIndex)
{
    QTreeWidget* tree = viewer->controls().TreeView1;
    QTreeWidgetItem* node = viewer->nodeAt(flatIndex);
    // On a missing node QVERIFY fails the test and returns from this helper only.
    QVERIFY(node);
    // Expanding the parent and scrolling give the node a visible rectangle, so the click at its
    // centre lands on it.
    if (node->parent())
        node->parent()->setExpanded(true);
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

void clickEmptySpace(TopicViewer* viewer)
{
    QWidget* viewport = viewer->controls().TreeView1->viewport();
    // A point 5 pixels in from the bottom-right corner, taken to lie below every item.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, viewport->height() - 5));
}

bool waitForLoad(WebBrowser& browser, const std::function<void()>& trigger)
{
    // The spy is connected before the trigger runs, so a load it starts is caught; it waits up to
    // 20 seconds.
    QSignalSpy loaded(&browser, &WebBrowser::loadFinished);
    trigger();
    return loaded.wait(20000);
}

bool clickNodeAndWait(TopicViewer* viewer, int flatIndex)
{
    return waitForLoad(browserOf(viewer), [&] { clickNode(viewer, flatIndex); });
}

QUrl shownUrl(TopicViewer* viewer)
{
    QWebEngineView* view = browserOf(viewer).view();
    return view ? view->url() : QUrl();
}

QVariant evaluate(TopicViewer* viewer, const QString& script)
{
    // The answer may come after a time-out: keep its slot alive for it.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    // Shared and captured by value, the slot outlives this call if the script answers after the
    // time-out; on time-out an invalid QVariant is returned.
    auto answer = std::make_shared<Answer>();
    browserOf(viewer).view()->page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, 10000))
        qWarning("the page did not answer the script in time");
    return answer->value;
}
