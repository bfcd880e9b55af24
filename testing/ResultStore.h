#pragma once
// Storing a completed test: its Rezult row and, where the course keeps
// answers (table Otvety), one Otvety row per answer counted in it, in one
// write transaction on either engine: all of it or nothing.
#include <QDateTime>
#include <QList>
#include <QString>

class DbConnection;

// One answer counted in a test: the position of its question in the test
// (1 to 20), the question's code and text as shown, the answer chosen and
// its verdict. A question answered twice before the next one was shown has
// two, as both count in the result.
struct KeptAnswer {
    qint32 position = 0;
    qint32 code = 0;
    QString question;
    QString answer;
    bool right = false;
};

struct CompletedTest {
    QString user;
    QString result;  // the score's stored text
    QDateTime when;
    QList<KeptAnswer> answers;
};

// Whether the course keeps answers: its database has Otvety with the
// declared fields. A course without it (or with one it cannot use) stores
// its results as before; raises DatabaseError for any other failure.
bool keepsAnswers(DbConnection& db);

// Texts are cut to their fields' sizes, as a dataset cuts them. Returns the
// new Rezult row's Kod. Raises DatabaseError, and then nothing is stored.
qint32 storeCompletedTest(DbConnection& db, const CompletedTest& test);
