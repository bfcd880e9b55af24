#pragma once
// The question bank in and out of files, on a connection to the course
// database. The program's menus and the command courseshell-bank both come
// here. Storing raises DatabaseError, and then nothing is stored.
#include "exchange/BankQuestion.h"
#include "exchange/ImportReport.h"
#include <QList>

class DbConnection;

enum class QuestionFormat { Unknown, Gift, MoodleXml };
// By extension: .gift and .txt are GIFT, .xml Moodle XML.
QuestionFormat questionFormatOf(const QString& path);

// The file read and judged; refused when unreadable, empty, not UTF-8, of an
// unknown extension, or (XML) not well-formed Moodle XML.
ImportReport readQuestionFile(const QString& path);

// Every row of Vopros, by code.
QList<BankQuestion> readBank(DbConnection& db);
// Stores the questions as new rows in one transaction, waiting for another
// writer's lock as every write of the program does; the codes the database
// gave them are written back.
void storeQuestions(DbConnection& db, QList<BankQuestion>& questions);

// Reads the file and stores what it can import: all of it, or nothing.
ImportReport importQuestions(DbConnection& db, const QString& path);

// The test asks the questions with the codes 1 to this, and no others.
inline constexpr int kTestCodes = 121;

// The file read to replace the bank with: refused, with its skipped
// questions still listed, when fewer questions fit than the test asks.
ImportReport readReplacementFile(const QString& path);
// The bank becomes the report's questions, with the codes 1, 2, 3, ... in
// their order, which are written back; the results are kept. One
// transaction: on failure (DatabaseError) the bank is as it was. New
// questions added later get codes after the largest.
void replaceBank(DbConnection& db, ImportReport& report);
// Both: the file's questions as the new bank, or the refusal.
ImportReport replaceQuestions(DbConnection& db, const QString& path);

struct ExchangeOutcome {
    bool refused = false;  // nothing was written
    QString report;
};
// The whole bank to a GIFT or Moodle XML file, which appears complete or not
// at all.
ExchangeOutcome exportQuestions(DbConnection& db, const QString& path);
