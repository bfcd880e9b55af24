/*
 * Keeps the testing module's single TestState and random generator as file-level statics behind
 * accessors, so every testing screen works on the same copies. Around them sit the rules a screen
 * calls: resetting the counters for a new test, drawing random numbers from a source that can be
 * replaced, arranging answers by a fixed table, judging and keeping answers, and formatting the
 * score as text.
 */
#include "testing/TestRun.h"
#include <QRandomGenerator>
#include <chrono>

namespace {
TestState state;
QRandomGenerator generator;
// When it is non-empty, bounded uses it in place of the generator.
std::function<int(int)> replacement;
}

TestState& testState()
{
    return state;
}

void resetTestState(qint32 firstCode)
{
    // ArrangementNumber and ScorePercent are left as they are.
    state.AskedCount = 0;
    state.CorrectCount = 0;
    state.WrongCount = 0;
    state.CurrentCode = firstCode;
    state.Answers.clear();
}

namespace testingRandom {

void seedFromClock()
{
    // Nanoseconds: two screens created within one millisecond still differ.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The 64-bit count is split into its low and high 32 bits, so both halves feed the seed.
    std::seed_seq seed{quint32(now), quint32(quint64(now) >> 32)};
    generator.seed(seed);
}

int bounded(int n)
{
    if (replacement)
        return replacement(n);
    // The result lies in 0 to n-1, so bounded(5) + 1 draws an arrangement from 1 to 5.
    return int(generator.bounded(quint32(n)));
}

void setSource(std::function<int(int)> source)
{
    replacement = std::move(source);
}

} // namespace testingRandom

std::array<int, kAnswerCount> arrangementFields(int number)
{
    // In row 2 the letters A to E show ans5, ans4, ans2, ans1 and ans3, so the correct answer ans1
    // stands at D.
    static constexpr std::array<std::array<int, kAnswerCount>, 5> table{{
        {0, 1, 2, 3, 4},
        {4, 3, 1, 0, 2},
        {1, 2, 3, 4, 0},
        {2, 4, 0, 1, 3},
        {3, 0, 4, 2, 1},
    }};
    // at() throws std::out_of_range for any number outside 1 to 5.
    return table.at(size_t(number - 1));
}

Answers arrange(const Answers& answers, int number)
{
    Answers shown;
    const auto fields = arrangementFields(number);
    for (int letter = 0; letter < kAnswerCount; ++letter)
        shown[letter] = answers[fields[letter]];
    return shown;
}

QString judgeAnswer(TestState& s, const QString& chosen, const QString& correct)
{
    if (chosen == correct) {
        ++s.CorrectCount;
        return kRightVerdict;
    }
    ++s.WrongCount;
    return kWrongVerdict;
}

QString keepAnswer(TestState& s, const KeptAnswer& shown, const QString& chosen, const QString& correct)
{
    const QString verdict = judgeAnswer(s, chosen, correct);
    KeptAnswer kept = shown;
    kept.answer = chosen;
    // Uses the same comparison as the verdict, so the kept flag and the counters always agree.
    kept.right = chosen == correct;
    s.Answers.append(kept);
    return verdict;
}

double scorePercent(qint32 correct, qint32 asked)
{
    // For example, 17 correct out of 20 asked gives 85.
    return double(correct) / double(asked) * 100.0;
}

namespace {
// Latin digits, no grouping, the locale's decimal separator: the stored
// result must stay a number the results query can order by, whatever
// digits the user's locale writes.
QString decimalText(double value, char format, int precision, const QLocale& locale)
{
    // Formats in the C locale, then swaps only the point: 85.5 becomes "85,5" under a comma
    // locale. With 'g', a whole score such as 85 stays "85".
    QString text = QLocale::c().toString(value, format, precision);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}
}

QString resultText(double score, const QLocale& locale)
{
    return decimalText(score, 'g', 15, locale);
}

QString summaryMessage(const QString& correctText, double score, const QLocale& locale)
{
    return QStringLiteral("Вы набрали ") + correctText + QStringLiteral(" правильных ответов, что составляет ")
         + decimalText(score, 'f', 2, locale) + QStringLiteral(" % от общей успеваемости");
}
