#include "exchange/QuestionExchange.h"
#include "exchange/FileText.h"
#include "exchange/GiftReader.h"
#include "exchange/MoodleXmlReader.h"
#include "exchange/QuestionWriters.h"
#include "exchange/SavedFile.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/WriteTransaction.h"
#include <QFileInfo>

namespace {

const QString kTable = QStringLiteral("Vopros");

sqlite3* handleOf(DbConnection& db)
{
    if (!db.connected())
        db.open();
    return db.handle();
}

QString unknownFormat(const QString& path, const QString& expected)
{
    return QStringLiteral("Не понятен формат файла «%1» по его расширению: нужно %2")
        .arg(QFileInfo(path).fileName(), expected);
}

} // namespace

QuestionFormat questionFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gift") || suffix == QLatin1String("txt"))
        return QuestionFormat::Gift;
    if (suffix == QLatin1String("xml"))
        return QuestionFormat::MoodleXml;
    return QuestionFormat::Unknown;
}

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

QList<BankQuestion> readBank(DbConnection& db)
{
    SqliteStatement st(handleOf(db), QStringLiteral("SELECT code, Tekst, ans1, ans2, ans3, ans4, ans5 FROM Vopros "
                                                    "ORDER BY code"));
    if (!st.ok())
        throw db.errorFor(st.prepareCode(), kTable, false);
    QList<BankQuestion> bank;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        BankQuestion q;
        q.code = int(st.int64(0));
        q.text = st.text(1);
        q.correct = st.text(2);
        for (int i = 0; i < 4; ++i)
            q.wrong[i] = st.text(3 + i);
        bank.append(q);
    }
    if (rc != SQLITE_DONE)
        throw db.errorFor(rc, kTable, false);
    return bank;
}

void storeQuestions(DbConnection& db, QList<BankQuestion>& questions)
{
    try {
        WriteTransaction write(&db, kTable);
        {
            SqliteStatement st(write.handle(), QStringLiteral("INSERT INTO Vopros (Tekst, ans1, ans2, ans3, ans4, ans5) "
                                                              "VALUES (?, ?, ?, ?, ?, ?)"));
            if (!st.ok())
                throw db.errorFor(st.prepareCode(), kTable, true);
            for (BankQuestion& q : questions) {
                st.bind(1, q.text);
                st.bind(2, q.correct);
                for (int i = 0; i < 4; ++i)
                    st.bind(3 + i, q.wrong[i]);
                const int rc = st.step();
                if (rc != SQLITE_DONE)
                    throw db.errorFor(rc, kTable, true);
                q.code = int(sqlite3_last_insert_rowid(write.handle()));
                st.reset();
            }
        }
        write.commit();
    } catch (...) {
        for (BankQuestion& q : questions)
            q.code = 0;
        throw;
    }
}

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

ExchangeOutcome exportQuestions(DbConnection& db, const QString& path)
{
    const QuestionFormat format = questionFormatOf(path);
    if (format == QuestionFormat::Unknown)
        return {true, unknownFormat(path, QStringLiteral(".gift, .txt (GIFT) или .xml (Moodle XML)"))};
    const QList<BankQuestion> bank = readBank(db);
    const QByteArray bytes = format == QuestionFormat::Gift ? giftOf(bank) : moodleXmlOf(bank);
    if (const QString failure = saveWholeFile(path, bytes); !failure.isEmpty())
        return {true, failure};
    QStringList lines{QStringLiteral("Экспортировано вопросов: %1 в файл «%2»").arg(bank.size()).arg(path)};
    // What Moodle (and this program) would refuse on the way back in.
    for (const BankQuestion& q : bank) {
        const QList<const QString*> texts{&q.text, &q.correct, &q.wrong[0], &q.wrong[1], &q.wrong[2], &q.wrong[3]};
        if (std::any_of(texts.cbegin(), texts.cend(), [](const QString* t) { return t->trimmed().isEmpty(); }))
            lines << QStringLiteral("Вопрос %1: пустой текст, при импорте он будет пропущен").arg(q.code);
        else if (format == QuestionFormat::MoodleXml
                 && std::any_of(texts.cbegin(), texts.cend(), [](const QString* t) { return xmlSafe(*t) != *t; }))
            lines << QStringLiteral("Вопрос %1: управляющие символы, которых не бывает в XML, опущены").arg(q.code);
    }
    return {false, lines.join(QLatin1Char('\n'))};
}
