// The statistics of the kept answers and the scores, on small fixtures
// computed by hand.
#include "exchange/TestStatistics.h"
#include <QTest>

namespace {

// "result:position:code:verdict[:answer]" separated by blanks, in stored
// order.
std::vector<AnswerFact> facts(const QString& text)
{
    std::vector<AnswerFact> out;
    for (const QString& f : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList p = f.split(QLatin1Char(':'));
        out.push_back({p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3] == QLatin1String("1"), p.value(4)});
    }
    return out;
}

// "code asked right facility discrimination", questions joined by "; ",
// figures to the second decimal, "—" for none.
QString described(const QList<QuestionStatistics>& questions)
{
    QStringList out;
    for (const QuestionStatistics& q : questions)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.code)
                   .arg(q.asked)
                   .arg(q.right)
                   .arg(QString::number(q.facility, 'f', 2),
                        q.discrimination ? QString::number(*q.discrimination, 'f', 2) : QStringLiteral("—"));
    return out.join(QStringLiteral("; "));
}

// Four results of three questions. Rest of the score (right answers at the
// other positions) and verdict per question:
//   result 1: 1 1 1 (3)   result 2: 1 1 0 (2)   result 3: 1 0 0 (1)   result 4: 0 0 1 (1)
// Question 2: x = 1 1 0 0, rest = 2 1 1 1: cov·n² = 4·3 − 2·5 = 2, var·n² of x
// = 4·2 − 4 = 4, of the rest = 4·7 − 25 = 3: r = 2 / √12 = 0.5774.
// Question 3: x = 1 0 0 1, rest = 2 2 1 0: 4·2 − 2·5 = −2; 4; 4·9 − 25 = 11:
// r = −2 / √44 = −0.3015. Question 1: x = 1 1 1 0, rest = 2 1 0 1: 4·3 − 3·4 = 0.
const char* const kFourResults = "1:1:1:1 1:2:2:1 1:3:3:1  2:1:1:1 2:2:2:1 2:3:3:0  "
                                 "3:1:1:1 3:2:2:0 3:3:3:0  4:1:1:0 4:2:2:0 4:3:3:1";
const char* const kFourResultsFigures = "1 4 3 75.00 0.00; 2 4 2 50.00 57.74; 3 4 2 50.00 -30.15";

} // namespace

class StatisticsTest : public QObject {
    Q_OBJECT
private slots:
    void questions_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four results") << kFourResults << kFourResultsFigures;
        // The same verdicts with the questions at other positions in each
        // result and the results stored interleaved, as workstations on a
        // server store them.
        QTest::newRow("any position, any order")
            << "3:3:1:1 1:2:1:1 2:1:3:0 1:3:2:1 4:2:3:1 2:3:1:1 3:1:2:0 4:1:1:0 1:1:3:1 2:2:2:1 3:2:3:0 4:3:2:0"
            << kFourResultsFigures;
        // A question answered twice before the next step: its last answer
        // is the one the screen showed, and the one that counts here.
        QTest::newRow("an earlier answer at a position does not count")
            << QString("3:3:3:1 4:1:1:1 ") + kFourResults << kFourResultsFigures;
        QTest::newRow("positions outside 1 to 20 are not counted")
            << QString(kFourResults) + " 1:0:1:0 1:21:2:0 2:-3:3:1 4:21:3:1" << kFourResultsFigures;
        // Always right: the verdict does not vary. The rest does not vary
        // for the second. Asked once: nothing to correlate.
        QTest::newRow("undefined where nothing varies")
            << "1:1:1:1 1:2:2:1 1:3:7:0  2:1:1:1 2:2:2:0"
            << "1 2 2 100.00 —; 2 2 1 50.00 —; 7 1 0 0.00 —";
        QTest::newRow("no answers") << "" << "";
    }
    void questions()
    {
        QFETCH(QString, answers);
        QFETCH(QString, expected);
        QCOMPARE(described(questionStatistics(facts(answers))), expected);
    }

    void commonWrongAnswer_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");  // per code "answer×times", "-" for none
        QTest::newRow("chosen most often") << "1:1:5:0:B 2:1:5:0:C 3:1:5:0:B 4:1:5:1 1:2:6:1" << "B×2 -";
        QTest::newRow("of equal ones the first in text order") << "1:1:5:0:D 2:1:5:0:C" << "C×1";
        // The answer the screen's verdict showed is the one chosen.
        QTest::newRow("an earlier answer at a position does not count")
            << "1:1:5:0:B 1:1:5:0:C 2:1:5:0:C 3:1:5:0:B 3:1:5:1" << "C×2";
    }
    void commonWrongAnswer()
    {
        QFETCH(QString, answers);
        QFETCH(QString, expected);
        QStringList out;
        for (const QuestionStatistics& q : questionStatistics(facts(answers)))
            out << (q.commonWrongCount ? QStringLiteral("%1×%2").arg(q.commonWrong).arg(q.commonWrongCount) : "-");
        QCOMPARE(out.join(' '), expected);
    }

    void scores_data()
    {
        QTest::addColumn<QList<double>>("scores");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("median");
        QTest::addColumn<QString>("bins");  // "bin:count" of the bins not empty
        QTest::newRow("even count") << QList<double>{85, 60, 100, 0} << 4 << "61.25" << "72.50"
                                    << "0:1 12:1 17:1 20:1";
        QTest::newRow("odd count") << QList<double>{45, 45, 50} << 3 << "46.67" << "45.00" << "9:2 10:1";
        // Counted twice: above 100, in the last bin; a typed negative in the first.
        QTest::newRow("out of range") << QList<double>{205, -5, 4.99} << 3 << "68.33" << "4.99" << "0:2 20:1";
        QTest::newRow("none") << QList<double>{} << 0 << "0.00" << "0.00" << "";
    }
    void scores()
    {
        QFETCH(QList<double>, scores);
        QFETCH(int, count);
        QFETCH(QString, mean);
        QFETCH(QString, median);
        QFETCH(QString, bins);
        const ScoreSummary s = summarizeScores("g", std::vector<double>(scores.begin(), scores.end()));
        QCOMPARE(s.count, count);
        QCOMPARE(QString::number(s.mean, 'f', 2), mean);
        QCOMPARE(QString::number(s.median, 'f', 2), median);
        QStringList filled;
        for (int b = 0; b < kScoreBins; ++b)
            if (s.bins[size_t(b)])
                filled << QStringLiteral("%1:%2").arg(b).arg(s.bins[size_t(b)]);
        QCOMPARE(filled.join(' '), bins);
    }

    void csvHasOneRowPerQuestionCodeFirst()
    {
        QList<QuestionStatistics> q = questionStatistics(facts(kFourResults));
        q[1].text = "=2+2; \"два\"";
        q[1].commonWrong = "ответ";
        q[1].commonWrongCount = 2;
        const QByteArray csv = questionStatisticsCsv(q);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("Код;Вопрос;"));
        QCOMPARE(lines[2], QString("2;\"'=2+2; \"\"два\"\"\";4;2;50;57,74;ответ;2"));
        // Question 3's wrong answers carry no text in the fixture.
        QCOMPARE(lines[3], QString("3;;4;2;50;-30,15;;2"));
    }
};

QTEST_GUILESS_MAIN(StatisticsTest)
#include "tst_statistics.moc"
