// The zoom of the shown page: the steps of the two magnifier buttons over
// the zoom list, typed values, the conversion error, and the zoom living
// in the document rather than in the screen.
#include "platform/ui/ShellApplication.h"
#include "platform/browser/WebBrowser.h"
#include "shell/ScreenRegistry.h"
#include "viewer/TopicViewer.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include "tests/support/ViewerDriver.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

const QString kBodyZoom = QStringLiteral("document.body.style.zoom");

void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

// Typed into the zoom box and ended with Enter, or by leaving the box.
void type(QComboBox* box, const QString& text, Qt::Key ending)
{
    // Activating the window and checking focus first ensures the key clicks reach the box and not
    // another widget; clearing the line edit makes the typed text replace the old one. Return ends
    // the edit in place, while Tab moves focus out of the box.
    box->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    box->lineEdit()->clear();
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, ending);
}

} // namespace

// All test functions share one course and one viewer, built once in initTestCase. init clears the
// document's zoom before each function, but the box text carries over from one function to the
// next, so every test sets that text itself first.
class ZoomTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ViewerCourse> course;
    // Points into course, so it is valid only until cleanupTestCase resets course.
    CourseFolder* folder = nullptr;
    TopicViewer* v = nullptr;

    QComboBox* box() const { return v->controls().ComboBoxEx1; }
    // The factor the document's body carries; "" while none was written.
    QString appliedZoom() const { return evaluate(v, kBodyZoom).toString(); }

private slots:
    // The course must exist before the screen is looked up, and node 1 is opened so the viewer
    // holds a document with a body that can be zoomed.
    void initTestCase()
    {
        course = std::make_unique<ViewerCourse>();
        folder = &course->folder;
        v = viewerScreen("Form8");
        showScreen(v);
        QVERIFY(clickNodeAndWait(v, 1));
    }
    void cleanupTestCase()
    {
        course.reset();
    }
    void init()
    {
        // Assigning an empty string removes any zoom written by an earlier function, so
        // appliedZoom() starts at "".
        evaluate(v, kBodyZoom + " = ''");
        QCOMPARE(appliedZoom(), QString());
    }

    // Zoom in (BitBtn5) moves to the next value above the text, from 75% up to a ceiling of 175%.
    // Zoom out (BitBtn4) moves to the next value below, down to a floor of 70%. For example, 110%
    // goes in to 125% and out to 100%. 200% goes either way to 175%. Text below 70%, such as
    // "-10%", goes in to 75% and out to 70%.
    void buttons_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("afterIn");
        QTest::addColumn<double>("factorIn");
        QTest::addColumn<QString>("afterOut");
        QTest::addColumn<double>("factorOut");
        QTest::newRow("50%") << "50%" << "75%" << 0.75 << "70%" << 0.7;
        QTest::newRow("70%") << "70%" << "75%" << 0.75 << "70%" << 0.7;
        QTest::newRow("75%") << "75%" << "100%" << 1.0 << "70%" << 0.7;
        QTest::newRow("80%") << "80%" << "100%" << 1.0 << "75%" << 0.75;
        QTest::newRow("100%") << "100%" << "125%" << 1.25 << "75%" << 0.75;
        QTest::newRow("110%") << "110%" << "125%" << 1.25 << "100%" << 1.0;
        QTest::newRow("125%") << "125%" << "150%" << 1.5 << "100%" << 1.0;
        QTest::newRow("140%") << "140%" << "150%" << 1.5 << "125%" << 1.25;
        QTest::newRow("150%") << "150%" << "175%" << 1.75 << "125%" << 1.25;
        QTest::newRow("160%") << "160%" << "175%" << 1.75 << "150%" << 1.5;
        QTest::newRow("175%") << "175%" << "175%" << 1.75 << "150%" << 1.5;
        QTest::newRow("200%") << "200%" << "175%" << 1.75 << "175%" << 1.75;
        // A missing or leading "%" is read the same way as a trailing one.
        QTest::newRow("100 without %") << "100" << "125%" << 1.25 << "75%" << 0.75;
        QTest::newRow("-10%") << "-10%" << "75%" << 0.75 << "70%" << 0.7;
        QTest::newRow("percent first") << "%150" << "175%" << 1.75 << "125%" << 1.25;
    }
    // Both steps start from the same before text. The expected factor is the percentage divided by
    // 100, and Label1 must show the same text as the box.
    void buttons()
    {
        QFETCH(QString, before);
        QFETCH(QString, afterIn);
        QFETCH(double, factorIn);
        QFETCH(QString, afterOut);
        QFETCH(double, factorOut);
        const struct {
            QPushButton* button;
            QString text;
            double factor;
        } steps[] = {{v->controls().BitBtn5, afterIn, factorIn}, {v->controls().BitBtn4, afterOut, factorOut}};
        for (const auto& step : steps) {
            // This resets the box for each step, so the zoom out step does not start from the zoom
            // in result.
            box()->setEditText(before);
            click(step.button);
            QCOMPARE(box()->currentText(), step.text);
            QCOMPARE(v->controls().Label1->text(), step.text);
            QCOMPARE(appliedZoom().toDouble(), step.factor);
        }
    }

    // From 75%: two zoom outs give 70% then stay at 70%. Then six zoom ins give 75, 100, 125, 150
    // and 175, and the sixth stays at 175.
    void repeatedSteps()
    {
        box()->setEditText("75%");
        click(v->controls().BitBtn4);
        click(v->controls().BitBtn4);
        QCOMPARE(box()->currentText(), QString("70%"));
        QCOMPARE(appliedZoom().toDouble(), 0.7);
        click(v->controls().BitBtn5);
        QCOMPARE(box()->currentText(), QString("75%"));
        click(v->controls().BitBtn5);
        click(v->controls().BitBtn5);
        click(v->controls().BitBtn5);
        click(v->controls().BitBtn5);
        click(v->controls().BitBtn5);
        QCOMPARE(box()->currentText(), QString("175%"));
        QCOMPARE(appliedZoom().toDouble(), 1.75);
        QCOMPARE(box()->count(), 5);  // nothing typed or stepped joins the list
    }

    // factor is a string so that "" can stand for "nothing applied," unlike any number. The error
    // text quotes the input with one "%" removed: "12%5" reads as 125, "100%%" as '100%', and "%"
    // as ''. A number too large for an integer fails the same way as letters.
    void typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("text");   // the zoom text afterwards
        QTest::addColumn<QString>("factor"); // "" when nothing was applied
        QTest::addColumn<QString>("error");  // "" when none is shown
        QTest::newRow("125") << "125" << int(Qt::Key_Return) << "125%" << "1.25" << "";
        QTest::newRow("12%5") << "12%5" << int(Qt::Key_Return) << "12%5" << "1.25" << "";
        QTest::newRow("150%") << "150%" << int(Qt::Key_Return) << "150%" << "1.5" << "";
        QTest::newRow("150 then Tab") << "150" << int(Qt::Key_Tab) << "150%" << "1.5" << "";
        QTest::newRow("bad text then Tab") << "1x" << int(Qt::Key_Tab) << "1x" << "" << "'1x' is not a valid integer value.";
        QTest::newRow("100%%") << "100%%" << int(Qt::Key_Return) << "100%%" << "" << "'100%' is not a valid integer value.";
        QTest::newRow("letters") << "big" << int(Qt::Key_Return) << "big" << "" << "'big' is not a valid integer value.";
        QTest::newRow("blank inside") << "1 25" << int(Qt::Key_Return) << "1 25" << "" << "'1 25' is not a valid integer value.";
        QTest::newRow("only %") << "%" << int(Qt::Key_Return) << "%" << "" << "'' is not a valid integer value.";
        QTest::newRow("too large") << "99999999999%" << int(Qt::Key_Return) << "99999999999%" << ""
                                   << "'99999999999' is not a valid integer value.";
    }
    // On success, a text with no "%" gains one and the body gets the factor. On failure, the text
    // stays exactly as typed, no zoom is written, and exactly one critical box appears with the
    // application title as its caption.
    void typed()
    {
        QFETCH(QString, typed);
        QFETCH(int, ending);
        QFETCH(QString, text);
        QFETCH(QString, factor);
        QFETCH(QString, error);
        ModalAnswerer answers;
        type(box(), typed, Qt::Key(ending));
        // QTRY_COMPARE retries until the text matches or it times out, because the "%" is added
        // only after the page answers.
        QTRY_COMPARE(box()->currentText(), text);  // a "%" follows the page's answer
        QCOMPARE(v->controls().Label1->text(), text);
        QCOMPARE(appliedZoom(), factor);
        if (error.isEmpty()) {
            QCOMPARE(answers.boxes().size(), size_t(0));
        } else {
            QCOMPARE(answers.boxes().size(), size_t(1));
            QCOMPARE(answers.boxes()[0].text, error);
            QCOMPARE(answers.boxes()[0].caption, ShellApplication::title());
            QCOMPARE(answers.boxes()[0].icon, QMessageBox::Critical);
        }
    }

    void badTextStopsTheButtons_data()
    {
        QTest::addColumn<bool>("zoomIn");
        QTest::newRow("zoom in") << true;
        QTest::newRow("zoom out") << false;
    }
    // An empty box makes either button report the conversion error and change neither the text nor
    // the document's zoom.
    void badTextStopsTheButtons()
    {
        QFETCH(bool, zoomIn);
        ModalAnswerer answers;
        box()->setEditText("");
        click(zoomIn ? v->controls().BitBtn5 : v->controls().BitBtn4);
        QCOMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].text, QString("'' is not a valid integer value."));
        QCOMPARE(box()->currentText(), QString());
        QCOMPARE(appliedZoom(), QString());
    }

    // 125% steps in to 150%. Opening node 2 loads a document with no zoom, while the label keeps
    // 150%. The next zoom in then steps from the box text to 175%, not from the new document's
    // natural size.
    void zoomBelongsToTheDocument()
    {
        box()->setEditText("125%");
        click(v->controls().BitBtn5);
        QCOMPARE(appliedZoom().toDouble(), 1.5);
        QVERIFY(clickNodeAndWait(v, 2));
        QCOMPARE(appliedZoom(), QString());  // the new page at its natural size
        QCOMPARE(v->controls().Label1->text(), QString("150%"));
        click(v->controls().BitBtn5);
        QCOMPARE(appliedZoom().toDouble(), 1.75);
    }

    // A page without a body cannot be zoomed: the error is reported, the
    // text a button set stays, and a typed text gets no "%".
    void documentWithoutBodyIsReported_data()
    {
        QTest::addColumn<bool>("typed");  // else the zoom in button
        QTest::addColumn<QString>("text");
        QTest::newRow("zoom in button") << false << "125%";
        QTest::newRow("typed without %") << true << "125";
    }
    void documentWithoutBodyIsReported()
    {
        QFETCH(bool, typed);
        QFETCH(QString, text);
        // An SVG document has no HTML body, so writing the zoom fails.
        folder->write("picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        QVERIFY(waitForLoad(browserOf(v), [&] { browserOf(v).navigate(folder->file("picture.svg")); }));
        ModalAnswerer answers;
        box()->setEditText("100%");
        if (typed)
            type(box(), "125", Qt::Key_Return);
        else
            click(v->controls().BitBtn5);
        QTRY_COMPARE(answers.boxes().size(), size_t(1));
        QCOMPARE(answers.boxes()[0].icon, QMessageBox::Critical);
        // The wait gives time for a second error box to appear if losing focus to the first box
        // ended the edit again.
        QTest::qWait(200);
        QCOMPARE(answers.boxes().size(), size_t(1));  // the box taking the focus ends no second edit
        QCOMPARE(box()->currentText(), text);
        QCOMPARE(v->controls().Label1->text(), text);
        // Returning to node 1 restores a document with a body for the functions that follow.
        QVERIFY(clickNodeAndWait(v, 1));
    }

    // Form24 has no document yet, so zooming there changes its own box and label without any error
    // box. Form8's box keeps its 175%.
    void zoomBeforeAnyPageIsHarmless()
    {
        ModalAnswerer answers;
        box()->setEditText("175%");
        TopicViewer* about = viewerScreen("Form24");
        QVERIFY(!browserOf(about).hasDocument());
        click(about->controls().BitBtn5);
        QCOMPARE(about->controls().ComboBoxEx1->currentText(), QString("125%"));
        QCOMPARE(about->controls().Label1->text(), QString("125%"));
        QTest::qWait(50);
        QCOMPARE(answers.boxes().size(), size_t(0));
        // Each screen has its own zoom value.
        QCOMPARE(box()->currentText(), QString("175%"));
    }
};

SHELL_TEST_MAIN(ZoomTest)
#include "tst_zoom.moc"
