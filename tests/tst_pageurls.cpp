// Links and pictures inside a course page copied from Windows load although
// their names differ from the files in letter case or use "\".
#include "platform/browser/CourseUrlInterceptor.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// Builds a PNG in memory that is `width` pixels wide and 3 high. Tests read the picture's
// naturalWidth back: it equals `width` only when the file was found, and it is 0 when the load
// failed.
QByteArray png(int width)
{
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into `bytes`. It must be open for writing before save, or nothing
    // is written.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the script and spins the event loop until its callback fires, for at most 10 s. On timeout
// it returns a string that turns into 0 with toInt() or into unexpected text with toString(), so
// the calling comparison fails instead of hanging.
QVariant evaluate(QWebEnginePage& page, const QString& script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("no answer");
    return result;
}

bool load(QWebEnginePage& page, const QUrl& url)
{
    // The spy is set up before load() so that a loadFinished sent quickly is still caught.
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.load(url);
    // front().front() is the first emission's only argument, the load's success flag. The result
    // is true only if the signal came within 20 s and reported success.
    return finished.wait(20000) && finished.front().front().toBool();
}

// Windows-1251 bytes of ASCII and Russian letters.
QByteArray cp1251(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Code points below 0x80 pass through unchanged. U+0410–U+044F map in order onto
        // 0xC0–0xFF, so U+0410 gives 0xC0 and U+044F gives 0xFF. U+0401 and U+0451 get their own
        // bytes, and any other character is dropped without notice, so callers may pass only these
        // letters.
        if (u < 0x80)
            bytes += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            bytes += char(0xC0 + (u - 0x410));
        else if (u == 0x401)
            bytes += char(0xA8);
        else if (u == 0x451)
            bytes += char(0xB8);
    }
    return bytes;
}

} // namespace

// Checks resolvedCourseUrl on its own, and then a real page whose profile has
// resolveCourseFileNames installed.
class PageUrlsTest : public QObject {
    Q_OBJECT
private slots:
    void resolvedUrls_data()
    {
        // The course folder's root; `folder.file` joins it to the name.
        QTest::addColumn<QString>("asked");  // relative to the course folder
        // An empty result from resolvedCourseUrl means no rewrite: an exact name needs none, and a
        // missing file has nothing to rewrite to.
        QTest::addColumn<QString>("loads");  // empty: left as it is
        QTest::newRow("exact") << "HTML/page1_L.html" << "";
        QTest::newRow("other case") << "html/PAGE1_L.HTML" << "HTML/page1_L.html";
        // QUrl::fromLocalFile keeps "\" as an ordinary character of the file name, so only the
        // resolver can turn it into a folder separator.
        QTest::newRow("backslash kept in the path") << "html\\page1_l.html" << "HTML/page1_L.html";
        QTest::newRow("missing") << "html/none.html" << "";
    }
    void resolvedUrls()
    {
        QFETCH(QString, asked);
        QFETCH(QString, loads);
        CourseFolder folder;
        folder.write("HTML/page1_L.html", "<p>1</p>");
        QUrl url = QUrl::fromLocalFile(folder.file(asked));
        // A fragment is set so the test can check that rewriting keeps it.
        url.setFragment("part2");
        const QUrl resolved = resolvedCourseUrl(url);
        if (loads.isEmpty()) {
            QVERIFY(resolved.isEmpty());
            return;
        }
        QCOMPARE(resolved.toLocalFile(), folder.file(loads));
        QCOMPARE(resolved.fragment(), QString("part2"));
        // A URL that is not a local file is never rewritten. This is checked only on the rows that
        // resolve.
        QVERIFY(resolvedCourseUrl(QUrl("https://example.org/HTML/x")).isEmpty());
    }

    void pageFindsItsPicturesAndLinks()
    {
        CourseFolder folder;
        folder.write("HTML/images/pic.png", png(17));
        // Each page has its own title so that page.title() shows which page actually loaded.
        folder.write("HTML/telecom/page2_L.html", "<html><head><title>Вторая</title></head><body>2</body></html>");
        folder.write("HTML/page1_L.html",
                     "<html><head><title>Первая</title></head><body>"
                     "<img id=a src=\"IMAGES\\Pic.PNG\"><img id=b src=\"Images/pic.png\">"
                     "<a id=next href=\"Telecom\\PAGE2_L.HTML\">next</a></body></html>");
        QWebEngineProfile profile;
        // The resolver goes on the profile before any page is made on it.
        resolveCourseFileNames(&profile);
        QWebEnginePage page(&profile);
        // The page's own URL differs in letter case from the file on disk, so the top-level load
        // goes through the resolver as well.
        QVERIFY(load(page, QUrl::fromLocalFile(folder.file("html/Page1_l.HTML"))));
        QCOMPARE(page.title(), QString("Первая"));
        // Retried for up to 10 s because the picture may finish loading after loadFinished.
        // Picture b, on the same page, is then read only once.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, "document.getElementById('a').naturalWidth").toInt(), 17, 10000);
        QCOMPARE(evaluate(page, "document.getElementById('b').naturalWidth").toInt(), 17);

        // The spy is set up before the click so that the navigation's loadFinished cannot be
        // missed.
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        evaluate(page, "document.getElementById('next').click()");
        QVERIFY(finished.wait(20000));
        QCOMPARE(page.title(), QString("Вторая"));
    }

    void pagesInTheOldCodePageReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The expected mode follows only whether a doctype comes first: CSS1Compat with one,
        // BackCompat without, whatever the encoding.
        QTest::addColumn<QString>("mode");  // document.compatMode
        // Mostly Latin text with a few Russian letters: the engine's own guess
        // takes such bytes for a Western code page.
        const QString body = QStringLiteral("<p id=t>TCP/IP, UDP, HTTP and DNS: the protocol stack of the Internet, ёж</p>"
                                            "<img id=a src=\"images/pic.png\"><a id=next href=\"Page2.html\">2</a>"
                                            "<a id=inpage href=\"#part2\">down</a><p id=part2>2</p>");
        const QString plain = "<html><head><title>Т</title></head><body>" + body + "</body></html>";
        QTest::newRow("Windows-1251, no charset") << cp1251(plain) << "BackCompat";
        QTest::newRow("Windows-1251 with a doctype") << cp1251("<!DOCTYPE html>\n" + plain) << "CSS1Compat";
        QTest::newRow("UTF-8, no charset") << plain.toUtf8() << "BackCompat";
        // This row declares its charset, so the engine should not need to guess.
        QTest::newRow("Windows-1251 declared")
            << cp1251("<html><head><meta charset=\"windows-1251\"></head><body>" + body + "</body></html>")
            << "BackCompat";
    }
    void pagesInTheOldCodePageReadAsWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mode);
        CourseFolder folder;
        folder.write("HTML/images/pic.png", png(17));
        // Page2.html is named exactly as the link writes it, so this link depends on no case fix.
        folder.write("HTML/Page2.html", "<html><head><title>Second</title></head><body>2</body></html>");
        folder.write("HTML/page1.html", bytes);
        QWebEngineProfile profile;
        resolveCourseFileNames(&profile);
        QWebEnginePage page(&profile);
        QVERIFY(load(page, QUrl::fromLocalFile(folder.file("HTML/page1.html"))));
        // The same text must come out of the UTF-8 row and of the Windows-1251 rows, including the
        // two Russian letters at the end.
        QCOMPARE(evaluate(page, "document.getElementById('t').textContent").toString(),
                 QString("TCP/IP, UDP, HTTP and DNS: the protocol stack of the Internet, ёж"));
        QCOMPARE(evaluate(page, "document.compatMode").toString(), mode);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, "document.getElementById('a').naturalWidth").toInt(), 17, 10000);
        // A link to a place in the page stays in the page.
        const QUrl shown = page.url();
        // Clicking the in-page link must only change location.hash and must not start a new load.
        evaluate(page, "document.getElementById('inpage').click()");
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, "location.hash").toString(), QString("#part2"), 10000);
        // Gives any navigation the click might have started time to begin before the URL is
        // compared.
        QTest::qWait(200);
        // Compared without fragments: the page must still show the same file.
        QCOMPARE(page.url().adjusted(QUrl::RemoveFragment), shown.adjusted(QUrl::RemoveFragment));
        // The element is still there, so the document was not replaced.
        QVERIFY(evaluate(page, "document.getElementById('part2') !== null").toBool());
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        evaluate(page, "document.getElementById('next').click()");
        QVERIFY(finished.wait(20000));
        QCOMPARE(page.title(), QString("Second"));
        // The page on disk is never rewritten.
        QCOMPARE(fileBytes(folder.file("HTML/page1.html")), bytes);
    }

    void withoutItThePictureIsMissing()
    {
        // The case the interceptor exists for: the engine alone finds nothing.
        CourseFolder folder;
        // No resolver is installed on this profile, so the mismatched name reaches the engine
        // unchanged.
        folder.write("HTML/images/pic.png", png(17));
        folder.write("HTML/page1_L.html", "<html><body><img id=a src=\"IMAGES/Pic.PNG\"></body></html>");
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QVERIFY(load(page, QUrl::fromLocalFile(folder.file("HTML/page1_L.html"))));
        // There is no success signal to wait for, so a fixed pause gives the failed request time
        // to settle before naturalWidth is read.
        QTest::qWait(300);
        QCOMPARE(evaluate(page, "document.getElementById('a').naturalWidth").toInt(), 0);
    }
};

SHELL_TEST_MAIN(PageUrlsTest)
#include "tst_pageurls.moc"
