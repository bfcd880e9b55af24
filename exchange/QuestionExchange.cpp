/*
 * Moves the question bank between files and the Vopros table. A file's extension picks GIFT or
 * Moodle XML, and readQuestionFile turns the file into an ImportReport. importQuestions appends
 * the report's questions as new rows with codes from the database. replaceQuestions first checks
 * that at least kTestCodes questions came through, then rewrites the whole table with codes 1, 2,
 * 3, .... Both write the resulting codes back into the report. exportQuestions reads the bank by
 * code, writes it in the named format and lists the questions a later import would skip or alter.
 */
#include "exchange/QuestionExchange.h"
#include "exchange/FileText.h"
#include "exchange/GiftReader.h"
#include "exchange/MoodleXmlReader.h"
#include "exchange/QuestionWriters.h"
#include "platform/core/SafeFileWrite.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RowWriter.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/TableReplace.h"
#include "testing/QuestionOrder.h"
#include <QFileInfo>
#include <algorithm>

namespace {

// Every read and write in this file goes to this one table.
const QString kTable = QStringLiteral("Vopros");

// The highest code a test can draw: the draws reach the last code below the
// fillers, and the fillers run on for as many questions as a test asks.
static_assert(kTestCodes == kLowestFiller - 1 + kQuestionsPerTest);

// The question bank's columns, in the order a question has them.
const QList<FieldDef>& bankFields()
{
    // Column 0 is the auto-increment key. readBank, storeQuestions and replaceBank all index rows
    // by these positions: 1 is the text, 2 the correct answer, and 3 to 6 the four wrong ones.
    static const QList<FieldDef> fields{
        {QStringLiteral("code"), FieldKind::AutoInc}, {QStringLiteral("Tekst")}, {QStringLiteral("ans1")},
        {QStringLiteral("ans2")}, {QStringLiteral("ans3")}, {QStringLiteral("ans4")}, {QStringLiteral("ans5")}};
    return fields;
}

// The refusal names only the file's name, not its folder, followed by the extensions that would
// have been accepted.
QString unknownFormat(const QString& path, const QString& expected)
{
    return QStringLiteral("Не понятен формат файла «%1» по его расширению: нужно %2")
        .arg(QFileInfo(path).fileName(), expected);
}

} // namespace

// The suffix is compared lowercased, so "Bank.GIFT" is Gift. A name without a dot gives Unknown,
// and so does "a.tar.gz", whose suffix here is "gz".
QuestionFormat questionFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gift") || suffix == QLatin1String("txt"))
        return QuestionFormat::Gift;
    if (suffix == QLatin1String("xml"))
        return QuestionFormat::MoodleXml;
    return QuestionFormat::Unknown;
}

// The extension is judged before the file is opened, so an unknown one is refused without reading
// anything. A refusal from readFileText is passed on unchanged, and only the decoded text reaches
// the chosen reader.
ImportReport readQuestionFile(const QString& path)
{
    ImportReport report;
    const QuestionFormat format = questionFormatOf(path);
    if (format == QuestionFormat::Unknown) {
        report.refusal = unknownFormat(path, QStringLiteral(".gift, .txt (GIFT) или .xml (Moodle XML)"));
        return report;
    }
    const FileText file = readFileText(path);
    if (!file.refusal.isEmpty()) {
        report.refusal = file.refusal;
        return report;
    }
    return format == QuestionFormat::Gift ? readGift(file.text) : readMoodleXml(file.text);
}

// Opens the connection if needed, copies every row and sorts the rows by code. stable_sort keeps
// rows with equal codes in the order the snapshot gave them.
QList<BankQuestion> readBank(DbConnection& db)
{
    if (!db.connected())
        db.open();
    SnapshotRows rows(int(bankFields().size()));
    readSnapshot(db, {kTable, {}, kTable}, bankFields(), rows);
    QList<BankQuestion> bank;
    for (int r = 0; r < rows.size(); ++r) {
        BankQuestion q;
        q.code = rows.value(r, 0).toInt();
        q.text = rows.value(r, 1).toString();
        q.correct = rows.value(r, 2).toString();
        for (int i = 0; i < 4; ++i)
            q.wrong[i] = rows.value(r, 3 + i).toString();
        bank.append(q);
    }
    std::stable_sort(bank.begin(), bank.end(), [](const BankQuestion& a, const BankQuestion& b) { return a.code < b.code; });
    return bank;
}

// Each row carries all seven columns in bankFields order, with the code slot left empty. Only
// columns 1 to 6 are named for insertion. Position 0 of each returned row holds the database's
// code, which is copied to the question at the same index.
void storeQuestions(DbConnection& db, QList<BankQuestion>& questions)
{
    if (!db.connected())
        db.open();
    std::vector<QVariantList> rows;
    for (const BankQuestion& q : questions) {
        QVariantList row{QVariant(), q.text, q.correct};
        for (int i = 0; i < 4; ++i)
            row.append(q.wrong[i]);
        rows.push_back(row);
    }
    try {
        const std::vector<QVariantList> stored = insertRows({&db, kTable, kTable}, bankFields(), {1, 2, 3, 4, 5, 6}, rows);
        for (qsizetype i = 0; i < questions.size(); ++i)
            questions[i].code = stored[size_t(i)].value(0).toInt();
    } catch (...) {
        for (BankQuestion& q : questions)
            q.code = 0;
        throw;
    }
}

// Nothing is stored when the file is refused or yields no question. Otherwise the new codes are
// copied back by index, which relies on storeQuestions keeping order and count. A DatabaseError
// propagates, and then no report is returned.
ImportReport importQuestions(DbConnection& db, const QString& path)
{
    ImportReport report = readQuestionFile(path);
    if (report.refused() || report.imported.isEmpty())
        return report;
    QList<BankQuestion> questions;
    for (const ImportedQuestion& q : std::as_const(report.imported))
        questions.append(q.question);
    storeQuestions(db, questions);
    for (qsizetype i = 0; i < questions.size(); ++i)
        report.imported[i].question.code = questions[i].code;
    return report;
}

ImportReport readReplacementFile(const QString& path)
{
    ImportReport report = readQuestionFile(path);
    // With kTestCodes at 121, a file giving 120 questions with 3 skipped is refused with the
    // counts 120 and 3, while 121 or more pass. A refused read passes through with its own
    // refusal.
    if (report.refused() || report.imported.size() >= kTestCodes)
        return report;
    report.refusal = QStringLiteral("Банк вопросов не заменён: тест задаёт вопросы с кодами от 1 до %1, а в файле «%2» "
                                    "подходят только %3 (пропущено: %4). Нужно не меньше %1 вопросов")
                         .arg(kTestCodes)
                         .arg(path)
                         .arg(report.imported.size())
                         .arg(report.skipped.size());
    return report;
}

// The codes are given here, not by the database. The first imported question gets 1, the next 2,
// and so on. The report gets the same numbers only after replaceAllRows returns, so if it throws
// the report's codes stay as they were.
void replaceBank(DbConnection& db, ImportReport& report)
{
    if (!db.connected())
        db.open();
    std::vector<QVariantList> rows;
    rows.reserve(size_t(report.imported.size()));
    for (const ImportedQuestion& imported : std::as_const(report.imported)) {
        const BankQuestion& q = imported.question;
        QVariantList row{int(rows.size()) + 1, q.text, q.correct};
        for (int i = 0; i < 4; ++i)
            row.append(q.wrong[i]);
        rows.push_back(row);
    }
    replaceAllRows({&db, kTable, kTable}, bankFields(), rows);
    for (qsizetype i = 0; i < report.imported.size(); ++i)
        report.imported[i].question.code = int(i) + 1;
}

ImportReport replaceQuestions(DbConnection& db, const QString& path)
{
    ImportReport report = readReplacementFile(path);
    if (!report.refused())
        replaceBank(db, report);
    return report;
}

// An unknown extension is refused before the database is read. Warnings are gathered only after
// the file has been written. The control-character check runs only when no text of that question
// is blank, so each question adds at most one line.
ExchangeOutcome exportQuestions(DbConnection& db, const QString& path)
{
    const QuestionFormat format = questionFormatOf(path);
    if (format == QuestionFormat::Unknown)
        return {true, unknownFormat(path, QStringLiteral(".gift, .txt (GIFT) или .xml (Moodle XML)"))};
    const QList<BankQuestion> bank = readBank(db);
    const QByteArray bytes = format == QuestionFormat::Gift ? giftOf(bank) : moodleXmlOf(bank);
    if (const QString failure = writeFileSafely(path, bytes); !failure.isEmpty())
        return {true, failure};
    QStringList lines{QStringLiteral("Экспортировано вопросов: %1 в файл «%2»").arg(bank.size()).arg(path)};
    // What Moodle (and this program) would refuse on the way back in.
    for (const BankQuestion& q : bank) {
        // All six texts are checked together. Because of trimmed(), a text made only of spaces
        // counts as empty.
        const QList<const QString*> texts{&q.text, &q.correct, &q.wrong[0], &q.wrong[1], &q.wrong[2], &q.wrong[3]};
        if (std::any_of(texts.cbegin(), texts.cend(), [](const QString* t) { return t->trimmed().isEmpty(); }))
            lines << QStringLiteral("Вопрос %1: пустой текст, при импорте он будет пропущен").arg(q.code);
        else if (format == QuestionFormat::MoodleXml
                 && std::any_of(texts.cbegin(), texts.cend(), [](const QString* t) { return xmlSafe(*t) != *t; }))
            lines << QStringLiteral("Вопрос %1: управляющие символы, которых не бывает в XML, опущены").arg(q.code);
    }
    return {false, lines.join(QLatin1Char('\n'))};
}
