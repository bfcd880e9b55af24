/*
 * Decides whether a question read from a file can enter the bank. It turns the texts into bank
 * text and sorts the answers by weight into correct, wrong, partial and invalid. The first check
 * that fails adds the question to the report's skipped list with a kind, a count and a detail. A
 * question that passes every check is added to the imported list, with a warning where a negative
 * weight is dropped.
 */
#include "exchange/SourceQuestion.h"
#include "exchange/HtmlText.h"
#include <cmath>

namespace {

// The grades Moodle accepts for an answer, in percent.
const double kMoodleGrades[] = {100, 90, 83.33333, 80, 75, 70, 66.66667, 60, 50, 40, 33.33333,
                                30, 25, 20, 16.66667, 14.28571, 12.5, 11.11111, 10, 5, 0};

// Compares absolute values, so a negative penalty passes like the positive grade it mirrors. The
// 0.0001 tolerance absorbs the five-decimal rounding of the table's entries.
bool isMoodleGrade(double percent)
{
    for (double g : kMoodleGrades)
        if (std::abs(std::abs(percent) - g) < 0.0001)
            return true;
    return false;
}

// Works on fractions, not percent, so 1e-7 here is 1e-5 percent.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-7;
}

// Prefers the weight as the file wrote it; otherwise it formats the fraction, so 0.5 gives "50%".
QString percentText(const SourceAnswer& a)
{
    if (!a.weightText.isEmpty())
        return a.weightText + QLatin1Char('%');
    return QString::number(a.weight * 100, 'g', 7) + QLatin1Char('%');
}

// A text over 60 characters becomes its first 59 and an ellipsis, so the shown start never exceeds
// 60.
QString startOf(const QString& text)
{
    return text.size() > 60 ? text.left(59) + QChar(0x2026) : text;
}

} // namespace

// Other formats are only trimmed; their inner whitespace is kept as written.
QString bankText(const QString& text, TextFormat format)
{
    if (format == TextFormat::Html || format == TextFormat::Moodle)
        return htmlToText(text);
    return text.trimmed();
}

void classifyQuestion(const SourceQuestion& q, ImportReport& report)
{
    SkippedQuestion skip;
    skip.line = q.line;
    skip.ordinal = q.ordinal;
    skip.title = q.title;
    const QString text = bankText(q.text, q.format);
    skip.textStart = startOf(text);
    // Every exit records the same line, ordinal, title and text start, and only the kind, count
    // and detail differ. Returning the lambda's void result ends classification at the first
    // reason.
    const auto skipped = [&](SkipKind kind, int count = 0, const QString& detail = {}) {
        skip.kind = kind;
        skip.count = count;
        skip.detail = detail;
        report.skipped.append(skip);
    };

    if (!q.malformed.isEmpty())
        return skipped(SkipKind::Malformed, 0, q.malformed);
    if (q.type != QLatin1String("multichoice"))
        return skipped(SkipKind::NotMultichoice, 0, q.type);

    QStringList partial, invalid;
    QList<int> correct, wrong;
    bool penalty = false;
    for (int i = 0; i < q.answers.size(); ++i) {
        const SourceAnswer& a = q.answers[i];
        const double percent = a.weight * 100;
        // The order of the tests matters. A grade outside the table, or above 100 %, is invalid
        // before anything else, so 110 % is never partial. Exactly 100 % is correct, 0 % or any
        // negative grade is wrong, and everything between is partial credit.
        if (!isMoodleGrade(percent) || percent > 100.0001)
            invalid << percentText(a);
        else if (near(a.weight, 1))
            correct << i;
        else if (near(a.weight, 0) || a.weight < 0) {
            wrong << i;
            penalty = penalty || a.weight < 0;
        } else
            partial << percentText(a);
    }
    // Invalid weights are reported before partial ones, so a question with both is skipped only as
    // invalid.
    if (!invalid.isEmpty())
        return skipped(SkipKind::InvalidWeight, int(invalid.size()), invalid.join(QLatin1String(", ")));
    if (!partial.isEmpty())
        return skipped(SkipKind::PartialCredit, int(partial.size()), partial.join(QLatin1String(", ")));
    // Counts are checked after the weights. Two correct answers and three wrong ones report
    // CorrectCount 2, never the wrong count.
    if (correct.size() != 1)
        return skipped(SkipKind::CorrectCount, int(correct.size()));
    if (wrong.size() != 4)
        return skipped(SkipKind::WrongCount, int(wrong.size()));

    // From here the question has exactly five answers: one correct and four wrong.
    BankQuestion b;
    b.text = text;
    b.correct = bankText(q.answers[correct[0]].text, q.answers[correct[0]].format);
    for (int i = 0; i < 4; ++i)
        b.wrong[i] = bankText(q.answers[wrong[i]].text, q.answers[wrong[i]].format);

    const QString pluginFile = QStringLiteral("@@PLUGINFILE@@");
    // Looks for the marker in the raw texts, not the converted ones. The check comes after the
    // counts, so a miscounted question is reported for its count.
    bool embedded = q.text.contains(pluginFile);
    for (const SourceAnswer& a : q.answers)
        embedded = embedded || a.text.contains(pluginFile);
    if (embedded)
        return skipped(SkipKind::EmbeddedFile);

    const std::array<std::pair<QString, const QString*>, 6> texts{{
        {QStringLiteral("вопрос"), &b.text},
        {QStringLiteral("правильный ответ"), &b.correct},
        {QStringLiteral("неправильный ответ 1"), &b.wrong[0]},
        {QStringLiteral("неправильный ответ 2"), &b.wrong[1]},
        {QStringLiteral("неправильный ответ 3"), &b.wrong[2]},
        {QStringLiteral("неправильный ответ 4"), &b.wrong[3]},
    }};
    // Empty texts are reported before overlong ones, each naming the first offending text in the
    // array's order, the question first.
    for (const auto& [name, value] : texts)
        if (value->isEmpty())
            return skipped(SkipKind::EmptyText, 0, name);
    for (const auto& [name, value] : texts)
        if (value->size() > kBankTextSize)
            return skipped(SkipKind::TooLong, int(value->size()), name);

    // A negative weight only yields a warning. The question is still imported, with that answer
    // kept as an ordinary wrong one.
    if (penalty)
        report.warnings.append({q.line, q.ordinal,
                                QStringLiteral("отрицательный вес неправильного ответа не переносится: "
                                               "в тесте неправильный ответ просто не засчитывается")});
    report.imported.append({q.line, q.ordinal, q.title, b});
}
