#pragma once
// What a lab's workstation asks the course server, over the one session
// the program holds with it: the functions the workstation role may call
// (converter/workstation.sql), each a typed call here. The server keeps the
// signed-in session; its token lives in this object and outlasts the
// connection. A registration and a finished test are stored through
// PgSession's write, so that a lost reply to the COMMIT is settled by the
// server's answer and taken back, if need be, by the store's own receipt.
#include "platform/db/pg/PgSession.h"
#include <QDateTime>
#include <QStringList>
#include <array>

class WorkstationCalls {
public:
    explicit WorkstationCalls(PgSession& session) : session_(session) {}

    enum class SignIn { NotFound, WrongPassword, Accepted };
    // Accepted starts a new server session: the token and the role change.
    SignIn signIn(const QString& login, const QString& password);
    bool signedIn() const { return !token_.isEmpty(); }
    bool administrator() const { return administrator_; }
    QString token() const { return token_; }

    struct Registration {
        QString login, password, fam, imya, otch, group;
    };
    // false: a user with exactly this login exists, nothing stored.
    bool registerUser(const Registration& fields);
    bool loginExists(const QString& login);

    struct Question {
        int number = 0;  // 1..20
        QString text;
        std::array<QString, 5> answers;  // at A..E
    };
    void startTest();
    Question nextQuestion();
    static constexpr int kLastQuestion = 20;
    // The server's verdict, "Верно" or "Неверно"; the same again for a
    // question already answered, counted once. The answer to the last
    // question stores the result.
    QString answer(int number, int letter);
    struct Completion {
        int correct = 0;
        QString score;  // as stored in Rezult.result
    };
    Completion finishTest();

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
    // Any change from a workstation: throws the server's refusal.
    [[noreturn]] void refuseChange();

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
