// The course database on a PostgreSQL server, against a throwaway cluster
// the suite starts itself: the server's address, the connection's faults,
// the tables as the server holds them, CInt as the file engine has it, the
// screens' query text in the server's SQL, and the wait for a locked row.
#include "converter/Conversion.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/sqlite/CInt.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/pg/ServerCopy.h"
#include "testing/ResultStore.h"
#include "shell/ScreenRegistry.h"
#include "tests/support/CourseFolder.h"
#include "tests/support/ModalAnswerer.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerSchema.h"
#include "tests/support/PgFaultProxy.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestMain.h"
#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_METATYPE(DatabaseError::Kind)

namespace {

ServerAddress addressOf(const PgTestCluster& cluster, const QString& database)
{
    ServerAddress a;
    a.host = cluster.host();
    a.port = cluster.port();
    a.database = database;
    a.role = cluster.superuser();
    a.password = cluster.password();
    a.hasPassword = true;
    return a;
}

QStringList columnOf(const PgResult& r, int c)
{
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out.append(r.isNull(i, c) ? QStringLiteral("<null>") : r.text(i, c));
    return out;
}

} // namespace

class ServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PgTestCluster> cluster_;
    int databases_ = 0;

    // A new empty database with the course tables and CInt.
    ServerAddress courseDatabase()
    {
        const QString name = QStringLiteral("course%1").arg(++databases_);
        QString out;
        if (!cluster_->psql(QStringLiteral("CREATE DATABASE %1").arg(name), QStringLiteral("postgres"), &out))
            qFatal("CREATE DATABASE: %s", qPrintable(out));
        const ServerAddress a = addressOf(*cluster_, name);
        PgSession s(a);
        s.connect({});
        s.execScript(serverCIntSql());
        for (const CourseTable& t : courseTables())
            s.exec(createServerTableSql(t));
        return a;
    }

private slots:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgTestCluster>();
        QVERIFY2(cluster_->running(), qPrintable(cluster_->error()));
    }
    void cleanupTestCase() { cluster_.reset(); }

    void clusterIsOurOwnOnLoopbackOnly()
    {
        QString out;
        QVERIFY2(cluster_->psql("SHOW listen_addresses", "postgres", &out), qPrintable(out));
        QCOMPARE(out.trimmed(), QString("127.0.0.1"));
        QVERIFY2(cluster_->psql("SHOW server_version_num", "postgres", &out), qPrintable(out));
        QVERIFY2(out.trimmed().startsWith("15"), qPrintable(out));
        QVERIFY2(cluster_->psql("SHOW data_directory", "postgres", &out), qPrintable(out));
        QVERIFY2(out.contains("courseshell-pg-"), qPrintable(out));
    }

    void addressUri_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("password");
        QTest::newRow("full") << "postgresql://teacher:s3cret@lab-server:5433/course" << "lab-server" << 5433
                              << "course" << "teacher" << true << "s3cret";
        QTest::newRow("no password, default port") << "postgresql://teacher@10.0.0.5/course" << "10.0.0.5" << 5432
                                                   << "course" << "teacher" << false << "";
        QTest::newRow("percent-encoded password") << "postgresql://t:K%23m4t%40%3A%2F@h/db" << "h" << 5432 << "db"
                                                  << "t" << true << "K#m4t@:/";
        QTest::newRow("empty password") << "postgresql://t:@h:1/db" << "h" << 1 << "db" << "t" << true << "";
        QTest::newRow("cyrillic database") << "postgres://t@h/%D0%BA%D1%83%D1%80%D1%81" << "h" << 5432 << "курс"
                                           << "t" << false << "";
    }
    void addressUri()
    {
        QFETCH(QString, uri);
        const ServerAddress a = ServerAddress::fromUri(uri);
        QTEST(a.host, "host");
        QTEST(a.port, "port");
        QTEST(a.database, "database");
        QTEST(a.role, "role");
        QTEST(a.hasPassword, "hasPassword");
        QTEST(a.password, "password");
        // Written back and read again, the same address.
        const ServerAddress b = ServerAddress::fromUri(a.toUri());
        QCOMPARE(b.toUri(), a.toUri());
        QCOMPARE(b.password, a.password);
        QCOMPARE(b.hasPassword, a.hasPassword);
    }

    void badAddressIsRefusedByName_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("not a uri") << "lab-server/course";
        QTest::newRow("other scheme") << "mysql://t@h/db";
        QTest::newRow("no role") << "postgresql://h/db";
        QTest::newRow("no database") << "postgresql://t@h:5432/";
        QTest::newRow("bad port") << "postgresql://t@h:99999/db";
        QTest::newRow("parameters") << "postgresql://t@h/db?sslmode=disable";
    }
    void badAddressIsRefusedByName()
    {
        QFETCH(QString, uri);
        try {
            ServerAddress::fromUri(uri);
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("«" + uri + "»"), qPrintable(e.message()));
        }
    }

    void connectFaultsNameTheServer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<DatabaseError::Kind>("kind");
        QTest::newRow("wrong password") << "password" << DatabaseError::Kind::WrongPassword;
        QTest::newRow("unknown role") << "role" << DatabaseError::Kind::WrongPassword;
        QTest::newRow("no such database") << "database" << DatabaseError::Kind::Connection;
        QTest::newRow("nothing listens") << "port" << DatabaseError::Kind::Connection;
    }
    void connectFaultsNameTheServer()
    {
        QFETCH(QString, fault);
        QFETCH(DatabaseError::Kind, kind);
        ServerAddress a = addressOf(*cluster_, "postgres");
        if (fault == "password")
            a.password = "wrong";
        if (fault == "role")
            a.role = "nobody_here";
        if (fault == "database")
            a.database = "no_such_course";
        if (fault == "port") {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof sa;
            QVERIFY(::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0);
            QVERIFY(::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) == 0);
            a.port = ntohs(sa.sin_port);
            ::close(s);
        }
        PgSession s(a);
        try {
            s.connect({});
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("«" + a.displayName() + "»"), qPrintable(e.message()));
            QCOMPARE(e.kind(), kind);
        }
        QVERIFY(!s.connected());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.exec("SELECT 1"));
    }

    // A course file that holds the server's address: opening it connects
    // there, and every fault names the server and its cause, or the file
    // when the address itself is unusable.
    void courseFileOpensTheServerItNames_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<DatabaseError::Kind>("kind");
        QTest::addColumn<QString>("mention");
        QTest::newRow("none") << "" << DatabaseError::Kind::Other << "";
        QTest::newRow("role's password refused") << "password" << DatabaseError::Kind::WrongPassword << "server";
        QTest::newRow("course password is no role password") << "no password" << DatabaseError::Kind::WrongPassword
                                                             << "server";
        QTest::newRow("server unreachable") << "port" << DatabaseError::Kind::Connection << "server";
        QTest::newRow("address unusable") << "address" << DatabaseError::Kind::NotADatabase << "Base.mdb";
    }
    void courseFileOpensTheServerItNames()
    {
        QFETCH(QString, fault);
        QFETCH(DatabaseError::Kind, kind);
        QFETCH(QString, mention);
        ServerAddress a = courseDatabase();
        if (fault == "password")
            a.password = "wrong";
        if (fault == "no password")
            a.hasPassword = false;  // the course password K#m4t then
        if (fault == "port")
            a.port = 1;
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeServerAddressFile(path, a, "K#m4t");
        if (fault == "address")
            QVERIFY(execute(path, "UPDATE CourseShellMeta SET value = 'lab-server/course' WHERE key = 'server'"));
        DbConnection c;
        Dataset users(&c, {{"Login", FieldKind::Text, 255}});
        users.setTableName("users");  // names compare without regard to case, as on the file
        try {
            users.open();
            QVERIFY2(fault.isEmpty(), "opened");
        } catch (const DatabaseError& e) {
            QVERIFY2(!fault.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.kind(), kind);
            QVERIFY2(e.message().contains(mention == "server" ? a.displayName() : path), qPrintable(e.message()));
            QVERIFY(!c.connected());
            return;
        }
        QVERIFY(serverSession(c));
        QVERIFY(!sqliteHandle(c));
        QCOMPARE(c.databaseName(), a.displayName());
        QCOMPARE(users.recordCount(), 0);
        users.append();
        users.setValue("Login", "first");
        users.post();
        QCOMPARE(users.recordCount(), 1);
    }

    // The sample course onto an empty server database and back: every row
    // with its codes, new codes after the largest, the former files kept.
    void courseMovesToTheServerAndBack()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, "INSERT INTO Rezult (user, result, datatest) VALUES "
                                  "('student', '75', '2026-03-01 09:30:00');"
                                  "DELETE FROM Vopros WHERE code = 121;");
        const QByteArray original = fileBytes(path);
        const QString database = QStringLiteral("moved%1").arg(++databases_);
        QString out;
        QVERIFY2(cluster_->psql("CREATE DATABASE " + database, "postgres", &out), qPrintable(out));
        QStringList said, complained;
        const auto toOut = [&](const QString& l) { said << l; };
        const auto toErr = [&](const QString& l) { complained << l; };
        // No password in the address: the course's database password is the
        // role's, so the role is made with it.
        QVERIFY(cluster_->psql("CREATE ROLE lab LOGIN PASSWORD 'K#m4t'; GRANT ALL ON DATABASE " + database
                                   + " TO lab; ALTER DATABASE " + database + " OWNER TO lab",
                               "postgres", &out));
        const QString uri = QStringLiteral("postgresql://lab@127.0.0.1:%1/%2").arg(cluster_->port()).arg(database);
        QCOMPARE(runConverter({"--to-server", uri, folder.path()}, toOut, toErr), 0);
        QVERIFY2(complained.isEmpty(), qPrintable(complained.join('\n')));
        QCOMPARE(fileBytes(folder.file("Base.sqlite.mdb")), original);
        {
            DbConnection c;
            Dataset questions(&c, {{"code", FieldKind::AutoInc}, {"Tekst", FieldKind::Text, 255}});
            questions.setTableName("Vopros");
            questions.open();
            QVERIFY(serverSession(c));
            QCOMPARE(questions.recordCount(), 120);
            questions.last();
            QCOMPARE(questions.value("code").toInt(), 120);
            questions.append();
            questions.setValue("Tekst", "Новый вопрос");
            questions.post();
            QCOMPARE(questions.value("code").toInt(), 121);  // after the largest copied, as SQLite gives too
            Dataset results(&c, {{"user", FieldKind::Text, 50}, {"datatest", FieldKind::DateTime}});
            results.setTableName("Rezult");
            results.open();
            results.last();
            QCOMPARE(results.value("datatest").toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        }
        said.clear();
        QCOMPARE(runConverter({"--from-server", folder.path()}, toOut, toErr), 0);
        QVERIFY2(complained.isEmpty(), qPrintable(complained.join('\n')));
        QVERIFY(QFile::exists(folder.file("Base.server.mdb")));
        QCOMPARE(scalar(path, "SELECT count(*) FROM Vopros").toInt(), 121);
        QCOMPARE(scalar(path, "SELECT Tekst FROM Vopros WHERE code = 121").toString(), QString("Новый вопрос"));
        QCOMPARE(scalar(path, "SELECT datatest FROM Rezult ORDER BY Kod DESC").toString(), QString("2026-03-01 09:30:00"));
        QCOMPARE(scalar(path, "SELECT count(*) FROM Users").toInt(), scalar(folder.file("Base.sqlite.mdb"), "SELECT count(*) FROM Users").toInt());
        DbConnection back;
        Dataset questions(&back, {{"code", FieldKind::AutoInc}});
        questions.setTableName("Vopros");
        questions.open();
        QVERIFY(sqliteHandle(back));
        QCOMPARE(questions.recordCount(), 121);
    }

    // The kept answers go to the server and back with the course; a course
    // without them gets the table on the server, and a server course
    // without it still comes back with one, empty.
    void answersMoveToTheServerAndBack_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("answers kept") << true;
        QTest::newRow("a course made before answers were kept") << false;
    }
    void answersMoveToTheServerAndBack()
    {
        QFETCH(bool, kept);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, kept ? "INSERT INTO Otvety (rezult, nomer, code, Tekst, otvet, verno) VALUES "
                                         "(1, 1, 5, 'Вопрос', 'Ответ', 1), (1, 2, 7, 'В', 'О', 0);"
                                       : "DROP TABLE Otvety;");
        const QString database = QStringLiteral("answers%1").arg(++databases_);
        QString out;
        QVERIFY2(cluster_->psql("CREATE DATABASE " + database, "postgres", &out), qPrintable(out));
        QVERIFY(cluster_->psql("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lab') THEN "
                               "CREATE ROLE lab LOGIN PASSWORD 'K#m4t'; END IF; END$$; ALTER DATABASE " + database
                                   + " OWNER TO lab",
                               "postgres", &out));
        const QString uri = QStringLiteral("postgresql://lab@127.0.0.1:%1/%2").arg(cluster_->port()).arg(database);
        QStringList complained;
        const auto ignore = [](const QString&) {};
        const auto toErr = [&](const QString& l) { complained << l; };
        QCOMPARE(runConverter({"--to-server", uri, folder.path()}, ignore, toErr), 0);
        QVERIFY2(complained.isEmpty(), qPrintable(complained.join('\n')));
        PgSession admin(ServerAddress::fromUri(uri));
        admin.connect("K#m4t");
        const auto count = [&] { return admin.exec("SELECT count(*), coalesce(sum(verno), 0) FROM \"Otvety\"").text(0, 0); };
        QCOMPARE(count(), QString(kept ? "2" : "0"));
        {
            DbConnection c;
            c.open();
            QVERIFY(keepsAnswers(c));
            storeCompletedTest(c, {"student", "5", QDateTime::currentDateTime(), {{1, 3, "q", "a", true}}});
        }
        QCOMPARE(count(), QString(kept ? "3" : "1"));
        const QString expectedBack = kept ? "3" : "0";
        if (!kept)
            admin.exec("DROP TABLE \"Otvety\"");
        admin.disconnect();
        QCOMPARE(runConverter({"--from-server", folder.path()}, ignore, toErr), 0);
        QVERIFY2(complained.isEmpty(), qPrintable(complained.join('\n')));
        QCOMPARE(scalar(path, "SELECT count(*) FROM Otvety").toString(), expectedBack);
        if (kept)
            QCOMPARE(scalar(path, "SELECT group_concat(rezult || ':' || nomer || ':' || code || ':' || otvet || ':' || verno, ' ') "
                                  "FROM Otvety").toString(),
                     scalar(path, "SELECT '1:1:5:Ответ:1 1:2:7:О:0 ' || max(Kod) || ':1:3:a:1' FROM Rezult").toString());
    }

    // Any fault: exit status 1, a message, the folder and the server as
    // they were.
    void moveRefusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("mention");
        QTest::newRow("server unreachable") << "port" << "127.0.0.1:1/";
        QTest::newRow("authentication refused") << "password" << "password authentication failed";
        QTest::newRow("database not empty") << "not empty" << "не пуста";
        QTest::newRow("course already on a server") << "twice" << "уже на сервере";
        QTest::newRow("no such database") << "database" << "does not exist";
        QTest::newRow("bad address") << "address" << "postgresql://";
        QTest::newRow("table missing in the file") << "table" << "Rezult";
        QTest::newRow("from a file that holds the tables") << "from file" << "не на сервере";
    }
    void moveRefusalsChangeNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, mention);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, fault == "table" ? "DROP TABLE Rezult;" : "");
        const QString database = QStringLiteral("refusing%1").arg(++databases_);
        QString out;
        QVERIFY2(cluster_->psql("CREATE DATABASE " + database, "postgres", &out), qPrintable(out));
        ServerAddress a = addressOf(*cluster_, database);
        if (fault == "port")
            a.port = 1;
        if (fault == "password")
            a.password = "wrong";
        if (fault == "database")
            a.database = "no_such_course";
        if (fault == "not empty")
            QVERIFY(cluster_->psql("CREATE TABLE users (x int)", database, &out));
        if (fault == "twice")
            writeServerAddressFile(path, addressOf(*cluster_, "postgres"), "K#m4t");
        const QByteArray before = fileBytes(path);
        const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList said, complained;
        QStringList args{"--to-server", fault == "address" ? "lab-server/course" : a.toUri(), folder.path()};
        if (fault == "from file")
            args = QStringList{"--from-server", folder.path()};
        QCOMPARE(runConverter(args, [&](const QString& l) { said << l; }, [&](const QString& l) { complained << l; }), 1);
        const QString message = complained.join('\n');
        QVERIFY2(message.contains(mention) && message.contains("Ничего не изменено"), qPrintable(message));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        QVERIFY(cluster_->psql("SELECT string_agg(relname, ',') FROM pg_class WHERE relkind = 'r' "
                               "AND relnamespace = 'public'::regnamespace",
                               database, &out));
        QCOMPARE(out.trimmed(), QString(fault == "not empty" ? "users" : ""));
        QVERIFY(cluster_->psql("SELECT count(*) FROM pg_proc WHERE proname = 'cint'", database, &out));
        QCOMPARE(out.trimmed(), QString("0"));
    }

    // The server unreachable or the role refused at start: the "Application
    // Error" box names the server and the cause, and the start fails with
    // status 1, as for a missing file.
    void startWithoutTheServerEndsWithTheApplicationError_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("unreachable") << "port" << "Connection refused";
        QTest::newRow("role refused") << "password" << "password authentication failed";
    }
    void startWithoutTheServerEndsWithTheApplicationError()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        ServerAddress a = courseDatabase();
        if (fault == "port")
            a.port = 1;
        else
            a.password = "wrong";
        CourseFolder folder;
        writeServerAddressFile(folder.file("Base.mdb"), a, "K#m4t");
        ModalAnswerer answers;
        QCOMPARE(startScreens(), 1);
        QCOMPARE(answers.boxes().size(), size_t(1));
        const BoxRecord& box = answers.boxes()[0];
        QCOMPARE(box.caption, QString("Application Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains("«" + a.displayName() + "»") && box.text.contains(cause), qPrintable(box.text));
        QVERIFY(!screens().Form1);
    }

    void noPasswordInTheAddressTakesTheCoursePassword()
    {
        ServerAddress a = addressOf(*cluster_, "postgres");
        a.hasPassword = false;
        a.password.clear();
        PgSession s(a);
        s.connect(cluster_->password());
        QVERIFY(s.connected());
        QCOMPARE(s.exec("SELECT current_user").text(0, 0), cluster_->superuser());
    }

    // The server's CInt gives what the file engine's gives: the same value,
    // or an error with the very same text.
    void cintAsTheFileEngine_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* t : {"65", " 40 ", "-7", "+3", "2.5", "3.5", "-2.5", "-3.5", "2.51", "0.5", "1.5", "7,5", ",5",
                              "5.", "1e3", "1E-2", "32767", "-32768", "32767.5", "32766.5", "-32768.5", "-32768.6",
                              "32768", "1e400", "1e-400", "abc", "", "   ", "5 баллов", "1,5,5", "0x10", "\t12\n",
                              "١٢", "12\u00a0", "--5", "1e", ".", "00000000000000000000042"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromUtf8(t);
    }
    void cintAsTheFileEngine()
    {
        QFETCH(QString, text);
        static ServerAddress a = courseDatabase();
        PgSession s(a);
        s.connect({});
        const CIntResult expected = cintOfText(text);
        try {
            const PgResult r = s.exec("SELECT CInt($1::text)", {text});
            QVERIFY2(expected.value, qPrintable("server gave " + r.text(0, 0) + ", file engine: " + expected.error));
            QCOMPARE(r.text(0, 0).toInt(), *expected.value);
        } catch (const DatabaseError& e) {
            QVERIFY2(!expected.value, qPrintable(e.message()));
            QVERIFY2(e.message().endsWith(": " + expected.error), qPrintable(e.message() + " / " + expected.error));
            QVERIFY2(e.message().contains(a.displayName()), qPrintable(e.message()));
        }
        QVERIFY(s.exec("SELECT CInt(NULL::text)").isNull(0, 0));
    }

    // Text columns take any length, as the file's do (the datasets cut
    // what they assign); a value of another kind is refused by name.
    void tablesTakeWholeTextsAndHideTheRowIdentity()
    {
        const ServerAddress a = courseDatabase();
        PgSession s(a);
        s.connect({});
        const QString longer(300, QChar(0x0416));  // Ж: two bytes each in UTF-8
        const PgResult r = s.exec(translateQueryForServer(
                                      "INSERT INTO Users (Login, Password, Group) VALUES ($1, $2, $3) "
                                      "RETURNING courseshell_row"),
                                  {longer, "p", "ИВТ-1"});
        QCOMPARE(r.rows(), 1);
        const PgResult back = s.exec(translateQueryForServer("SELECT Login, Group, length(Login) FROM Users"));
        QCOMPARE(back.text(0, 0), longer);
        QCOMPARE(back.text(0, 1), QString("ИВТ-1"));
        QCOMPARE(back.text(0, 2), QString("300"));
        try {
            s.exec(translateQueryForServer("INSERT INTO Rezult (datatest) VALUES ($1)"), {"вчера"}, "Rezult", true);
            QFAIL("a text that is no date was stored as a date");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::BadValue);
            QVERIFY2(e.message().contains(a.displayName()) && e.message().contains("«Rezult» не сохранены"),
                     qPrintable(e.message()));
        }
        // The row identity is no declared field, and counters are given by
        // the server.
        const PgResult codes = s.exec(translateQueryForServer(
            "INSERT INTO Rezult (user, result) VALUES ('a', '1'), ('b', '2') RETURNING Kod, courseshell_row"));
        QCOMPARE(columnOf(codes, 0), (QStringList{"1", "2"}));
        for (const CourseTable& t : courseTables())
            for (const FieldDef& f : t.fields)
                QVERIFY(f.name != QLatin1String(kServerRowColumn));
    }

    void translation_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::newRow("results query") << "select result,datatest,user from Rezult\nORDER BY CInt([result]) desc"
                                       << "select \"result\",\"datatest\",\"user\" from \"Rezult\"\n"
                                          "ORDER BY CInt(\"result\") desc";
        QTest::newRow("names in another case") << "SELECT LOGIN FROM users" << "SELECT \"Login\" FROM \"Users\"";
        QTest::newRow("literal kept") << "select user from Rezult where user = 'user [result]'"
                                      << "select \"user\" from \"Rezult\" where \"user\" = 'user [result]'";
        QTest::newRow("doubled quote in literal") << "select 'it''s user' as Fam"
                                                  << "select 'it''s user' as \"Fam\"";
        QTest::newRow("quoted name kept") << "select \"user\", Group from Users group by 1, 2"
                                          << "select \"user\", \"Group\" from \"Users\" group by 1, 2";
        QTest::newRow("other names kept") << "select count(*) as n, max(Kod) from Rezult"
                                          << "select count(*) as n, max(\"Kod\") from \"Rezult\"";
        // The answers' field and the results' table differ in letter case only.
        QTest::newRow("exact spelling first") << "select rezult from Otvety where rezult in (select Kod from Rezult)"
                                              << "select \"rezult\" from \"Otvety\" where \"rezult\" in "
                                                 "(select \"Kod\" from \"Rezult\")";
        QTest::newRow("comment kept") << "select code -- user\nfrom Vopros" << "select \"code\" -- user\nfrom \"Vopros\"";
        QTest::newRow("unclosed bracket") << "select [result from Rezult" << "select [result from Rezult";
    }
    void translation()
    {
        QFETCH(QString, sql);
        QTEST(translateQueryForServer(sql), "server");
    }

    // The results list's query, translated, on the server: ordered by the
    // number, the third column the stored login (not the role's name), and
    // a result that is no number named in the error.
    void resultsQueryRunsOnTheServer()
    {
        const ServerAddress a = courseDatabase();
        PgSession s(a);
        s.connect({});
        s.exec(translateQueryForServer("INSERT INTO Rezult (user, result, datatest) VALUES "
                                       "('a', '5', '2026-01-01 10:00:00'), ('b', '100', '2026-01-02 10:00:00'), "
                                       "('c', '65', '2026-01-03 10:00:00'), ('d', '40', '2026-01-04 10:00:00')"));
        const QString query = translateQueryForServer("select result,datatest,user from Rezult\n"
                                                      "ORDER BY CInt([result]) desc");
        const PgResult r = s.exec(query);
        QCOMPARE(columnOf(r, 0), (QStringList{"100", "65", "40", "5"}));
        QCOMPARE(columnOf(r, 2), (QStringList{"b", "c", "d", "a"}));
        QCOMPARE(r.text(0, 1), QString("2026-01-02 10:00:00"));
        s.exec(translateQueryForServer("UPDATE Rezult SET result = 'abc' WHERE user = 'b'"));
        try {
            s.exec(query, {}, "запрос");
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("«abc»") && e.message().contains(a.displayName()), qPrintable(e.message()));
        }
    }

    // The connection lost at each moment of a store, through a relay that
    // cuts it: before the statement arrives, before the COMMIT arrives, or
    // after the server committed but before its reply came back. Whatever
    // the moment, the store either succeeds (the server, asked again, says
    // it committed) or fails naming the server; and the screen's way of
    // trying again (the row dropped, a new one posted) leaves the row stored
    // exactly once, even when the server was unreachable in between.
    void connectionLostDuringAStoreStoresOnce_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("stored");  // the first try succeeds
        const std::pair<const char*, const char*> stores[] = {
            {"new result", "INSERT INTO"}, {"edited user", "UPDATE"}, {"deleted user", "DELETE"}};
        for (const auto& [store, statement] : stores) {
            const QString what = QString(store) + ": ";
            QTest::newRow(qPrintable(what + "statement lost")) << store << statement << false;
            QTest::newRow(qPrintable(what + "COMMIT lost")) << store << "COMMIT" << false;
            QTest::newRow(qPrintable(what + "reply lost, server answers")) << store << "reply" << true;
            QTest::newRow(qPrintable(what + "reply lost, server gone until the retry")) << store << "reply, gone"
                                                                                      << false;
        }
    }
    void connectionLostDuringAStoreStoresOnce()
    {
        QFETCH(QString, store);
        QFETCH(QString, cut);
        QFETCH(bool, stored);
        ServerAddress a = courseDatabase();
        PgSession admin(a);
        admin.connect({});
        admin.exec(translateQueryForServer("INSERT INTO Users (Login, Fam) VALUES ('student', 'Иванов')"));
        PgFaultProxy relay(a.port);
        a.port = relay.port();
        CourseFolder folder;
        writeServerAddressFile(folder.file("Base.mdb"), a, "K#m4t");
        DbConnection c;
        Dataset results(&c, {{"Kod", FieldKind::AutoInc}, {"user", FieldKind::Text, 50}, {"result", FieldKind::Text, 50}});
        results.setTableName("Rezult");
        Dataset users(&c, {{"Login", FieldKind::Text, 255}, {"Fam", FieldKind::Text, 30}});
        users.setTableName("Users");
        results.open();
        users.open();
        const QString storedUsers = translateQueryForServer("SELECT Login, Fam, courseshell_row FROM Users");
        const PgResult before = admin.exec(storedUsers);
        // As the screens store: a failed row is dropped and posted anew; a
        // failed delete leaves the row, and is tried again.
        const auto tryStore = [&](const QString& value) {
            if (store == "new result") {
                if (results.state() == Dataset::State::Insert)
                    results.cancel();
                results.append();
                results.setValue("user", "student");
                results.setValue("result", value);
                results.post();
            } else if (store == "edited user") {
                users.edit();
                users.setValue("Fam", value);
                users.post();
            } else {
                users.remove();
            }
        };
        if (cut.startsWith("reply"))
            relay.cutAfterCommitReply(cut.endsWith("gone"));
        else
            relay.cutBefore(cut.toUtf8());
        try {
            tryStore("75");
            QVERIFY2(stored, "stored over a cut connection");
        } catch (const DatabaseError& e) {
            QVERIFY2(!stored, qPrintable(e.message()));
            QCOMPARE(e.kind(), DatabaseError::Kind::Connection);
            QVERIFY2(e.message().contains("«" + a.displayName() + "»"), qPrintable(e.message()));
        }
        QCOMPARE(relay.cuts(), 1);
        relay.setRefusing(false);
        if (!stored && store == "deleted user") {
            // Told the delete failed, the user finds the row where it was,
            // whatever the server did with the lost COMMIT: settled by the
            // session's next statement.
            users.refresh();
            const PgResult now = admin.exec(storedUsers);
            QCOMPARE(now.rows(), 1);
            for (int col = 0; col < 3; ++col)
                QCOMPARE(now.text(0, col), before.text(0, col));
            QCOMPARE(users.recordCount(), 1);
        }
        if (!stored)
            tryStore("80");
        const QString expected = stored ? "75" : "80";
        if (store == "new result") {
            const PgResult r = admin.exec(translateQueryForServer("SELECT Kod, result FROM Rezult"));
            QCOMPARE(r.rows(), 1);
            QCOMPARE(r.text(0, 1), expected);
            QCOMPARE(results.value("Kod").toString(), r.text(0, 0));
            QCOMPARE(results.value("result").toString(), expected);
        } else if (store == "edited user") {
            QCOMPARE(admin.exec(translateQueryForServer("SELECT Fam FROM Users")).text(0, 0), expected);
            QCOMPARE(users.value("Fam").toString(), expected);
        } else {
            QCOMPARE(admin.exec(storedUsers).rows(), 0);
            QCOMPARE(users.recordCount(), 0);
        }
        QCOMPARE(users.state(), Dataset::State::Browse);
        QCOMPARE(results.state(), Dataset::State::Browse);
    }

    // A query text carrying a second statement is refused whole.
    void secondStatementIsRefused()
    {
        const ServerAddress a = courseDatabase();
        PgSession s(a);
        s.connect({});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.exec(translateQueryForServer("select user from Rezult; DROP TABLE Users")));
        QCOMPARE(s.exec(translateQueryForServer("SELECT count(*) FROM Users")).text(0, 0), QString("0"));
    }

    // A row another session holds: the writer waits for the lock timeout,
    // then fails as Locked, and the row keeps the holder's value.
    void lockedRowWaitsThenFailsAsLocked()
    {
        const ServerAddress a = courseDatabase();
        PgSession holder(a), writer(a);
        holder.connect({});
        writer.connect({});
        writer.setLockTimeout(300);
        holder.exec(translateQueryForServer("INSERT INTO Users (Login) VALUES ('x')"));
        holder.exec("BEGIN");
        holder.exec(translateQueryForServer("UPDATE Users SET Fam = 'holder' WHERE Login = 'x'"));
        try {
            writer.exec(translateQueryForServer("UPDATE Users SET Fam = 'writer' WHERE Login = 'x'"), {}, "Users", true);
            QFAIL("no wait");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Locked);
            QVERIFY2(e.message().contains(a.displayName()) && e.message().contains("«Users» не сохранены"),
                     qPrintable(e.message()));
        }
        holder.exec("COMMIT");
        QCOMPARE(writer.exec(translateQueryForServer("SELECT Fam FROM Users")).text(0, 0), QString("holder"));
        // The session goes on after the failure.
        writer.exec(translateQueryForServer("UPDATE Users SET Fam = 'writer' WHERE Login = 'x'"));
        QCOMPARE(holder.exec(translateQueryForServer("SELECT Fam FROM Users")).text(0, 0), QString("writer"));
    }

    // The server ending a session: while it sat idle, the next statement
    // simply goes to a new connection; in the middle of a statement, that
    // statement fails naming the server, is not repeated, and the next one
    // connects anew by itself.
    void lostConnectionIsNamedAndCanBeMadeAgain()
    {
        ServerAddress a = courseDatabase();
        PgFaultProxy relay(a.port);
        a.port = relay.port();
        PgSession s(a);
        s.connect({});
        s.setLockTimeout(300);
        QString out;
        QVERIFY2(cluster_->psql(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                               "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                    .arg(a.database),
                                "postgres", &out),
                 qPrintable(out));
        QCOMPARE(s.exec("SELECT 1").text(0, 0), QString("1"));
        // The new connection waits for locks as the lost one did.
        QCOMPARE(s.exec("SHOW lock_timeout").text(0, 0), QString("300ms"));

        relay.cutBefore("SELECT 2");
        try {
            s.exec("SELECT 2", {}, "Rezult", true);
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Connection);
            QVERIFY2(e.message().contains(a.displayName()) && e.message().contains("«Rezult» не сохранены"),
                     qPrintable(e.message()));
        }
        QVERIFY(!s.connected());
        relay.setRefusing(true);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.exec("SELECT 3"));
        relay.setRefusing(false);
        QCOMPARE(s.exec("SELECT 4").text(0, 0), QString("4"));
        QVERIFY(s.connected());
    }
};

SHELL_TEST_MAIN(ServerTest)
#include "tst_server.moc"
