#pragma once
// A course database whose server signs users in, serves and judges the
// tests and stores their results itself: a lab's workstation. The program
// there holds no password and no correct answer; it asks. Elsewhere the
// program decides these things from the rows it reads, and there is no
// judging server (judgingServer() is null).
#include <QString>
#include <array>

class DbConnection;
class Dataset;

class JudgingServer {
public:
    virtual ~JudgingServer() = default;

    enum class SignIn { NotFound, WrongPassword, Accepted };
    // Accepted starts a server session that knows who signed in.
    virtual SignIn signIn(const QString& login, const QString& password) = 0;
    virtual bool signedIn() const = 0;

    struct Registration {
        QString login, password, fam, imya, otch, group;
    };
    // false: a user with exactly this login exists, nothing stored. An
    // empty login never counts as taken.
    virtual bool registerUser(const Registration& fields) = 0;

    struct Question {
        int number = 0;  // 1..20
        QString text;
        std::array<QString, 5> answers;  // at A..E
    };
    // A new test for the signed-in session, its question order drawn by the
    // server.
    virtual void startTest() = 0;
    virtual Question nextQuestion() = 0;
    // The verdict, "Верно" or "Неверно", on the answer at `letter` (1..5 for
    // A..E) to question `number`; a question answered again gives its first
    // verdict and counts once. The answer to the last question stores the
    // result.
    virtual QString answer(int number, int letter) = 0;
    struct Completion {
        int correct = 0;
        QString score;  // as stored in Rezult.result
    };
    // The stored test's count and score; the administrator's test, finished
    // early, is stored now.
    virtual Completion finishTest() = 0;
};

// The judging server of the connection's course database, or null; the
// connection is opened first, so the answer never depends on whether it
// happened to be open.
JudgingServer* judgingServer(DbConnection& connection);
JudgingServer* judgingServer(const Dataset& dataset);
