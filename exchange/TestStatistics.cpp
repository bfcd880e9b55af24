/*
 * Computes the test statistics from the course database and writes them to a file.
 * readTestStatistics reads Users for each login's group and Rezult for the results and their
 * scores. It then reads Otvety for the kept answers of those results, and finally each question's
 * last shown text. questionStatistics turns the answers into per-question counts, facility and
 * discrimination, and summarizeScores bins and averages the scores. exportStatistics picks CSV or
 * XLSX by the file's extension: the CSV holds only the question table, the workbook three sheets.
 */
#include "exchange/TestStatistics.h"
#include "exchange/ResultsExport.h"
#include "platform/core/SafeFileWrite.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/TableCheck.h"
#include "testing/CourseDatabase.h"
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <xlsxwriter.h>

// Results whose login has no user, or whose user's group is blank after trimming, are summed under
// this name.
const QString kNoGroup = QStringLiteral("без группы");

namespace {

const QString kAllResults = QStringLiteral("Все результаты");
const QStringList kQuestionHeaders{QStringLiteral("Код"),
                                   QStringLiteral("Вопрос"),
                                   QStringLiteral("Задан раз"),
                                   QStringLiteral("Верно"),
                                   QStringLiteral("Лёгкость, %"),
                                   QStringLiteral("Дискриминация, %"),
                                   QStringLiteral("Чаще всего выбран неверный ответ"),
                                   QStringLiteral("Выбран раз")};
const QStringList kGroupHeaders{QStringLiteral("Группа"), QStringLiteral("Результатов"), QStringLiteral("Средний балл"),
                                QStringLiteral("Медиана")};

// The positions of a test; a kept answer at any other is not counted.
constexpr int kMaxPositions = 20;

// The last answer at each position of one result.
struct ResultAnswers {
    // One pointer per position into the caller's answer vector, so the vector must outlive the
    // map. A later answer at the same position overwrites the earlier one.
    std::array<const AnswerFact*, kMaxPositions> last{};
    // Bit p-1 is set when the last answer at position p was right; all 20 positions fit.
    quint32 right = 0;
};

// The sums a question's correlation needs, over the results that answered
// it: x its verdict (0 or 1), r the rest of the score. Whole numbers, so
// they are exact.
struct ItemSums {
    // n counts results, x the right verdicts, r the sum of the rest scores, rr their squares and
    // xr the products. 64 bits keep the squares exact.
    qint64 n = 0, x = 0, r = 0, rr = 0, xr = 0;
};

// Pearson correlation from the sums, with the n² factors cancelling. Example: verdicts 1 and 0
// with rests 3 and 1 give n=2, x=1, r=4, rr=10, xr=3. Then cov=6-4=2, varX=2-1=1 and varR=20-16=4,
// so the index is 100·2/(1·2)=100.
std::optional<double> discrimination(const ItemSums& s)
{
    // n² times the covariance and the two variances (x² = x).
    const double cov = double(s.n * s.xr - s.x * s.r);
    const double varX = double(s.n * s.x - s.x * s.x);
    const double varR = double(s.n * s.rr - s.r * s.r);
    // With fewer than two results, or when every result has the same verdict or the same rest, the
    // correlation is undefined and no index is given.
    if (s.n < 2 || varX <= 0 || varR <= 0)
        return std::nullopt;
    return 100.0 * cov / (std::sqrt(varX) * std::sqrt(varR));
}

QString binLabel(int bin)
{
    // Each bin is named by its lower bound: bin 3 is "15", bin 20 is "100".
    return QString::number(bin * 5);
}

} // namespace

QList<QuestionStatistics> questionStatistics(const std::vector<AnswerFact>& answers)
{
    std::unordered_map<qint32, ResultAnswers> results;
    // First pass: for each result, keep the last answer at each position in stored order.
    // Positions outside 1 to 20 are dropped.
    for (const AnswerFact& a : answers) {
        if (a.position < 1 || a.position > kMaxPositions)
            continue;
        ResultAnswers& r = results[a.result];
        const quint32 bit = 1u << (a.position - 1);
        r.last[size_t(a.position - 1)] = &a;
        // Setting or clearing the bit makes the verdict the last one too. Right and then wrong at
        // position 2 leaves bit 1 clear.
        r.right = a.right ? (r.right | bit) : (r.right & ~bit);
    }
    QMap<qint32, ItemSums> items;
    QHash<qint32, QHash<QString, int>> wrong;
    // Second pass: each result adds once per answered position, with x that position's verdict and
    // rest the result's other right positions. For a result with five right answers, a right
    // position gives x=1 and rest=4.
    for (const auto& [kod, r] : results) {
        const int total = std::popcount(r.right);
        for (int p = 0; p < kMaxPositions; ++p) {
            const AnswerFact* a = r.last[size_t(p)];
            if (!a)
                continue;
            const int x = (r.right >> p) & 1;
            const qint64 rest = total - x;
            // items is a QMap, so the output comes in ascending order of code.
            ItemSums& s = items[a->code];
            ++s.n;
            s.x += x;
            s.r += rest;
            s.rr += rest * rest;
            s.xr += x * rest;
            if (!x)
                ++wrong[a->code][a->answer];
        }
    }
    QList<QuestionStatistics> out;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QuestionStatistics q;
        q.code = it.key();
        q.asked = int(it->n);
        q.right = int(it->x);
        // Each entry was incremented at least once, so n is never zero; 7 right of 10 gives 70.
        q.facility = 100.0 * double(it->x) / double(it->n);
        q.discrimination = discrimination(*it);
        const QHash<QString, int>& chosen = wrong[q.code];
        for (auto w = chosen.cbegin(); w != chosen.cend(); ++w)
            if (w.value() > q.commonWrongCount || (w.value() == q.commonWrongCount && w.key() < q.commonWrong)) {
                q.commonWrong = w.key();
                q.commonWrongCount = w.value();
            }
        out << q;
    }
    return out;
}

int scoreBin(double score)
{
    // NaN and anything not above 0 go to bin 0. A score of 42.5 gives floor(8.5)=8, and 100 or
    // more is capped at bin 20.
    if (!(score > 0))
        return 0;
    return std::min(kScoreBins - 1, int(std::floor(score / 5.0)));
}

ScoreSummary summarizeScores(const QString& group, std::vector<double> scores)
{
    ScoreSummary s;
    s.group = group;
    s.count = int(scores.size());
    // An empty list leaves count, mean and median at 0 and every bin empty.
    if (scores.empty())
        return s;
    double sum = 0;
    for (double v : scores) {
        sum += v;
        ++s.bins[size_t(scoreBin(v))];
    }
    s.mean = sum / double(scores.size());
    std::sort(scores.begin(), scores.end());
    const size_t mid = scores.size() / 2;
    // For 10, 20, 30, 40, mid is 2 and the median is (20+30)/2=25; for an odd count it is the
    // middle value.
    s.median = scores.size() % 2 ? scores[mid] : (scores[mid - 1] + scores[mid]) / 2.0;
    return s;
}

TestStatistics readTestStatistics(DbConnection& db)
{
    if (!db.connected())
        db.open();
    TestStatistics st;

    // The group of each login: its first user's.
    QHash<QString, QString> groupOf;
    {
        const QString table = QStringLiteral("Users");
        const QList<FieldDef> fields{{QStringLiteral("Login")}, {QStringLiteral("Group")}};
        SnapshotRows users(int(fields.size()));
        readSnapshot(db, {table, {}, table}, fields, users);
        for (int i = 0; i < users.size(); ++i) {
            const QVariant login = users.value(i, 0);
            // The first user with a login decides its group; later duplicates and null logins are
            // ignored.
            if (!login.isNull() && !groupOf.contains(login.toString()))
                groupOf.insert(login.toString(), users.value(i, 1).toString());
        }
    }
    std::unordered_map<qint32, bool> listed;
    {
        const QString table = QStringLiteral("Rezult");
        const QList<FieldDef> fields{{QStringLiteral("Kod"), FieldKind::AutoInc}, {QStringLiteral("user")},
                                     {QStringLiteral("result")}};
        SnapshotRows results(int(fields.size()));
        readSnapshot(db, {table, {}, table}, fields, results);
        std::vector<double> all;
        QMap<QString, std::vector<double>> byGroup;
        for (int i = 0; i < results.size(); ++i) {
            // Every Rezult row is listed, scored or not, so its answers count for the question
            // statistics even when its result is no number.
            listed[results.value(i, 0).toInt()] = true;
            const std::optional<double> score = resultNumber(results.value(i, 2).toString());
            // A result with no number is left out of every score summary.
            if (!score)
                continue;
            all.push_back(*score);
            const QString group = groupOf.value(results.value(i, 1).toString()).trimmed();
            // byGroup is a QMap, so the groups come out ordered by name.
            byGroup[group.isEmpty() ? kNoGroup : group].push_back(*score);
        }
        st.all = summarizeScores(kAllResults, all);
        for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it)
            st.groups << summarizeScores(it.key(), it.value());
    }

    const QString table = QStringLiteral("Otvety");
    // A schema mismatch on Otvety means the course keeps no answers, so the score summaries are
    // returned with noAnswers set. Any other database error propagates.
    try {
        checkTableFields(db, table, answerFields());
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseError::Kind::Schema)
            throw;
        st.noAnswers = QStringLiteral("Курс ещё не хранит ответов на вопросы теста, статистики вопросов нет (%1)")
                           .arg(e.message());
        return st;
    }
    // One pass over the answers, in the order they were stored; the text of
    // an answer read only where it is wrong.
    std::vector<AnswerFact> facts;
    QHash<qint32, qint32> lastShown;  // code: Kod of its latest answer
    {
        const QList<FieldDef> fields{{QStringLiteral("Kod"), FieldKind::Integer},
                                     {QStringLiteral("rezult"), FieldKind::Integer},
                                     {QStringLiteral("nomer"), FieldKind::Integer},
                                     {QStringLiteral("code"), FieldKind::Integer},
                                     {QStringLiteral("verno"), FieldKind::Integer},
                                     {QStringLiteral("otvet")}};
        SnapshotRows rows(int(fields.size()));
        // The query orders by Kod, taken as the stored order, and nulls otvet for right answers so
        // their texts are not read.
        readSnapshot(db,
                     {{},
                      QStringLiteral("SELECT Kod, rezult, nomer, code, verno, "
                                     "CASE WHEN verno = 1 THEN NULL ELSE otvet END AS otvet FROM Otvety ORDER BY Kod"),
                      table},
                     fields, rows);
        facts.reserve(size_t(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const qint32 result = rows.value(i, 1).toInt();
            // Answers of results no longer in Rezult are dropped.
            if (!listed.count(result))
                continue;
            const qint32 code = rows.value(i, 3).toInt();
            const bool right = rows.value(i, 4).toInt() == 1;
            facts.push_back({result, rows.value(i, 2).toInt(), code, right,
                             right ? QString() : rows.value(i, 5).toString()});
            // Later rows overwrite, so each code ends with its highest Kod.
            lastShown[code] = rows.value(i, 0).toInt();
        }
    }
    st.questions = questionStatistics(facts);

    // Each question's text as it was last shown: the Kods are the
    // program's own numbers, read back as such.
    if (!lastShown.isEmpty()) {
        QStringList kods;
        // The Kods come from integer columns, so joining them as numbers builds the IN list.
        for (const qint32 kod : std::as_const(lastShown))
            kods << QString::number(kod);
        QHash<qint32, QString> text;
        const QList<FieldDef> fields{{QStringLiteral("code"), FieldKind::Integer}, {QStringLiteral("Tekst")}};
        SnapshotRows rows(int(fields.size()));
        readSnapshot(db,
                     {{}, QStringLiteral("SELECT code, Tekst FROM Otvety WHERE Kod IN (%1)").arg(kods.join(QLatin1Char(','))),
                      table},
                     fields, rows);
        for (int i = 0; i < rows.size(); ++i)
            text.insert(rows.value(i, 0).toInt(), rows.value(i, 1).toString());
        // A question whose text was not found keeps an empty one.
        for (QuestionStatistics& q : st.questions)
            q.text = text.value(q.code);
    }
    return st;
}

QByteArray questionStatisticsCsv(const QList<QuestionStatistics>& questions)
{
    QList<QStringList> lines{kQuestionHeaders};
    // Facility and discrimination are rounded to two places, so 66.6667 becomes 66.67. The
    // discrimination and common-wrong cells stay blank where there is none.
    for (const QuestionStatistics& q : questions)
        lines << QStringList{QString::number(q.code),
                             csvField(q.text),
                             QString::number(q.asked),
                             QString::number(q.right),
                             csvNumber(std::round(q.facility * 100) / 100),
                             q.discrimination ? csvNumber(std::round(*q.discrimination * 100) / 100) : QString(),
                             q.commonWrongCount ? csvField(q.commonWrong) : QString(),
                             QString::number(q.commonWrongCount)};
    return csvBytes(lines);
}

QString writeStatisticsXlsx(const TestStatistics& st, const QString& path)
{
    lxw_workbook* book = newWorkbook(path);
    // A null workbook means the file could not be started, and nothing is written.
    if (!book)
        return QStringLiteral("Не удалось создать файл «%1»").arg(path);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* twoPlaces = workbook_add_format(book);
    format_set_num_format(twoPlaces, "0.00");
    const auto text = [](lxw_worksheet* sheet, int row, int col, const QString& t, lxw_format* f = nullptr) {
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), t.toUtf8().constData(), f);
    };
    const auto headers = [&](lxw_worksheet* sheet, const QStringList& names) {
        for (int c = 0; c < names.size(); ++c)
            text(sheet, 0, c, names[c], bold);
    };

    lxw_worksheet* questions = workbook_add_worksheet(book, "Вопросы");
    headers(questions, kQuestionHeaders);
    worksheet_set_column(questions, 1, 1, 60, nullptr);
    worksheet_set_column(questions, 2, 5, 14, nullptr);
    worksheet_set_column(questions, 6, 6, 40, nullptr);
    int row = 1;
    // When noAnswers is set, readTestStatistics has returned before filling the questions, so the
    // message is the sheet's only data row.
    if (!st.noAnswers.isEmpty())
        text(questions, row, 0, st.noAnswers);
    for (const QuestionStatistics& q : st.questions) {
        worksheet_write_number(questions, lxw_row_t(row), 0, q.code, nullptr);
        text(questions, row, 1, q.text);
        worksheet_write_number(questions, lxw_row_t(row), 2, q.asked, nullptr);
        worksheet_write_number(questions, lxw_row_t(row), 3, q.right, nullptr);
        worksheet_write_number(questions, lxw_row_t(row), 4, q.facility, twoPlaces);
        if (q.discrimination)
            worksheet_write_number(questions, lxw_row_t(row), 5, *q.discrimination, twoPlaces);
        if (q.commonWrongCount)
            text(questions, row, 6, q.commonWrong);
        worksheet_write_number(questions, lxw_row_t(row), 7, q.commonWrongCount, nullptr);
        ++row;
    }

    lxw_worksheet* spread = workbook_add_worksheet(book, "Распределение");
    // The overall summary comes first, then the groups in name order; this order sets the columns
    // here and the rows of the groups sheet.
    QList<const ScoreSummary*> summaries{&st.all};
    for (const ScoreSummary& g : st.groups)
        summaries << &g;
    text(spread, 0, 0, QStringLiteral("Баллы"), bold);
    for (int c = 0; c < summaries.size(); ++c)
        text(spread, 0, c + 1, summaries[c]->group, bold);
    // One row per bin, with each summary's count in its own column.
    for (int bin = 0; bin < kScoreBins; ++bin) {
        text(spread, bin + 1, 0, binLabel(bin));
        for (int c = 0; c < summaries.size(); ++c)
            worksheet_write_number(spread, lxw_row_t(bin + 1), lxw_col_t(c + 1), summaries[c]->bins[size_t(bin)], nullptr);
    }

    lxw_worksheet* groups = workbook_add_worksheet(book, "Группы");
    headers(groups, kGroupHeaders);
    worksheet_set_column(groups, 0, 0, 20, nullptr);
    worksheet_set_column(groups, 1, 3, 14, nullptr);
    for (int i = 0; i < summaries.size(); ++i) {
        const ScoreSummary& g = *summaries[i];
        text(groups, i + 1, 0, g.group);
        worksheet_write_number(groups, lxw_row_t(i + 1), 1, g.count, nullptr);
        // A summary with no scores shows its count of 0 and leaves mean and median blank rather
        // than writing the stored zero.
        if (g.count) {
            worksheet_write_number(groups, lxw_row_t(i + 1), 2, g.mean, twoPlaces);
            worksheet_write_number(groups, lxw_row_t(i + 1), 3, g.median, twoPlaces);
        }
    }
    // finishWorkbook closes the workbook and moves it into place at path.
    return finishWorkbook(book, path);
}

ExchangeOutcome exportStatistics(const TestStatistics& st, const QString& path)
{
    const ResultsFormat format = resultsFormatOf(path);
    // An unknown extension is refused before anything is read from the statistics.
    if (format == ResultsFormat::Unknown)
        return {true, QStringLiteral("Не понятен формат файла «%1» по его расширению: нужно .xlsx или .csv")
                          .arg(QFileInfo(path).fileName())};
    // Refused when the course keeps no answers, even though the score summaries exist.
    if (!st.noAnswers.isEmpty())
        return {true, st.noAnswers};
    const QString failure = format == ResultsFormat::Csv ? writeFileSafely(path, questionStatisticsCsv(st.questions))
                                                          : writeStatisticsXlsx(st, path);
    if (!failure.isEmpty())
        return {true, failure};
    // The second count is st.all.count, which covers only results whose value is a number.
    return {false, QStringLiteral("Сохранена статистика вопросов: %1 и результатов: %2 в файл «%3»")
                       .arg(st.questions.size())
                       .arg(st.all.count)
                       .arg(path)};
}
