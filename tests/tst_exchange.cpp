// Reading Moodle question files and writing the bank and the results out:
// the readers on real files with their expected outcomes and on small
// cases of each rule, the refusals, the writers' round trip, the CSV.
#include "exchange/FileText.h"
#include "exchange/GiftReader.h"
#include "exchange/HtmlText.h"
#include "exchange/MoodleXmlReader.h"
#include "exchange/QuestionExchange.h"
#include "exchange/QuestionWriters.h"
#include "exchange/ResultsExport.h"
#include "platform/db/StoredDateTime.h"
#include "tests/support/TimeZoneForTest.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Directory of the Moodle test set, fixed at build time by the MOODLE_TESTDATA_DIR definition.
const QString kMoodleDir = QStringLiteral(MOODLE_TESTDATA_DIR);

// Picks the reader by format name: exactly "xml" goes to the Moodle XML reader, and every other
// value, "gift" included, goes to the GIFT reader, so the tables and the round trip can name the
// format as a string.
ImportReport readText(const QString& format, const QString& text)
{
    return format == QLatin1String("xml") ? readMoodleXml(text) : readGift(text);
}

// Builds a bank question to compare against; QStringList::value gives an empty string past the
// list's end, so a shorter list still fills all four wrong slots. code defaults to 0, which the
// round trip shows is what a read question carries.
BankQuestion bankQuestion(const QString& text, const QString& correct, const QStringList& wrong, int code = 0)
{
    BankQuestion q;
    q.code = code;
    q.text = text;
    q.correct = correct;
    for (int i = 0; i < 4; ++i)
        q.wrong[i] = wrong.value(i);
    return q;
}

// "2 wrong answers (need exactly 4)" and the like, as kind and count.
std::pair<SkipKind, QString> expectedReason(const QString& reason)
{
    // The patterns are static, so they are compiled once, and they are tried in order. For example
    // "partial-credit answers (50%, 50%)" captures "50%, 50%", which splits on commas into two
    // parts and gives PartialCredit with "2". A reason that matches none of them becomes Malformed
    // with its whole text.
    static const QRegularExpression wrong(QStringLiteral("^(\\d+) wrong answers"));
    static const QRegularExpression partial(QStringLiteral("^partial-credit answers \\(([^)]*)\\)"));
    static const QRegularExpression type(QStringLiteral("^not multichoice \\((\\w+)\\)"));
    if (auto m = wrong.match(reason); m.hasMatch())
        return {SkipKind::WrongCount, m.captured(1)};
    if (auto m = partial.match(reason); m.hasMatch())
        return {SkipKind::PartialCredit, QString::number(m.captured(1).split(QLatin1Char(',')).size())};
    if (auto m = type.match(reason); m.hasMatch())
        return {SkipKind::NotMultichoice, m.captured(1)};
    return {SkipKind::Malformed, reason};
}

// The reader's side of the same comparison: a count for wrong-count and partial-credit skips, the
// type for not-multichoice, and the full message for every other kind, so both sides reduce to
// pairs that QCOMPARE can match.
std::pair<SkipKind, QString> actualReason(const SkippedQuestion& s)
{
    switch (s.kind) {
    case SkipKind::WrongCount:
    case SkipKind::PartialCredit:
        return {s.kind, QString::number(s.count)};
    case SkipKind::NotMultichoice:
        return {s.kind, s.detail};
    default:
        return {s.kind, s.reason()};
    }
}

} // namespace

// Each private slot is a Qt Test case, and a slot ending in _data fills the rows its partner reads
// with QFETCH.
class ExchangeTest : public QObject {
    Q_OBJECT
private slots:
    // Every file of the Moodle test set against its expected outcome: the
    // counts, each question's place, title and verdict (the texts of the
    // imported ones, the reason of the skipped ones), the warning lines.
    void moodleFiles_data()
    {
        // Each key of expected.json names a file of the set and becomes one row, with its value as
        // the expected outcome object; a missing or unreadable JSON skips the whole test instead
        // of failing it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("expected");
        QFile json(kMoodleDir + QStringLiteral("/expected.json"));
        if (!json.open(QIODevice::ReadOnly))
            QSKIP(qPrintable(QStringLiteral("The Moodle test files are not at %1 (configure with "
                                            "-DMOODLE_TESTDATA_DIR=...)").arg(kMoodleDir)));
        const QJsonObject all = QJsonDocument::fromJson(json.readAll()).object();
        for (auto it = all.begin(); it != all.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value().toObject();
    }
    void moodleFiles()
    {
        QFETCH(QString, file);
        QFETCH(QJsonObject, expected);
        // Goes through readQuestionFile, so the extension and encoding choose the reader just as
        // they do for a user's file.
        const ImportReport report = readQuestionFile(kMoodleDir + QLatin1Char('/') + file);
        // A refused file is checked only for the course-backup message; its counts and questions
        // are not examined.
        if (expected.value("file_verdict").toString() == QLatin1String("REFUSE")) {
            QVERIFY(report.refused());
            QVERIFY2(report.refusal.contains(QStringLiteral("резервной копии курса")), qPrintable(report.refusal));
            return;
        }
        QVERIFY2(!report.refused(), qPrintable(report.refusal));
        const QJsonObject counts = expected.value("counts").toObject();
        QCOMPARE(report.imported.size(), counts.value("import").toInt());
        QCOMPARE(report.skipped.size(), counts.value("skip").toInt());

        // Two cursors walk the imported and skipped lists in step with the expected questions, so
        // each list must keep the file's order among questions of its own kind.
        qsizetype nextImported = 0, nextSkipped = 0;
        for (const QJsonValue v : expected.value("questions").toArray()) {
            const QJsonObject q = v.toObject();
            // A GIFT question is placed by its line and an XML one by its ordinal; the report's
            // line of 0 means there is no line, hence the fallback in the comparisons below.
            const int place = q.contains("line") ? q.value("line").toInt() : q.value("ordinal").toInt();
            const QString title = q.value("title").toString();
            if (q.value("verdict").toString() == QLatin1String("IMPORT")) {
                QVERIFY(nextImported < report.imported.size());
                const ImportedQuestion& got = report.imported[nextImported++];
                QCOMPARE(got.line ? got.line : got.ordinal, place);
                QCOMPARE(got.title, title);
                QStringList wrong;
                for (const QJsonValue w : q.value("wrong").toArray())
                    wrong << w.toString();
                QCOMPARE(got.question, bankQuestion(q.value("question").toString(), q.value("correct").toString(), wrong));
            } else {
                QVERIFY(nextSkipped < report.skipped.size());
                const SkippedQuestion& got = report.skipped[nextSkipped++];
                QCOMPARE(got.line ? got.line : got.ordinal, place);
                QCOMPARE(got.title, title);
                // Compares kind plus count or type instead of message text, since the reader's
                // messages are the Russian ones checked in readerRules, while expected.json words
                // its reasons in English.
                QCOMPARE(actualReason(got), expectedReason(q.value("reason").toString()));
                // As the test of questions without answers shows, textStart is the question text
                // with the title left out.
                QCOMPARE(got.textStart, q.value("text_start").toString());
            }
        }
        // Warnings are compared as sets of line numbers, so their order, repeats and texts do not
        // matter here.
        QSet<int> expectedLines, warnedLines;
        for (const QJsonValue w : expected.value("warnings").toArray())
            expectedLines << w.toObject().value("line").toInt();
        for (const ImportWarning& w : report.warnings)
            warnedLines << w.line;
        QCOMPARE(warnedLines, expectedLines);
    }

    // One rule of the readers per case: the question as the bank gets it,
    // or the reason it is left out.
    void readerRules_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bank");  // question, correct, four wrong; empty when skipped
        QTest::addColumn<QString>("skipReason");

        // Four wrong answers plus the closing brace; appended after "{=a " it completes a valid
        // block.
        const QString fourWrong = QStringLiteral("~b ~c ~d ~e}");
        QTest::newRow("gift: plain question")
            << "gift" << "Q? {=a " + fourWrong << QStringList{"Q?", "a", "b", "c", "d", "e"} << "";
        QTest::newRow("gift: escapes resolved after parsing")
            << "gift" << "a\\{b\\}c \\= d\\#e\\~f\\:g\\\\h {=x\\=y ~1\\#2 ~c ~d ~e}"
            << QStringList{"a{b}c = d#e~f:g\\h", "x=y", "1#2", "c", "d", "e"} << "";
        // In the text "C:\\{" the two backslashes are one escaped backslash, so the brace is not
        // escaped and opens the answers, and the question ends in a single backslash.
        QTest::newRow("gift: an escaped backslash before a brace leaves the brace a control")
            << "gift" << "Путь C:\\\\{=a ~b ~c ~d ~e}" << QStringList{"Путь C:\\", "a", "b", "c", "d", "e"} << "";
        // The two characters backslash and n become a line end, which reaches the bank as a space:
        // "one\ntwo" becomes "one two".
        QTest::newRow("gift: \\n is a line end, shown as a space in moodle format")
            << "gift" << "one\\ntwo {=a " + fourWrong << QStringList{"one two", "a", "b", "c", "d", "e"} << "";
        // With no = present, the answer weighted %100% is the correct one, and the others keep
        // their written order, the 0% one included: e, d, c, b.
        QTest::newRow("gift: ~%100% is the correct answer, order of the wrong kept")
            << "gift" << "Q {~e ~%100%a ~d ~%0%c ~b}" << QStringList{"Q", "a", "e", "d", "c", "b"} << "";
        // chopped(1) drops the closing brace from fourWrong so that the block can close
        // mid-sentence; the block's place in the text becomes five underscores.
        QTest::newRow("gift: missing word")
            << "gift" << "Grant is {=a " + fourWrong.chopped(1) + "} in the tomb."
            << QStringList{"Grant is _____ in the tomb.", "a", "b", "c", "d", "e"} << "";
        // Everything from # onward in an answer is feedback and is cut off along with the space
        // before it, so "C# language" keeps only "C".
        QTest::newRow("gift: feedback after # is not the answer")
            << "gift" << "Q {=C# language ~b#no ~c ~d ~e}" << QStringList{"Q", "C", "b", "c", "d", "e"} << "";
        // The = splits "~2+2=4" into the wrong answer "2+2" and the correct answer "4", which
        // leaves five wrong answers, so the question is skipped.
        QTest::newRow("gift: = inside an answer starts another correct one")
            << "gift" << "Q {~2+2=4 ~b ~c ~d ~e}" << QStringList{} << "5 неправильных ответов, а нужно ровно 4";
        QTest::newRow("gift: =%50% is a correct answer with text %50%x")
            << "gift" << "Q {=%50%x " + fourWrong << QStringList{"Q", "%50%x", "b", "c", "d", "e"} << "";
        // [html] makes the reader strip tags and decode entities in the question and the answers
        // alike: "&lt;b&gt;" turns into "<b>", the paragraphs part with a space, and "~&amp;"
        // gives "&".
        QTest::newRow("gift: html marker, tags dropped, entities decoded")
            << "gift" << "[html]<p>a&nbsp;&lt;b&gt; <b>c</b></p><p>d</p>{=<i>x</i> ~&amp; ~c ~d ~e}"
            << QStringList{"a <b> c d", "x", "&", "c", "d", "e"} << "";
        // [plain] leaves the text as written, so tags and "&amp;" reach the bank unchanged.
        QTest::newRow("gift: plain marker keeps tags and entities")
            << "gift" << "[plain]<b>a</b> &amp;{=<x> ~b ~c ~d ~e}"
            << QStringList{"<b>a</b> &amp;", "<x>", "b", "c", "d", "e"} << "";
        // // lines are dropped even between the title and the answers, and the ::T:: title does
        // not enter the question text.
        QTest::newRow("gift: comment lines dropped, title kept")
            << "gift" << "// about\n::T::Q\n// inside\n{=a " + fourWrong << QStringList{"Q", "a", "b", "c", "d", "e"} << "";
        // The first unescaped { opens the answer block, here "{ return 1; }", which reads as a
        // short-answer question, so the whole question is skipped.
        QTest::newRow("gift: a { in the question text takes the answers")
            << "gift" << "int f() { return 1; } {=a " + fourWrong << QStringList{}
            << "не вопрос с выбором ответа (shortanswer)";
        QTest::newRow("gift: {=A =B} without ~ is a short answer")
            << "gift" << "Q {=a =b}" << QStringList{} << "не вопрос с выбором ответа (shortanswer)";
        // Two 50% weights and no 100% answer mean partial credit; the reason lists each weight.
        QTest::newRow("gift: partial credit")
            << "gift" << "Q {~%50%a ~%50%b ~c ~d ~e}" << QStringList{} << "ответы с частичным баллом (50%, 50%)";
        // The reason names the weight the reader would not accept.
        QTest::newRow("gift: a weight Moodle does not know")
            << "gift" << "Q {=a ~%37%b ~c ~d ~e}" << QStringList{} << "недопустимый вес ответа (37%)";
        QTest::newRow("gift: five wrong answers")
            << "gift" << "Q {=a ~b ~c ~d ~e ~f}" << QStringList{} << "5 неправильных ответов, а нужно ровно 4";
        QTest::newRow("gift: no correct answer")
            << "gift" << "Q {~a ~b ~c ~d ~e}" << QStringList{} << "0 правильных ответов, а нужен ровно один";
        // "\\=" is one escaped =, so 254 x plus the = make exactly 255 characters after
        // unescaping, and the text still fits.
        QTest::newRow("gift: 255 characters after unescaping fit")
            << "gift" << QString(254, QLatin1Char('x')) + "\\={=a " + fourWrong
            << QStringList{QString(254, QLatin1Char('x')) + "=", "a", "b", "c", "d", "e"} << "";
        // The limit counts characters, not UTF-8 bytes: 256 letters ж take 512 bytes, and the
        // reason gives their count of 256 characters.
        QTest::newRow("gift: 256 characters do not")
            << "gift" << "Q {=" + QString(256, QChar(u'ж')) + " " + fourWrong << QStringList{}
            << "правильный ответ длиннее 255 знаков (256)";
        // A lone ~ gives an empty answer; the reason numbers the wrong answers from 1.
        QTest::newRow("gift: an empty answer")
            << "gift" << "Q {=a ~ ~c ~d ~e}" << QStringList{} << "пустой текст: неправильный ответ 1";
        // An unbalanced brace skips this one question; it does not refuse the file, as readerRules
        // requires of every row.
        QTest::newRow("gift: a missing closing brace")
            << "gift" << "Q {=a ~b" << QStringList{} << "фигурные скобки ответов не парные";
        // The @@PLUGINFILE@@ reference marks an embedded file, so the question is skipped even
        // though its answers are valid.
        QTest::newRow("gift: an embedded picture")
            << "gift" << "[html]<img src=\"@@PLUGINFILE@@/a.png\"> Q {=a " + fourWrong << QStringList{}
            << "в тексте вложенный файл (картинка или звук)";
        // A text with no braces at all is still reported as a skipped question and is not passed
        // over silently.
        QTest::newRow("gift: no answer block")
            << "gift" << "::Q:: How are you?" << QStringList{}
            << "нет блока ответов { }: Moodle прочтёт это как описание (description), а не вопрос";
        // Answer marks written outside braces get their own reason, separate from a text with no
        // answers at all.
        QTest::newRow("gift: answers without their braces")
            << "gift" << "::Q:: 2+2? =4 ~3 ~5 ~6 ~7" << QStringList{}
            << "ответы не в фигурных скобках { }: Moodle прочтёт это как описание (description), а не вопрос";
        // Escaped = and ~ are plain text, so this counts as a text with no answer block, not as
        // stray answers.
        QTest::newRow("gift: escaped = and ~ are text, not answers")
            << "gift" << "a \\= b \\~ c" << QStringList{}
            << "нет блока ответов { }: Moodle прочтёт это как описание (description), а не вопрос";
        // A lone CR also ends a line: the comment line is dropped and the answers spread over
        // several lines still read as one block.
        QTest::newRow("gift: CR-only line ends")
            << "gift" << "// c\r::T::Q\r{=a\r~b\r~c\r~d\r~e}\r" << QStringList{"Q", "a", "b", "c", "d", "e"} << "";

        // Wraps one question in the quiz root that the XML reader requires.
        const auto xml = [](const QString& question) {
            return QStringLiteral("<?xml version=\"1.0\"?><quiz>%1</quiz>").arg(question);
        };
        // Turns space-separated fractions into answers named by position: "100 0 0 0 0" gives a0
        // with fraction 100 and a1 to a4 with 0.
        const auto answers = [](const QString& fractions) {
            QString out;
            const QStringList f = fractions.split(QLatin1Char(' '));
            for (int i = 0; i < f.size(); ++i)
                out += QStringLiteral("<answer fraction=\"%1\"><text>a%2</text></answer>").arg(f[i]).arg(i);
            return out;
        };
        // Despite <single>false</single>, one answer at 100 and four at 0 fit the bank: a2 is
        // correct and the wrong answers keep their order a0, a1, a3, a4.
        QTest::newRow("xml: single false with one 100 and four 0 comes in")
            << "xml" << xml("<question type=\"multichoice\"><name><text>n</text></name><questiontext format=\"html\">"
                            "<text>Q</text></questiontext><single>false</single>" + answers("0 0 100 0 0") + "</question>")
            << QStringList{"Q", "a2", "a0", "a1", "a3", "a4"} << "";
        // CDATA shields the markup from the XML parser; the questiontext has no format attribute
        // and is treated as HTML, which drops <p> and decodes &amp; to &.
        QTest::newRow("xml: html entities twice, CDATA")
            << "xml" << xml("<question type=\"multichoice\"><name><text>n</text></name><questiontext>"
                            "<text><![CDATA[<p>x &amp; y</p>]]></text></questiontext>" + answers("100 0 0 0 0") + "</question>")
            << QStringList{"x & y", "a0", "a1", "a2", "a3", "a4"} << "";
        // The XML parser turns "&amp;amp;" into "&amp;" and "&lt;b&gt;" into "<b>"; plain_text
        // stops there, so no second decoding follows.
        QTest::newRow("xml: plain_text is never entity-decoded")
            << "xml" << xml("<question type=\"multichoice\"><name><text>n</text></name><questiontext format=\"plain_text\">"
                            "<text>&amp;amp; &lt;b&gt;</text></questiontext>" + answers("100 0 0 0 0") + "</question>")
            << QStringList{"&amp; <b>", "a0", "a1", "a2", "a3", "a4"} << "";
        // Only the fraction 100 counts as correct; the answer at -50 joins the wrong answers as
        // a1.
        QTest::newRow("xml: a negative fraction counts as wrong")
            << "xml" << xml("<question type=\"multichoice\"><name><text>n</text></name><questiontext><text>Q</text>"
                            "</questiontext>" + answers("100 -50 0 0 0") + "</question>")
            << QStringList{"Q", "a0", "a1", "a2", "a3", "a4"} << "";
        // The fifth answer has no fraction attribute and is read as 0, so "z" becomes the fourth
        // wrong answer.
        QTest::newRow("xml: a missing fraction is 0")
            << "xml" << xml("<question type=\"multichoice\"><name><text>n</text></name><questiontext><text>Q</text>"
                            "</questiontext>" + answers("100 0 0 0") + "<answer><text>z</text></answer></question>")
            << QStringList{"Q", "a0", "a1", "a2", "a3", "z"} << "";
        // Without <name> the question is skipped even though its answers are fine.
        QTest::newRow("xml: no name")
            << "xml" << xml("<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
                            + answers("100 0 0 0 0") + "</question>")
            << QStringList{} << "нет названия вопроса (<name>)";
        // A non-multichoice question is named in the reason by its type attribute.
        QTest::newRow("xml: another type")
            << "xml" << xml("<question type=\"essay\"><name><text>n</text></name><questiontext><text>Q</text>"
                            "</questiontext></question>")
            << QStringList{} << "не вопрос с выбором ответа (essay)";
    }
    void readerRules()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QStringList, bank);
        QFETCH(QString, skipReason);
        // Every row holds one question, so the report has exactly one entry, imported or skipped,
        // and never a refusal.
        const ImportReport report = readText(format, text);
        QVERIFY2(!report.refused(), qPrintable(report.refusal));
        // An empty bank list marks a row that must be skipped with exactly the given message.
        if (bank.isEmpty()) {
            QCOMPARE(report.imported.size(), 0);
            QCOMPARE(report.skipped.size(), 1);
            QCOMPARE(report.skipped[0].reason(), skipReason);
        } else {
            QCOMPARE(report.skipped.size(), 0);
            QCOMPARE(report.imported.size(), 1);
            // bank.mid(2) holds the four wrong answers in order.
            QCOMPARE(report.imported[0].question, bankQuestion(bank[0], bank[1], bank.mid(2)));
        }
    }

    // The three slips Moodle misreads, read as meant, each warned by line.
    void giftTolerances()
    {
        const QString text = QStringLiteral("$CATEGORY: A\n"            // 1: category, question follows
                                            "::Q1::One {\n"             // 2
                                            "=a\n~b\n~c\n"              // 3-5
                                            "\n"                        // 6: blank inside { }
                                            "~d\n~e\n}\n"               // 7-9
                                            "::Q2::Two {=a ~b ~c ~d ~e}\n"  // 10: right after }
                                            "\n"
                                            "$CATEGORY: B\n"            // 12: followed by a blank line
                                            "\n"
                                            "Three {=a ~b ~c ~d ~e}\n");  // 14
        const ImportReport report = readGift(text);
        QCOMPARE(report.imported.size(), 3);
        QCOMPARE(report.imported[0].line, 2);
        // The blank line inside the braces did not end the block, since "e" after it is still the
        // fourth wrong answer.
        QCOMPARE(report.imported[0].question.wrong[3], QStringLiteral("e"));
        QCOMPARE(report.imported[1].line, 10);
        QCOMPARE(report.imported[2].line, 14);
        QList<int> lines;
        for (const ImportWarning& w : report.warnings)
            lines << w.line;
        QCOMPARE(lines, (QList<int>{1, 6, 10}));
    }

    // A question without answers is reported by its line and title among
    // the others, where Moodle silently makes it a description; comments
    // and categories are still no questions.
    void giftQuestionWithoutAnswers()
    {
        const ImportReport report = readGift(QStringLiteral("// only a comment\n"   // 1
                                                            "\n"
                                                            "$CATEGORY: X\n"       // 3
                                                            "\n"
                                                            "::Q:: How are you?\n"  // 5
                                                            "\n"
                                                            "::Sum:: 2+2? =4 ~3 ~5 ~6 ~7\n"  // 7
                                                            "\n"
                                                            "::Ok:: Q {=a ~b ~c ~d ~e}\n"));  // 9
        QCOMPARE(report.imported.size(), 1);
        QCOMPARE(report.imported[0].line, 9);
        QCOMPARE(report.skipped.size(), 2);
        QCOMPARE(report.skipped[0].line, 5);
        QCOMPARE(report.skipped[1].line, 7);
        // The report text is the summary line followed by one line per skipped question with its
        // line and title; the comment and the category add no lines.
        const QStringList lines = report.text(-1, true).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Импортировано: 1, пропущено: 2"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("строка 5 «Q»: нет блока ответов { }")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("строка 7 «Sum»: ответы не в фигурных скобках { }")),
                 qPrintable(lines[2]));
        // The title is left out of the text start, while the stray answer marks stay as written.
        QCOMPARE(report.skipped[1].textStart, QStringLiteral("2+2? =4 ~3 ~5 ~6 ~7"));
    }

    // A blank line inside braces that never close does not swallow the file.
    void unclosedBraceEndsAtBlankLine()
    {
        // The block opened on the first line never closes and the blank line after it ends the
        // block, so R, on the third line of the text, is read on its own and imported.
        const ImportReport report = readGift(QStringLiteral("Q {=a ~b\n\nR {=a ~b ~c ~d ~e}\n"));
        QCOMPARE(report.skipped.size(), 1);
        QCOMPARE(report.skipped[0].kind, SkipKind::Malformed);
        QCOMPARE(report.imported.size(), 1);
        QCOMPARE(report.imported[0].line, 3);
    }

    void refusals_data()
    {
        // The message column is only a part that the refusal text must contain.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "a.gift" << QByteArray() << "пуст";
        // A UTF-8 BOM followed by CRLF and whitespace-only lines counts as an empty file.
        QTest::newRow("BOM and blank lines only") << "a.txt" << QByteArray("\xEF\xBB\xBF\r\n \r\n") << "пуст";
        QTest::newRow("Windows-1251") << "a.gift"
                                      << QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1 {=\xE0 ~\xE1 ~\xE2 ~\xE3 ~\xE4}")
                                      << "не в кодировке UTF-8";
        // A UTF-8 lead byte with nothing after it must be refused; it is not read with a
        // replacement character.
        QTest::newRow("UTF-8 cut in the middle of a letter") << "a.gift" << QByteArray("Q {=\xD0") << "не в кодировке UTF-8";
        QTest::newRow("XML not well-formed") << "a.xml" << QByteArray("<quiz><question type=\"multichoice\"></quiz>")
                                             << "не является правильным XML";
        // The refusal names the <quiz> root the reader expects.
        QTest::newRow("XML root not quiz") << "a.xml" << QByteArray("<?xml version=\"1.0\"?><questions/>") << "<quiz>";
        QTest::newRow("course backup") << "a.xml" << QByteArray("<question_categories><question_category/></question_categories>")
                                       << "резервной копии курса";
        // A good question before the error is not kept: the whole file is refused, which the empty
        // imported list below confirms.
        QTest::newRow("XML error after good questions")
            << "a.xml"
            << QByteArray("<quiz><question type=\"multichoice\"><name><text>n</text></name><questiontext><text>Q</text>"
                          "</questiontext><answer fraction=\"100\"><text>a</text></answer></question><oops></quiz>")
            << "не является правильным XML";
        // The content is valid GIFT, and only the .doc extension causes the refusal.
        QTest::newRow("unknown extension") << "a.doc" << QByteArray("Q {=a ~b ~c ~d ~e}") << "по его расширению";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Each row writes its bytes to a file of the given name in a fresh temporary directory,
        // which is removed with the file when the test returns; the extension picks the reader.
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ImportReport report = readQuestionFile(f.fileName());
        QVERIFY(report.refused());
        QVERIFY2(report.refusal.contains(message), qPrintable(report.refusal));
        QVERIFY(report.imported.isEmpty());
    }

    // A file with a BOM and CRLF line ends reads as one without.
    void bomAndCrlf()
    {
        QFile f(QStringLiteral(EXCHANGE_FIXTURES "/core.gift"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray plain = f.readAll();
        // Prepends the UTF-8 BOM and turns every LF into CRLF, so only the dressing differs
        // between the two texts.
        QByteArray dressed = "\xEF\xBB\xBF" + plain;
        dressed.replace("\n", "\r\n");
        const FileText a = decodeFileText(plain, "a"), b = decodeFileText(dressed, "b");
        const ImportReport ra = readGift(a.text), rb = readGift(b.text);
        QCOMPARE(rb.imported.size(), ra.imported.size());
        QCOMPARE(rb.skipped.size(), ra.skipped.size());
        for (qsizetype i = 0; i < ra.imported.size(); ++i) {
            QCOMPARE(rb.imported[i].question, ra.imported[i].question);
            // Equal line numbers show that CRLF counts as one line end and that the BOM adds no
            // line.
            QCOMPARE(rb.imported[i].line, ra.imported[i].line);
        }
    }

    // The fixtures of the repository: what each rule makes of them.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QStringList>("skipped");
        // Skipped GIFT questions are reported by line and title, in file order.
        QTest::newRow("gift") << "core.gift" << 2
                              << QStringList{"строка 20 «Пропущен-мало»: 2 неправильных ответа, а нужно ровно 4",
                                             "строка 22 «Пропущен-частично»: ответы с частичным баллом (50%, 50%)",
                                             "строка 24 «Верно-неверно»: не вопрос с выбором ответа (truefalse)"};
        // XML questions are placed by their ordinal, № 2 here, because XML reports no line.
        QTest::newRow("xml") << "core.xml" << 1
                             << QStringList{"вопрос № 2 «Истина»: не вопрос с выбором ответа (truefalse)"};
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, imported);
        QFETCH(QStringList, skipped);
        const ImportReport report = readQuestionFile(QStringLiteral(EXCHANGE_FIXTURES "/") + file);
        QCOMPARE(report.imported.size(), imported);
        // Splits the report text into the summary line, checked first against the expected counts,
        // and the skip lines that remain.
        QStringList lines = report.text(-1, false).split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("Импортировано: %1, пропущено: %2").arg(imported).arg(skipped.size()));
        QCOMPARE(lines, skipped);
    }

    void fixtureTexts()
    {
        const ImportReport gift = readQuestionFile(QStringLiteral(EXCHANGE_FIXTURES "/core.gift"));
        // value(1) gives an empty question when fewer than two were imported, so a short report
        // fails the comparison instead of indexing out of range.
        QCOMPARE(gift.imported.value(1).question,
                 bankQuestion("Что значит F/UTP: экран { общий }?", "Общий фольгированный экран",
                              {"Ничего", "Экран каждой пары", "Без экрана", "Двойной экран"}));
        QCOMPARE(gift.warnings.size(), 1);  // the penalty of "Без экрана" is not kept
        const ImportReport xml = readQuestionFile(QStringLiteral(EXCHANGE_FIXTURES "/core.xml"));
        QCOMPARE(xml.imported.value(0).question,
                 bankQuestion("Какой порт у HTTPS по умолчанию?", "443", {"80", "21", "<25>", "&lt;110&gt;"}));
    }

    // What the bank exports, read back, is the bank.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QList<BankQuestion>>("bank");
        QList<BankQuestion> hostile{
            bankQuestion("Что выведет {x = 1; y: 2} # комментарий ~ тильда?", "= равно", {"~ тильда", "# решётка", "{ }", "a:b::c"}, 7),
            bankQuestion("Путь C:\\Users\\n\\\\server\\", "\\", {"\\\\", "\\n", "\\=", "\\{"}, 8),
            bankQuestion("<b>не жирный</b> &amp; &lt;p&gt; <!-- нет --> <script>x</script>", "<br>", {"&nbsp;", "<p>", "</quiz>", "]]>"}, 9),
            bankQuestion("[html]<i>метка формата</i> «кавычки» \"двойные\" 'одинарные'", "[plain]", {"[markdown] *x*", "// не комментарий", "$CATEGORY: нет", "::не название::"}, 10),
            bankQuestion("Строка\nвторая строка", "%100%a", {"%50%b", "=c", "T", "####"}, 11),
            bankQuestion(QString(255, QChar(u'я')), QString(255, QLatin1Char('{')), {QString(255, QLatin1Char('\\')), "x", "y", "z"}, 12),
        };
        // The sample bank comes from the course SQL script: each INSERT into Vopros gives the code
        // and six texts, with SQL's doubled '' turned back into one quote.
        QList<BankQuestion> sample;
        QFile sql(QStringLiteral(COURSE_SQL));
        QVERIFY(sql.open(QIODevice::ReadOnly));
        static const QRegularExpression row(QStringLiteral("INSERT INTO Vopros \\(code, Tekst, ans1, ans2, ans3, ans4, ans5\\) "
                                                           "VALUES \\((\\d+), '((?:[^']|'')*)', '((?:[^']|'')*)', '((?:[^']|'')*)', "
                                                           "'((?:[^']|'')*)', '((?:[^']|'')*)', '((?:[^']|'')*)'\\);"));
        for (auto it = row.globalMatch(QString::fromUtf8(sql.readAll())); it.hasNext();) {
            const auto m = it.next();
            QStringList t;
            for (int i = 2; i <= 7; ++i)
                t << m.captured(i).replace(QStringLiteral("''"), QStringLiteral("'"));
            sample << bankQuestion(t[0], t[1], t.mid(2), m.captured(1).toInt());
        }
        // A row count other than 121 fails here, before any round trip runs.
        QCOMPARE(sample.size(), 121);
        // Each bank gets one row per format, four rows in all.
        for (const QString suffix : {"gift", "xml"}) {
            QTest::addRow("sample bank, %s", qPrintable(suffix)) << suffix << sample;
            QTest::addRow("hostile texts, %s", qPrintable(suffix)) << suffix << hostile;
        }
    }
    void roundTrip()
    {
        QFETCH(QString, suffix);
        QFETCH(QList<BankQuestion>, bank);
        // The written bytes are decoded as if read from a file, so the encoding rules for real
        // files apply to the writers' output too.
        const QByteArray bytes = suffix == QLatin1String("gift") ? giftOf(bank) : moodleXmlOf(bank);
        const FileText file = decodeFileText(bytes, "x");
        QVERIFY(file.refusal.isEmpty());
        const ImportReport report = readText(suffix, file.text);
        // On a skip the report text is printed so that the failing question shows.
        QVERIFY2(report.skipped.isEmpty(), qPrintable(report.text(-1, true)));
        QVERIFY(report.warnings.isEmpty());
        QCOMPARE(report.imported.size(), bank.size());
        for (qsizetype i = 0; i < bank.size(); ++i) {
            BankQuestion expected = bank[i];
            // The title is "Вопрос" plus the code, the only place the code survives; the reader
            // leaves code at 0, so it is cleared before the comparison.
            QCOMPARE(report.imported[i].title, QStringLiteral("Вопрос %1").arg(expected.code));
            expected.code = 0;
            QCOMPARE(report.imported[i].question, expected);
        }
    }

    // Moodle's own shape of a multichoice question in each format.
    void exportShape()
    {
        // The brace in "a{b" checks that the writer escapes braces in the question text.
        const QList<BankQuestion> one{bankQuestion("a{b", "c", {"d", "e", "f", "g"}, 5)};
        // The GIFT form is a comment with the code, the title, the [plain] marker, each answer on
        // its own tab-indented line, and a blank line after the question.
        QCOMPARE(QString::fromUtf8(giftOf(one)),
                 QStringLiteral("// code 5\n::Вопрос 5::[plain]a\\{b{\n\t=c\n\t~d\n\t~e\n\t~f\n\t~g\n}\n\n"));
        const QString xml = QString::fromUtf8(moodleXmlOf(one));
        // The XML is checked by parts: the header with its encoding, the code as both title and
        // idnumber, a single-answer question, and plain_text formats.
        QVERIFY(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>")));
        for (const char* part : {"<question type=\"multichoice\">", "<text>Вопрос 5</text>", "<idnumber>5</idnumber>",
                                 "<single>true</single>", "<questiontext format=\"plain_text\">",
                                 "<answer fraction=\"100\" format=\"plain_text\">\n      <text>c</text>"})
            QVERIFY2(xml.contains(QString::fromUtf8(part)), qPrintable(xml));
        // Exactly four answers carry fraction 0, one for each wrong answer.
        QCOMPARE(xml.count(QStringLiteral("<answer fraction=\"0\"")), 4);
    }

    void csv()
    {
        // Row a is fully filled; b has a login with ; and quotes plus a decimal result; c has a
        // login that starts with =.
        ResultRow a;
        a.login = "ivanov";
        a.surname = "Иванов";
        a.name = "Иван";
        a.patronymic = "Иванович";
        a.group = "ИКТ-21";
        a.when = QDateTime(QDate(2026, 11, 20), QTime(10, 15, 0));
        a.result = "85";
        ResultRow b;
        b.login = "a;b \"c\"";
        b.result = "12.5";
        ResultRow c;
        c.login = "=HYPERLINK(\"x\")";
        c.result = "много";
        const QByteArray bytes = resultsCsv({a, b, c});
        // A UTF-8 BOM starts the file, and mid(3) cuts it off before the comparison.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Semicolons separate fields and CRLF ends each line. A field with ; or " is quoted with
        // inner quotes doubled, unset members give empty fields, and 12.5 is written 12,5. The =
        // login gets an apostrophe first and is then quoted because of its quotes.
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
                 QStringLiteral("Логин;Фамилия;Имя;Отчество;Группа;Дата;Результат\r\n"
                                "ivanov;Иванов;Иван;Иванович;ИКТ-21;20.11.2026 10:15:00;85\r\n"
                                "\"a;b \"\"c\"\"\";;;;;;12,5\r\n"
                                "\"'=HYPERLINK(\"\"x\"\")\";;;;;;много\r\n"));
    }

    // The workbook holds a real date cell and a number.
    void xlsx()
    {
        // The workbook is a zip archive, so without the unzip tool its parts cannot be read and
        // the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        ResultRow a;
        a.login = "ivanov";
        a.surname = "Иванов";
        a.when = QDateTime(QDate(2026, 11, 20), QTime(12, 0, 0));
        a.result = "85";
        const QString path = dir.filePath("r.xlsx");
        // The writer returns an empty string here; any text counts as a failure.
        QCOMPARE(writeResultsXlsx({a}, path), QString());
        // No ".part" file is left beside the workbook after writing.
        QVERIFY(!QFile::exists(path + ".part"));
        QProcess unzip;
        // unzip -p writes the three parts one after another to standard output, so a single search
        // covers the sheet, the shared strings and the styles.
        unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        // 20.11.2026 12:00 as a spreadsheet date serial; the result a plain number.
        QVERIFY2(xml.contains(QRegularExpression("<c r=\"F2\" s=\"\\d+\"><v>46346.5</v></c>")), qPrintable(xml));
        // With no t attribute and no style, this is a numeric cell holding 85.
        QVERIFY2(xml.contains("<c r=\"G2\"><v>85</v></c>"), qPrintable(xml));
        QVERIFY(xml.contains("dd.mm.yyyy hh:mm:ss"));
        // The surname must appear somewhere in the three parts read.
        QVERIFY(xml.contains("Иванов"));
    }

    // A text a spreadsheet would run stays text wherever it stands: CSV
    // puts an apostrophe before it, XLSX writes a string cell.
    void formulaTextsStayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("csv");  // the CSV field
        // The apostrophe goes in front of the whole field, and leading spaces or tabs are kept
        // after it.
        QTest::newRow("=") << "=1+1" << "'=1+1";
        QTest::newRow("+") << "+7 (900) 123" << "'+7 (900) 123";
        QTest::newRow("@") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("after spaces") << "  =1+1" << "'  =1+1";
        QTest::newRow("after a tab") << "\t=1+1" << "'\t=1+1";
        // Leading whitespace is looked past, the ideographic space included, before the first real
        // character is tested.
        QTest::newRow("after an ideographic space") << "\u3000=1+1" << "'\u3000=1+1";
        // Full-width forms of =, +, - and @ count as formula starts just like the ASCII ones.
        QTest::newRow("full-width =") << "\uFF1D1+1" << "'\uFF1D1+1";
        QTest::newRow("full-width +") << "\uFF0B1" << "'\uFF0B1";
        QTest::newRow("full-width -") << "\uFF0D1" << "'\uFF0D1";
        QTest::newRow("full-width @") << "\uFF20x" << "'\uFF20x";
        // An = that is not the first character leaves the text unchanged.
        QTest::newRow("a plain text") << "a=1" << "a=1";
    }
    void formulaTextsStayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, csv);
        ResultRow r;
        r.login = text;
        r.result = text;
        const QStringList lines = QString::fromUtf8(resultsCsv({r}).mid(3)).split("\r\n");
        // Login and result are the first and last fields, with five empty fields between them, and
        // both get the same treatment.
        QCOMPARE(lines.value(1), csv + ";;;;;;" + csv);

        // The CSV part runs even without unzip; only the workbook check is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("r.xlsx");
        QCOMPARE(writeResultsXlsx({r}, path), QString());
        QProcess unzip;
        unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        // No formula element appears anywhere, and A2 and G2, the login and the result, are
        // shared-string cells.
        QVERIFY2(!sheet.contains("<f>"), qPrintable(sheet));
        QVERIFY2(sheet.contains(QRegularExpression("<c r=\"A2\" t=\"s\">")), qPrintable(sheet));
        QVERIFY2(sheet.contains(QRegularExpression("<c r=\"G2\" t=\"s\">")), qPrintable(sheet));
    }

    // A date and time as stored, also the 02:30 of the night the clocks go
    // forward, which the local zone skips; a stored text that is no date
    // stays that text. None is an empty cell.
    void datesWrittenAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("xlsx");  // the cell's value
        QTest::newRow("a plain hour") << "2024-03-30 02:30:00" << "30.03.2024 02:30:00" << "45381.10416666666";
        QTest::newRow("the hour skipped") << "2024-03-31 02:30:00" << "31.03.2024 02:30:00" << "45382.10416666666";
        QTest::newRow("the hour repeated") << "2024-10-27 02:30:00" << "27.10.2024 02:30:00" << "45592.10416666666";
        QTest::newRow("no date") << "вчера" << "вчера" << "";
    }
    void datesWrittenAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, csv);
        QFETCH(QString, xlsx);
        // The zone object lives until the test returns, so every parse and write below happens
        // under it; the rows include that zone's skipped hour and its repeated hour.
        const TimeZoneForTest berlin("Europe/Berlin");
        const QDateTime when = parseStoredDateTime(stored);
        // The skipped hour is no valid local time: the case that lost its cell.
        QCOMPARE(when.isValid(), stored != "вчера" && stored != "2024-03-31 02:30:00");
        // As a dataset holds it, and as the engine hands over a stored value
        // that makes no valid date: its text.
        QList<QVariant> forms{QVariant(stored)};
        // The QDateTime form is added only when its date part is valid, so "вчера" is tried as
        // text alone.
        if (when.date().isValid())
            forms << QVariant(when);
        for (const QVariant& form : forms) {
            ResultRow r;
            r.login = "x";
            r.when = form;
            r.result = "5";
            // Each form must give the stored wall-clock time in the sixth field, written as
            // dd.MM.yyyy hh:mm:ss.
            QCOMPARE(QString::fromUtf8(resultsCsv({r}).mid(3)).split("\r\n").value(1), "x;;;;;" + csv + ";5");

            // Without unzip the test ends here, after the first form's CSV check.
            if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
                QSKIP("unzip is not installed");
            QTemporaryDir dir;
            const QString path = dir.filePath("r.xlsx");
            QCOMPARE(writeResultsXlsx({r}, path), QString());
            QProcess unzip;
            unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"});
            QVERIFY(unzip.waitForFinished());
            const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
            // The lazy .*? stops at the first </c>, so only F2's cell is captured.
            const QString cell = QRegularExpression("<c r=\"F2\"[^>]*>.*?</c>").match(xml).captured(0);
            // With no date the cell is a shared string, and the stored text itself must appear in
            // the output.
            if (xlsx.isEmpty()) {
                QVERIFY2(cell.startsWith("<c r=\"F2\" t=\"s\">"), qPrintable(cell));
                QVERIFY2(xml.contains(stored), qPrintable(xml.right(300)));
            } else {
                QVERIFY2(cell.contains(QRegularExpression("^<c r=\"F2\" s=\"\\d+\"><v>"
                                                          + QRegularExpression::escape(xlsx) + "</v></c>$")),
                         qPrintable(cell));
            }
        }
    }

    void htmlText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Inline tags vanish without adding a space, so the words around them stay joined.
        QTest::newRow("inline tags join") << "<b>Grant</b>'s" << "Grant's";
        // Line breaks and paragraphs each become a single space.
        QTest::newRow("block tags part") << "a<br/>b<p>c</p>d" << "a b c d";
        // The content of style and script goes as well, including the < inside the script.
        QTest::newRow("style and script go whole") << "<style>p { x: 1 }</style>a<script>if (a<b) c()</script>b" << "a b";
        // A < that does not start a tag is kept.
        QTest::newRow("a lone < stays") << "a < b, c<d" << "a < b, c<d";
        // Decimal and hex references both give Ж, and &#0; becomes U+FFFD.
        QTest::newRow("numeric references") << "&#1046;&#x416;&#0;" << "ЖЖ\uFFFD";
        // Unknown names and a reference with no semicolon stay as written.
        QTest::newRow("unknown reference stays") << "&nosuch; &amp" << "&nosuch; &amp";
        // A > inside a quoted attribute value does not end the tag.
        QTest::newRow("quoted > inside an attribute") << "<a title=\"x>y\">z</a>" << "z";
        // A comment goes whole, with no space left in its place, even when it has a tag inside.
        QTest::newRow("comment") << "a<!-- <b> -->b" << "ab";
    }
    void htmlText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(htmlToText(html), text);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
