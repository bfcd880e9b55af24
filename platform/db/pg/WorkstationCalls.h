#pragma once
// What a lab's workstation asks the course server, over the one session
// the program holds with it: the functions the workstation role may call
// (converter/workstation.sql), each a typed call here. The server keeps the
// signed-in session; its token lives in this object and outlasts the
// connection. A registration and a finished test are stored through
// PgSession's write, so that a lost reply to the COMMIT is settled by the
// server's answer and taken back, if need be, by the store's own receipt.
#include "platform/db/JudgingServer.h"
#include "platform/db/pg/PgSession.h"
#include <QDateTime>
#include <QStringList>
#include <optional>

class WorkstationCalls : public JudgingServer {
public:
    explicit WorkstationCalls(PgSession& session) : session_(session) {}

    SignIn signIn(const QString& login, const QString& password) override;
    bool signedIn() const override { return !token_.isEmpty(); }
    bool administrator() const { return administrator_; }
    QString token() const { return token_; }

    bool registerUser(const Registration& fields) override;
    bool loginExists(const QString& login);

    void startTest() override;
    Question nextQuestion() override;
    static constexpr int kLastQuestion = 20;
    // The 20th answer is a write of its own (see store()).
    QString answer(int number, int letter) override;
    Completion finishTest() override;

    struct Result {
        QString user;
        QDateTime date;
        QString result;
    };
    // The signed-in login's own, best first.
    QList<Result> ownResults();
    // The administrator's: every result, best first; the users with their
    // six fields; the question bank, code then text and five answers.
    QList<Result> allResults();
    QList<QStringList> users();
    QList<QStringList> questions();
    // The rows of a course table the signed-in session may read, as the
    // server's function for it returns them: the administrator's users and
    // questions, the administrator's every result or a student's own; null
    // when there are none for this session (nobody signed in, a student's
    // look at users or questions). Results come best first, or else in the
    // order stored.
    std::optional<PgResult> readableRows(const QString& table, bool bestFirst = true);
    // Any change from a workstation: throws the server's refusal.
    [[noreturn]] static void refuseChange();

private:
    PgResult call(const QString& sql, const QVariantList& params, const QString& what);
    // One call as a write of its own; its take-back, if any, noted by the
    // receipt in column `receiptColumn` of the reply.
    PgResult store(const QString& sql, const QVariantList& params, const QString& what, int receiptColumn = -1);
    QList<Result> results(const PgResult& r) const;

    PgSession& session_;
    QString token_;
    bool administrator_ = false;
};
