// A second program on the course database, for the tests that need other
// processes writing into the same file.
//   db_writer insert <folder> <tag> <count>   results rows user=<tag>, result=1..count,
//       each with its 20 answers (where the course keeps answers)
//   db_writer register <folder> <tag> <count> registers users <tag>-1..<tag>-count
//       as the registration screen does, on one connection
//   db_writer fill <folder> <max file bytes>  questions until the disk is "full"
//   db_writer session <folder> <tag> <count>  per iteration i, as the screens
//       do it: registers user <tag>-<i> (Users insert, fields, post) and
//       stores that user's result i with its answers, as the testing screen
//       completes a test. Prints "ready" once the database is open, then
//       "user <tag>-<i>"
//       and "result <tag>-<i>" each as soon as it is stored.
// With "together" after the count, insert and register open the database,
// print "ready <tag>" and write nothing until their stdin is closed: a test
// starts many, waits until every one is ready, and lets them go at once.
#include "testing/CourseDatabase.h"
#include "testing/ResultStore.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <csignal>
#include <stdexcept>
#include <cstdio>
#include <sys/resource.h>

namespace {

// A line on stdout the moment it is true: a killed writer's last word.
void confirm(const char* what, const QString& login)
{
    std::printf("%s %s\n", what, login.toUtf8().constData());
    std::fflush(stdout);
}

// Says the database is open, then waits for the starter's signal: its end
// of our stdin closing.
void waitForStart(const QString& tag)
{
    confirm("ready", tag);
    while (std::fgetc(stdin) != EOF) {
    }
}

// The testing screen's store of a finished test: the result and its 20
// answers, in one write.
void storeResult(Dataset* results, const QString& user, int result)
{
    CompletedTest test{user, QString::number(result), QDateTime::currentDateTime(), {}};
    for (int position = 1; position <= 20; ++position)
        test.answers.append({position, position, QStringLiteral("Вопрос %1").arg(position),
                             QStringLiteral("Ответ"), position * 5 <= result});
    storeCompletedTest(*results->connection(), test);
}

int insertResults(const QString& tag, int count, bool together)
{
    QObject owner;
    TestingData data = openTestingData(&owner);
    if (together)
        waitForStart(tag);
    for (int i = 1; i <= count; ++i)
        storeResult(data.results, tag, i);
    return 0;
}

// The registration screen's store of a new user: the login it checked is
// not yet in its snapshot, then the row.
void registerUser(Dataset* users, const QString& login)
{
    if (users->lookup("Login", login, "Login").isValid())
        throw std::runtime_error("login already there: " + login.toStdString());
    users->insert();
    users->setValue("Login", login);
    users->setValue("Password", QStringLiteral("пароль-") + login);
    users->setValue("Fam", QStringLiteral("Фамилия"));
    users->setValue("Imya", QStringLiteral("Имя"));
    users->setValue("Otch", QStringLiteral("Отчество"));
    users->setValue("Group", QStringLiteral("Группа"));
    users->post();
}

int registerUsers(const QString& tag, int count, bool together)
{
    QObject owner;
    RegistrationData registration = openRegistrationData(&owner);
    if (together)
        waitForStart(tag);
    for (int i = 1; i <= count; ++i) {
        const QString login = QStringLiteral("%1-%2").arg(tag).arg(i);
        registerUser(registration.users, login);
        confirm("user", login);
    }
    return 0;
}

int runSessions(const QString& tag, int count)
{
    QObject owner;
    RegistrationData registration = openRegistrationData(&owner);
    confirm("ready", tag);
    for (int i = 1; i <= count; ++i) {
        const QString login = QStringLiteral("%1-%2").arg(tag).arg(i);
        registerUser(registration.users, login);
        confirm("user", login);

        // Signing in opens the testing screen's datasets anew each time.
        QObject session;
        TestingData testing = openTestingData(&session);
        storeResult(testing.results, login, i);
        confirm("result", login);
    }
    return 0;
}

int fillDisk(qint64 limit)
{
    QObject owner;
    QuestionEditorData data = openQuestionEditorData(&owner);
    // Past the limit a write fails with EFBIG instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{rlim_t(limit), rlim_t(limit)};
    setrlimit(RLIMIT_FSIZE, &lim);
    int posted = 0;
    for (;;) {
        data.questions->append();
        data.questions->setValue("Tekst", QString("Вопрос номер %1 ").arg(posted).leftJustified(255, QChar(0x0436)));
        try {
            data.questions->post();
        } catch (const DatabaseError& e) {
            std::printf("%d\n%d\n%s\n", posted, int(e.kind()), e.what());
            return e.kind() == DatabaseError::Kind::DiskFull ? 0 : 3;
        }
        ++posted;
        if (posted > 100000)
            return 4;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    QDir::setCurrent(args[2]);
    try {
        const bool together = args.size() == 6 && args[5] == "together";
        if (args[1] == "insert" && (args.size() == 5 || together))
            return insertResults(args[3], args[4].toInt(), together);
        if (args[1] == "register" && (args.size() == 5 || together))
            return registerUsers(args[3], args[4].toInt(), together);
        if (args[1] == "session" && args.size() == 5)
            return runSessions(args[3], args[4].toInt());
        if (args[1] == "fill")
            return fillDisk(args[3].toLongLong());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
