/*
 * Stores a completed test as one unit: it opens the connection if needed, inserts the Rezult row
 * inside a single WriteTransaction and reads back its Kod. When there are answers and Otvety
 * passes the field check, it inserts one Otvety row per answer under that Kod, then commits.
 * keepsAnswers turns only a schema error from the field check into false.
 */
#include "testing/ResultStore.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RowWriter.h"
#include "platform/db/TableCheck.h"
#include "platform/db/WriteTransaction.h"
#include "testing/CourseDatabase.h"

namespace {
const QString kResults = QStringLiteral("Rezult");
const QString kAnswers = QStringLiteral("Otvety");
}

bool keepsAnswers(DbConnection& db)
{
    try {
        checkTableFields(db, kAnswers, answerFields());
        return true;
    } catch (const DatabaseError& e) {
        // Only a schema mismatch means the course has no usable Otvety; any other failure is
        // rethrown so the caller sees it.
        if (e.kind() != DatabaseError::Kind::Schema)
            throw;
        return false;
    }
}

qint32 storeCompletedTest(DbConnection& db, const CompletedTest& test)
{
    if (!db.connected())
        db.open();
    const QList<FieldDef> result = resultTableFields();  // Kod, user, result, datatest
    WriteTransaction write(&db, kResults);
    QVariantList stored;
    // Columns 1 to 3 (user, result, datatest) are written and Kod is passed empty; the caller
    // reads Kod back from the first stored value.
    insertRowWithin(write, {&db, kResults, kResults}, result, {1, 2, 3},
                    {QVariant(), cutToSize(test.user, result[1].size), cutToSize(test.result, result[2].size), test.when},
                    stored);
    const qint32 kod = stored.value(0).toInt();
    // Checked inside the write: the answers go where the result goes.
    if (!test.answers.isEmpty() && keepsAnswers(db)) {
        const QList<FieldDef> fields = answerFields();  // Kod, rezult, nomer, code, Tekst, otvet, verno
        const RowTarget target{&db, kAnswers, kAnswers};
        for (const KeptAnswer& a : test.answers) {
            QVariantList row;
            // Columns 1 to 6 are written: rezult carries the new Kod that ties the answer to its
            // result, and the verdict goes in as 1 or 0.
            insertRowWithin(write, target, fields, {1, 2, 3, 4, 5, 6},
                            {QVariant(), kod, a.position, a.code, cutToSize(a.question, fields[4].size),
                             cutToSize(a.answer, fields[5].size), a.right ? 1 : 0},
                            row);
        }
    }
    // Nothing is committed until every row is in, so an exception above leaves the write
    // uncommitted.
    write.commit();
    return kod;
}
