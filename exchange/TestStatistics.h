#pragma once
// What the kept answers and the results say about the test, in the terms of
// Moodle's quiz statistics: per question how often it was asked and
// answered right, its facility and discrimination index and the wrong
// answer chosen most often; and the distribution of the scores, for all
// results and per group. The statistics window and courseshell-results
// --statistics both come here.
#include "exchange/QuestionExchange.h"
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class DbConnection;

// One kept answer as the statistics count it.
struct AnswerFact {
    qint32 result = 0;    // Rezult.Kod
    qint32 position = 0;  // 1 to 20
    qint32 code = 0;
    bool right = false;
    QString answer;       // the answer chosen; needed only when wrong
};

struct QuestionStatistics {
    qint32 code = 0;
    QString text;      // as last shown
    int asked = 0;     // results that answered it
    int right = 0;
    double facility = 0;                   // % of those answered right
    std::optional<double> discrimination;  // %; none where it is undefined
    QString commonWrong;                   // the wrong answer chosen most often
    int commonWrongCount = 0;              // 0: none
};

// From the answers in the order they were stored, by code. A position
// answered twice in one result counts with its last answer (the verdict the
// screen showed), as Moodle takes a question's latest step; so does the
// wrong answer chosen most often (of equally frequent ones the first in
// text order). The
// discrimination index is 100 times the correlation, over the results that
// answered the question, of its verdict with the rest of the score (the
// right answers at the result's other positions); undefined where either
// does not vary.
QList<QuestionStatistics> questionStatistics(const std::vector<AnswerFact>& answers);

// Scores by fives: 0 to 4.99 …, 95 to 99.99, and 100 (with anything above,
// as answers counted twice give); below 0 counts as 0.
inline constexpr int kScoreBins = 21;
int scoreBin(double score);

struct ScoreSummary {
    QString group;
    int count = 0;
    double mean = 0;
    double median = 0;
    std::array<int, kScoreBins> bins{};
};
ScoreSummary summarizeScores(const QString& group, std::vector<double> scores);

struct TestStatistics {
    // Why there are no question statistics (the course keeps no answers);
    // empty when there are.
    QString noAnswers;
    QList<QuestionStatistics> questions;
    ScoreSummary all;
    QList<ScoreSummary> groups;  // by Users."Group" of each result's login, in order of the name
};
// The group of results whose login has no user, or a user without a group.
extern const QString kNoGroup;

// Everything, from the course database: the results the Rezult table holds
// now (answers of a deleted result no longer count). Raises DatabaseError.
TestStatistics readTestStatistics(DbConnection& db);

// One row per question, its code first; UTF-8 with a byte order mark, ";".
QByteArray questionStatisticsCsv(const QList<QuestionStatistics>& questions);
// A sheet per view: the questions, the distribution of the scores, the
// groups. An empty string when written, otherwise why not.
QString writeStatisticsXlsx(const TestStatistics& statistics, const QString& path);
// To a .csv or .xlsx file by its extension; refused when the course keeps
// no answers.
ExchangeOutcome exportStatistics(const TestStatistics& statistics, const QString& path);
