/*
 * Each workstation request becomes a call of a server function in the courseshell_ws schema, and
 * the reply becomes a typed value. Reads go through call(), which is one exec on the shared
 * session. Stores go through store(), which wraps that exec in the session's begin and commit,
 * notes a take_back call when the reply carries a receipt, and rolls back on any exception. Every
 * call after signIn passes token_, which only an accepted sign-in sets.
 */
#include "platform/db/pg/WorkstationCalls.h"

namespace {

// Every cell is copied as text, row by row and then column by column; a reply with no rows gives
// an empty list.
QList<QStringList> rowsOf(const PgResult& r)
{
    QList<QStringList> rows;
    for (int i = 0; i < r.rows(); ++i) {
        QStringList row;
        for (int c = 0; c < r.columns(); ++c)
            row << r.text(i, c);
        rows << row;
    }
    return rows;
}

} // namespace

PgResult WorkstationCalls::call(const QString& sql, const QVariantList& params, const QString& what)
{
    return session_.exec(sql, params, what);
}

PgResult WorkstationCalls::store(const QString& sql, const QVariantList& params, const QString& what,
                                 int receiptColumn)
{
    session_.begin(what);
    try {
        const PgResult r = session_.exec(sql, params, what, true);
        // The undo has to be noted while the write is still open and before commit, or a commit
        // whose reply is lost would have nothing to take back. A receiptColumn of -1, the default,
        // or a null receipt notes nothing; registerUser passes 1, the column after the verdict.
        if (receiptColumn >= 0 && !r.isNull(0, receiptColumn))
            session_.noteUndo(QStringLiteral("SELECT courseshell_ws.take_back($1::uuid)"),
                              {r.text(0, receiptColumn)});
        session_.commit(what);
        return r;
    } catch (...) {
        // This also runs when commit itself throws; the rethrow hands the caller the original
        // error, not one from the rollback.
        session_.rollback();
        throw;
    }
}

WorkstationCalls::SignIn WorkstationCalls::signIn(const QString& login, const QString& password)
{
    const PgResult r = call(QStringLiteral("SELECT verdict, token, is_admin FROM courseshell_ws.sign_in($1, $2)"),
                            {login, password}, QStringLiteral("Users"));
    // Only "accepted" stores the token and the administrator flag, so a refused sign-in leaves any
    // earlier token in place. Any verdict other than "not found" or "accepted" counts as a wrong
    // password.
    const QString verdict = r.text(0, 0);
    if (verdict == QLatin1String("not found"))
        return SignIn::NotFound;
    if (verdict != QLatin1String("accepted"))
        return SignIn::WrongPassword;
    token_ = r.text(0, 1);
    // The boolean arrives in the server's text form: "t" is true and anything else is false.
    administrator_ = r.text(0, 2) == QLatin1String("t");
    return SignIn::Accepted;
}

bool WorkstationCalls::registerUser(const Registration& f)
{
    const PgResult r = store(QStringLiteral("SELECT verdict, receipt FROM courseshell_ws.register($1, $2, $3, $4, "
                                            "$5, $6)"),
                             {f.login, f.password, f.fam, f.imya, f.otch, f.group}, QStringLiteral("Users"), 1);
    // A verdict other than "registered" returns false even though the write itself committed.
    return r.text(0, 0) == QLatin1String("registered");
}

bool WorkstationCalls::loginExists(const QString& login)
{
    return call(QStringLiteral("SELECT courseshell_ws.login_exists($1)"), {login}, QStringLiteral("Users"))
               .text(0, 0)
           == QLatin1String("t");
}

void WorkstationCalls::startTest()
{
    call(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {token_}, QStringLiteral("Vopros"));
}

WorkstationCalls::Question WorkstationCalls::nextQuestion()
{
    const PgResult r = call(QStringLiteral("SELECT * FROM courseshell_ws.next_question($1)"), {token_},
                            QStringLiteral("Vopros"));
    Question q;
    // Only row 0 is read: column 0 is the number, column 1 the text, and columns 2 to 6 the five
    // answers. A non-numeric number becomes 0 through toInt.
    q.number = r.text(0, 0).toInt();
    q.text = r.text(0, 1);
    for (int i = 0; i < 5; ++i)
        q.answers[size_t(i)] = r.text(0, 2 + i);
    return q;
}

QString WorkstationCalls::answer(int number, int letter)
{
    const QString sql = QStringLiteral("SELECT courseshell_ws.answer($1, $2, $3)");
    // The 20th answer stores the result: a write whose outcome is settled
    // should the reply be lost. Nothing to take back: asked again, the
    // server gives the same verdict and keeps the one result.
    if (number == kLastQuestion)
        return store(sql, {token_, number, letter}, QStringLiteral("Rezult")).text(0, 0);
    return call(sql, {token_, number, letter}, QStringLiteral("Vopros")).text(0, 0);
}

WorkstationCalls::Completion WorkstationCalls::finishTest()
{
    // The administrator's early finish stores; asked again it stores nothing.
    const PgResult r = store(QStringLiteral("SELECT correct, score FROM courseshell_ws.finish_test($1)"), {token_},
                             QStringLiteral("Rezult"));
    return {r.text(0, 0).toInt(), r.text(0, 1)};
}

QList<WorkstationCalls::Result> WorkstationCalls::results(const PgResult& r) const
{
    QList<Result> out;
    for (int i = 0; i < r.rows(); ++i)
        out.append({r.text(i, 0), QDateTime::fromString(r.text(i, 1), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    r.text(i, 2)});
    return out;
}

QList<WorkstationCalls::Result> WorkstationCalls::ownResults()
{
    return results(call(QStringLiteral("SELECT * FROM courseshell_ws.own_results($1)"), {token_},
                        QStringLiteral("Rezult")));
}

QList<WorkstationCalls::Result> WorkstationCalls::allResults()
{
    return results(call(QStringLiteral("SELECT * FROM courseshell_ws.admin_results($1)"), {token_},
                        QStringLiteral("Rezult")));
}

QList<QStringList> WorkstationCalls::users()
{
    return rowsOf(call(QStringLiteral("SELECT * FROM courseshell_ws.admin_users($1)"), {token_},
                       QStringLiteral("Users")));
}

QList<QStringList> WorkstationCalls::questions()
{
    return rowsOf(call(QStringLiteral("SELECT * FROM courseshell_ws.admin_questions($1)"), {token_},
                       QStringLiteral("Vopros")));
}

std::optional<PgResult> WorkstationCalls::readableRows(const QString& table, bool bestFirst)
{
    if (!signedIn())
        return std::nullopt;
    // The two administrator listings take only the token, unlike the results call below, which
    // also passes bestFirst.
    const auto read = [this](const char* function, const QString& what) {
        return call(QStringLiteral("SELECT * FROM courseshell_ws.%1($1)").arg(QLatin1String(function)), {token_},
                    what);
    };
    // Rezult is checked before the administrator test so that a student still reaches own_results.
    // Table names match in any case, so "rezult" from a student calls own_results(token,
    // bestFirst), while "Users" from a student returns null.
    if (table.compare(QLatin1String("Rezult"), Qt::CaseInsensitive) == 0)
        return call(QStringLiteral("SELECT * FROM courseshell_ws.%1($1, $2)")
                        .arg(QLatin1String(administrator_ ? "admin_results" : "own_results")),
                    {token_, bestFirst}, QStringLiteral("Rezult"));
    if (!administrator_)
        return std::nullopt;
    if (table.compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0)
        return read("admin_users", QStringLiteral("Users"));
    if (table.compare(QLatin1String("Vopros"), Qt::CaseInsensitive) == 0)
        return read("admin_questions", QStringLiteral("Vopros"));
    return std::nullopt;
}

void WorkstationCalls::refuseChange()
{
    // The server refuses every change from the workstation role in the same
    // words (refuse_change); the program says so without asking it.
    throw DatabaseError(QStringLiteral("Пользователей, вопросы и результаты изменяют с консоли преподавателя, "
                                       "не с рабочего места класса"),
                        DatabaseError::Kind::ReadOnly);
}
