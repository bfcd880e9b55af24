// A lab's workstations on a course server, against a throwaway cluster: the
// course moved with --workstations, then everything a student could do with
// exactly what the workstations' folder holds. Every attack is refused and
// changes nothing on the server; the sign-in, registration, a whole test, the
// results and the administrator's reads work through the server's functions
// as the screens have them; 32 workstations finishing a test at once lose
// and double nothing.
#include "converter/Conversion.h"
#include "converter/LabServer.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/DatabasePassword.h"
#include "platform/db/DbConnection.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/ServerCopy.h"
#include "platform/db/pg/ServerSchema.h"
#include "platform/db/pg/WorkstationCalls.h"
#include "tests/support/PgFaultProxy.h"
#include "tests/support/HostileStrings.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// The teacher's role and password; initTestCase creates this role, and every database made by
// newDatabase is owned by it, so ownerDump and the owner's checks see everything as the course's
// owner does.
const QString kOwner = QStringLiteral("teacher");
const QString kOwnerPassword = QStringLiteral("T3acher#pw");
// The lab's role and password, handed to the converter as ROLE:PASSWORD with --workstations; the
// password must never show up in the folder's meta table or in any refusal message.
const QString kStation = QStringLiteral("lab");
const QString kStationPassword = QStringLiteral("L4b#pw");
// The role's CONNECTION LIMIT as created in initTestCase; connectionLimitHolds expects exactly
// this many sessions to be held before the next one is refused.
constexpr int kStationLimit = 40;

// One row of courseshell_ws.sign_in as the tests read it; token stays empty whenever the server
// returned no token, which signInVerdicts checks against every verdict other than accepted.
struct SignIn {
    QString verdict;
    QString token;
    bool admin = false;
};

// Calls the sign-in function with the login and password as bound parameters, never spliced into
// the text. is_admin comes back as PostgreSQL's boolean text, so only "t" counts as true, and a
// Null token becomes an empty QString.
SignIn signIn(PgSession& s, const QString& login, const QString& password)
{
    const PgResult r = s.exec(QStringLiteral("SELECT verdict, token, is_admin FROM courseshell_ws.sign_in($1, $2)"),
                              {login, password});
    return {r.text(0, 0), r.isNull(0, 1) ? QString() : r.text(0, 1), r.text(0, 2) == QLatin1String("t")};
}

// Registers through the function's six text parameters in the order login, password and four more;
// fields.value() gives an empty string for any missing entry, so callers pass just {login,
// password} and the other four are sent empty.
QString registerUser(PgSession& s, const QStringList& fields)
{
    return s
        .exec(QStringLiteral("SELECT verdict FROM courseshell_ws.register($1, $2, $3, $4, $5, $6)"),
              {fields.value(0), fields.value(1), fields.value(2), fields.value(3), fields.value(4), fields.value(5)})
        .text(0, 0);
}

// A served question as the workstation sees it: the number within the test, the question text and
// the five answer texts in the order the server arranged them.
struct Question {
    int number = 0;
    QString text;
    QStringList answers;  // A..E
};

// Reads the first row of next_question: column 0 is the number, column 1 the text, and columns 2
// to 6 the five answers, so answers[0] is letter 1 and answers[4] is letter 5.
Question nextQuestion(PgSession& s, const QString& token)
{
    const PgResult r = s.exec(QStringLiteral("SELECT * FROM courseshell_ws.next_question($1)"), {token});
    Question q{r.text(0, 0).toInt(), r.text(0, 1), {}};
    for (int c = 2; c < 7; ++c)
        q.answers << r.text(0, c);
    return q;
}

// Sends an answer as a 1-based letter and returns the server's verdict text; the letter is not
// checked here, so out-of-range letters reach the server, as the "answer letter six" attack does.
QString answer(PgSession& s, const QString& token, int number, int letter)
{
    return s.exec(QStringLiteral("SELECT courseshell_ws.answer($1, $2, $3)"), {token, number, letter}).text(0, 0);
}

// One column of a result as a list of strings, with "<null>" standing for a Null cell so an absent
// value and an empty string stay apart in comparisons.
QStringList column(const PgResult& r, int c)
{
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out << (r.isNull(i, c) ? QStringLiteral("<null>") : r.text(i, c));
    return out;
}

// The meta table of a course file, key = value, read as any program would.
QStringList fileMeta(const QString& path)
{
    QStringList out;
    // Each meta row is joined into "key=value", so callers find the server address with
    // filter("server=") and strip the seven characters of "server=" to get the URI.
    for (const QStringList& row : queryRows(path, QStringLiteral("SELECT key, value FROM %1 ORDER BY key")
                                                       .arg(QLatin1String(kMetaTable))))
        out << row.join(QLatin1Char('='));
    return out;
}

// The move of `folder` to `target` for the workstation role given as
// ROLE:PASSWORD, refused with a message that holds `said`: the folder's
// database stays as it was, and no other one is left beside it.
void moveRefusedLeavingTheFolder(const QString& folder, const ServerAddress& target, const QString& workstations,
                                 const QString& said)
{
    // The file's bytes are taken before the run, so a refused move that still touched Base.mdb
    // makes the later comparison fail.
    const QString base = QDir(folder).filePath(QStringLiteral("Base.mdb"));
    const QByteArray before = fileBytes(base);
    QStringList err;
    // The converter's stdout is discarded and its stderr collected; status 1 is the refusal this
    // helper expects. A failing QCOMPARE here only returns from the helper, so callers check
    // QTest::currentTestFailed afterwards.
    QCOMPARE(runConverter({QStringLiteral("--to-server"), target.toUri(), QStringLiteral("--workstations"),
                           workstations, folder},
                          [](const QString&) {}, [&](const QString& l) { err << l; }),
             1);
    QVERIFY2(err.join('\n').contains(said), qPrintable(err.join('\n')));
    QCOMPARE(fileBytes(base), before);
    // QDir::Hidden is included so that a hidden temporary database left in the folder also breaks
    // the equality with the single Base.mdb.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Base.mdb")});
}

} // namespace

// The test slots run in the order declared and share one cluster, one owner database and one
// workstation folder made in initTestCase; several cases lean on rows and role settings left by
// the cases before them.
class WorkstationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PgTestCluster> cluster_;
    QTemporaryDir dir_;
    QString folder_;
    ServerAddress owner_;
    // Parsed in initTestCase from the address the converter wrote into the folder's meta table,
    // not built by hand, so every station() session uses what the workstations themselves would
    // use.
    ServerAddress station_;  // exactly as the workstations' Base.mdb holds it
    // Counter behind newDatabase's names: the first call, in initTestCase, gives course1, which is
    // why the attack rows that alter course1 target the owner's course database.
    int databases_ = 0;

    // An address on the test cluster for the owner role, with the password marked present, for any
    // database name; used for the main course database and for each throwaway database a refused
    // move targets.
    ServerAddress ownerOf(const QString& database) const
    {
        ServerAddress a;
        a.host = cluster_->host();
        a.port = cluster_->port();
        a.database = database;
        a.role = kOwner;
        a.password = kOwnerPassword;
        a.hasPassword = true;
        return a;
    }
    // Creates the next courseN database owned by the teacher through the cluster's psql on the
    // postgres database; a failure aborts the whole run with qFatal, since no case can go on
    // without its database.
    QString newDatabase()
    {
        const QString name = QStringLiteral("course%1").arg(++databases_);
        QString out;
        if (!cluster_->psql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, kOwner), "postgres", &out))
            qFatal("CREATE DATABASE: %s", qPrintable(out));
        return name;
    }
    // A course folder with the sample Base.mdb.
    QString newFolder(const QString& name)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(path);
        writeSampleDatabase(QDir(path).filePath(QStringLiteral("Base.mdb")));
        return path;
    }
    // A new connection under the workstation address each call; tests hold it in a unique_ptr, and
    // reset() or leaving scope ends the session, which matters for the connection limit and for
    // attackRefused's open transactions.
    std::unique_ptr<PgSession> station() const
    {
        auto s = std::make_unique<PgSession>(station_);
        s->connect(QString());
        return s;
    }
    // A new connection as the course's owner on each call, so owner checks never share a
    // transaction with a station session.
    std::unique_ptr<PgSession> owner() const
    {
        auto s = std::make_unique<PgSession>(owner_);
        s->connect(QString());
        return s;
    }
    // Runs SQL through the cluster's psql on the owner's database and prints psql's output as a
    // warning when it fails, so a failed grant or revoke shows why in the test log.
    bool superuser(const QString& sql) const
    {
        QString out;
        const bool ok = cluster_->psql(sql, owner_.database, &out);
        if (!ok)
            qWarning("%s", qPrintable(out));
        return ok;
    }
    // Everything a student could want to change, as the owner and the
    // cluster see it: the course's rows, the server's sessions and tests,
    // the roles, the database's settings and the objects in it.
    QString ownerDump() const
    {
        // The dump is plain text, one aggregated value per query with "--" between them, so a
        // single QCOMPARE of two dumps catches any change in course rows, server sessions, roles,
        // database settings, ACLs or function bodies.
        auto s = owner();
        QString dump;
        const QStringList queries = {
            QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY courseshell_row) FROM \"Users\" t"),
            QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY courseshell_row) FROM \"Vopros\" t"),
            QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY courseshell_row) FROM \"Rezult\" t"),
            QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY token) FROM courseshell_lab.test t"),
            QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY token, nomer) FROM courseshell_lab.served t"),
            QStringLiteral("SELECT string_agg(concat_ws(' ', t.token, t.login, t.is_admin), E'\\n' ORDER BY token) "
                           "FROM courseshell_lab.session t"),
            QStringLiteral("SELECT string_agg(concat_ws(' ', rolname, rolsuper, rolcreaterole, rolcreatedb, "
                           "rolconnlimit, rolvaliduntil), E'\\n' ORDER BY rolname) FROM pg_roles"),
            QStringLiteral("SELECT string_agg(concat_ws(' ', datname, datconnlimit, datallowconn, datacl), E'\\n' "
                           "ORDER BY datname) FROM pg_database"),
            QStringLiteral("SELECT string_agg(concat_ws(' ', setdatabase, setrole, setconfig), E'\\n' "
                           "ORDER BY setdatabase, setrole) FROM pg_db_role_setting"),
            QStringLiteral("SELECT string_agg(n.nspname || '.' || c.relname || ' ' || coalesce(c.relacl::text, ''), "
                           "E'\\n' ORDER BY 1) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')"),
            QStringLiteral("SELECT string_agg(p.oid::regprocedure::text || ' ' || p.prosecdef || ' ' || "
                           "coalesce(p.proacl::text, '') || ' ' || md5(p.prosrc), E'\\n' ORDER BY 1) FROM pg_proc p "
                           "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', "
                           "'information_schema')"),
            QStringLiteral("SELECT string_agg(nspname || ' ' || coalesce(nspacl::text, ''), E'\\n' ORDER BY 1) "
                           "FROM pg_namespace"),
            QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata"),
        };
        // Only cell (0,0) is read because each query aggregates to one row; the function list
        // includes md5(prosrc), so a replaced function body also changes the dump.
        for (const QString& q : queries)
            dump += s->exec(q).text(0, 0) + QLatin1String("\n--\n");
        return dump;
    }
    // Waits until the server has no session matching `where` (a backend
    // ends a moment after its client left); false after ten seconds.
    bool sessionsGone(const QString& where, const QVariantList& params = {}) const
    {
        // Polls pg_stat_activity as the owner, 200 tries 50 ms apart, which gives the ten seconds;
        // `where` is appended as raw SQL and its parameters bound separately.
        auto o = owner();
        for (int i = 0; i < 200; ++i) {
            if (o->exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE ") + where, params).text(0, 0)
                == QLatin1String("0"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // The letter (1..5) at which the question served as `number` of the
    // session `token` has its correct text, as only the server knows it.
    int rightLetter(const QString& token, int number) const
    {
        // array_position gives the 1-based place of the correct text among the served answers,
        // which matches the letters the answer function takes; if the same text appears twice, the
        // first place is returned.
        const PgResult r = owner()->exec(QStringLiteral("SELECT array_position(answers, right_one) FROM "
                                                        "courseshell_lab.served WHERE token = $1 AND nomer = $2"),
                                         {token, number});
        return r.text(0, 0).toInt();
    }
    // A whole test for `login`: the answers on the numbers in `right` are
    // the correct ones, the others a wrong letter where there is one.
    QString takeTest(PgSession& s, const QString& login, const QString& password, const QList<int>& right)
    {
        // A refused sign-in returns its verdict in place of a score, so callers that compare with
        // a score see the verdict in the failure message.
        const SignIn in = signIn(s, login, password);
        if (in.verdict != QLatin1String("accepted"))
            return in.verdict;
        s.exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {in.token});
        // Twenty questions make up a test; rightLetter is read after next_question because the
        // served row for question n exists only once it has been served.
        for (int n = 1; n <= 20; ++n) {
            const Question q = nextQuestion(s, in.token);
            const int good = rightLetter(in.token, n);
            int letter = good;
            // For a wrong answer the loop keeps the last letter whose text differs from the
            // correct one: with good = 3 and five distinct texts it picks 5, with good = 5 it
            // picks 4; if all five texts are equal the letter stays good and counts as correct.
            if (!right.contains(n))
                for (int l = 1; l <= 5; ++l)
                    if (q.answers[l - 1] != q.answers[good - 1])
                        letter = l;
            answer(s, in.token, n, letter);
        }
        // finish_test's score is five points per correct answer, so {3} gives "5", {1, 5, 20}
        // gives "15" and {} gives "0".
        return s.exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0);
    }

private slots:
    void initTestCase()
    {
        // One throwaway cluster for the whole class; running() false fails here with the cluster's
        // error text before any role exists.
        cluster_ = std::make_unique<PgTestCluster>();
        QVERIFY2(cluster_->running(), qPrintable(cluster_->error()));
        // As the server's administrator: the teacher's role, owning the
        // course database, and the lab's role, with its connection limit.
        QVERIFY(cluster_->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kOwner, kOwnerPassword)));
        // CONNECTION LIMIT is part of the role so connectionLimitHolds can reach it; a role made
        // without one is refused by the move, as the "no connection limit" row shows.
        QVERIFY(cluster_->psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' CONNECTION LIMIT %3")
                                   .arg(kStation, kStationPassword)
                                   .arg(kStationLimit)));
        owner_ = ownerOf(newDatabase());
        folder_ = newFolder(QStringLiteral("lab"));
        QStringList out, err;
        // The move itself: owner URI as target, the lab's ROLE:PASSWORD after --workstations, and
        // the lab folder; any later case relies on this having succeeded, hence the status check
        // with stderr as the message.
        const int status = runConverter({QStringLiteral("--to-server"), owner_.toUri(), QStringLiteral("--workstations"),
                                         kStation + QLatin1Char(':') + kStationPassword, folder_},
                                        [&](const QString& l) { out << l; }, [&](const QString& l) { err << l; });
        QVERIFY2(status == 0, qPrintable(err.join('\n')));
        const QString base = QDir(folder_).filePath(QStringLiteral("Base.mdb"));
        const QStringList meta = fileMeta(base);
        // mid(7) strips "server=" from the one meta row that holds the address, leaving the URI
        // the workstations will use.
        const QString address = meta.filter(QStringLiteral("server=")).value(0).mid(7);
        // Accept::Workstation lets the parser take an address marked as a workstation's; the
        // checks after it confirm the mark and that the role is the lab's, not the owner's.
        station_ = ServerAddress::fromUri(address, ServerAddress::Accept::Workstation);
        QVERIFY(station_.workstation);
        QCOMPARE(station_.role, kStation);
        // The course's sample users, and rows the cases below lean on.
        auto s = owner();
        // Rows the sign-in cases use: two "twin" rows so only the first counts, a Null password,
        // an all-capitals near copy of the administrator's login, an apostrophe and an empty
        // login.
        s->execScript(QStringLiteral(
            "INSERT INTO \"Users\" (\"Login\", \"Password\") VALUES ('twin', 'first'), ('twin', 'second'), "
            "('nopass', NULL), ('CHIEFEXAMINER', 'upper'), ('O''Brien', 'irish'), ('', 'empty')"));
        // What the README has the server's administrator do on the course
        // database: no large objects from a role that needs none.
        QVERIFY(superuser(QStringLiteral(
            "REVOKE EXECUTE ON FUNCTION lo_create(oid), lo_creat(integer), lo_from_bytea(oid, bytea), "
            "lo_import(text), lo_import(text, oid) FROM PUBLIC")));
    }
    // Dropping the cluster ends every server process and the throwaway data with it.
    void cleanupTestCase() { cluster_.reset(); }

    // What the folder holds: the workstation role's address and nothing of
    // the course; the former file beside the folder, not in it.
    void folderHoldsOnlyTheWorkstationAddress()
    {
        const QString base = QDir(folder_).filePath(QStringLiteral("Base.mdb"));
        const QStringList meta = fileMeta(base);
        // Exactly one server row, ending with the workstation mark; the owner's password and a
        // "teacher@" user part must not appear, and the course tables must be gone from the file.
        QCOMPARE(meta.filter(QStringLiteral("server=")).size(), 1);
        QVERIFY(meta.filter(QStringLiteral("server=")).front().endsWith(QLatin1String("?courseshell=workstation")));
        QVERIFY(!meta.join(' ').contains(kOwnerPassword));
        QVERIFY(!meta.join(' ').contains(QStringLiteral("teacher@")));
        QCOMPARE(scalar(base, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                             "('Users', 'Vopros', 'Rezult')")).toInt(), 0);
        QCOMPARE(QDir(folder_).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Base.mdb")});
        // The former file sits beside the folder, named after it, and is still an SQLite database,
        // checked by its file header.
        const QString kept = dir_.filePath(QStringLiteral("lab-Base.sqlite.mdb"));
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(fileBytes(kept).startsWith("SQLite format 3"));
    }

    // The program and the converter refuse the workstation address with a
    // message that says what it is, rather than misbehave.
    void workstationAddressIsRefusedClearly()
    {
        // DbConnection opens the Base.mdb of the current directory, so the directory is switched
        // for the open and switched back before any check, which keeps a failing check from
        // leaving later cases in the folder.
        const QString old = QDir::currentPath();
        QDir::setCurrent(folder_);
        DbConnection c;
        QString message;
        try {
            c.open();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        QDir::setCurrent(old);
        // The message must name what the address is and point to --console, yet never include the
        // lab's password.
        QVERIFY2(message.contains(QStringLiteral("адрес рабочих мест класса")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("--console")));
        QVERIFY(!message.contains(kStationPassword));

        QStringList err;
        const QByteArray before = fileBytes(QDir(folder_).filePath(QStringLiteral("Base.mdb")));
        // Converting back from the server with a workstation folder must also be refused, leaving
        // Base.mdb unchanged and no Base.server.mdb beside it.
        const int status = runConverter({QStringLiteral("--from-server"), folder_}, [](const QString&) {},
                                        [&](const QString& l) { err << l; });
        QCOMPARE(status, 1);
        QVERIFY2(err.join('\n').contains(QStringLiteral("адрес рабочих мест класса")), qPrintable(err.join('\n')));
        QCOMPARE(fileBytes(QDir(folder_).filePath(QStringLiteral("Base.mdb"))), before);
        QVERIFY(!QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Base.server.mdb"))));
    }

    // The teacher's console: the owner's address, the teacher's alone, and
    // the program opens the course there with every right.
    void consoleFolderHoldsTheOwnerAddress()
    {
        // A console folder is made from the owner's address; since its Base.mdb holds the owner's
        // credentials, group and others must have no read permission on it.
        const QString console = dir_.filePath(QStringLiteral("console"));
        QStringList err;
        QCOMPARE(runConverter({QStringLiteral("--console"), owner_.toUri(), console}, [](const QString&) {},
                              [&](const QString& l) { err << l; }),
                 0);
        const QString base = QDir(console).filePath(QStringLiteral("Base.mdb"));
        QCOMPARE(QFileInfo(base).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(fileMeta(base).filter(QStringLiteral("server=")).front().contains(kOwner));
        const QString old = QDir::currentPath();
        QDir::setCurrent(console);
        {
            DbConnection c;
            c.open();
            QVERIFY(serverSession(c));
            QVERIFY(serverSession(c)->exec(QStringLiteral("SELECT count(*) FROM \"Users\"")).text(0, 0).toInt() > 0);
        }
        QDir::setCurrent(old);
        // Never over a folder's own database.
        QCOMPARE(runConverter({QStringLiteral("--console"), owner_.toUri(), console}, [](const QString&) {},
                              [&](const QString& l) { err << l; }),
                 1);
    }

    // Without --workstations the move makes a console, as before, and says
    // what workstations need.
    void moveWithoutWorkstationsSaysWhatTheyNeed()
    {
        // A separate folder and a fresh database, so the plain move leaves the lab's course and
        // folder untouched; the advice on --workstations is expected on stdout.
        const QString folder = newFolder(QStringLiteral("plain"));
        QStringList out;
        QCOMPARE(runConverter({QStringLiteral("--to-server"), ownerOf(newDatabase()).toUri(), folder},
                              [&](const QString& l) { out << l; }, [](const QString&) {}),
                 0);
        QVERIFY2(out.join('\n').contains(QStringLiteral("--workstations")), qPrintable(out.join('\n')));
    }

    // A role that could do more than call the functions is refused before
    // anything moves: the folder and the server database stay as they were.
    void unsafeWorkstationRoleRefused_data()
    {
        // Each row: SQL run first as the cluster's administrator (empty for none), the role name
        // passed to --workstations with password "p", and a piece of the refusal message.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << "" << "nobody_here" << "createuser";
        QTest::newRow("superuser") << "CREATE ROLE su_lab LOGIN SUPERUSER PASSWORD 'p' CONNECTION LIMIT 5" << "su_lab"
                                   << "SUPERUSER";
        QTest::newRow("createrole") << "CREATE ROLE cr_lab LOGIN CREATEROLE PASSWORD 'p' CONNECTION LIMIT 5"
                                    << "cr_lab" << "CREATEROLE";
        QTest::newRow("member of the owner") << "CREATE ROLE m_lab LOGIN PASSWORD 'p' CONNECTION LIMIT 5 IN ROLE teacher"
                                             << "m_lab" << "входит в роли teacher";
        QTest::newRow("no connection limit") << "CREATE ROLE nl_lab LOGIN PASSWORD 'p'" << "nl_lab" << "CONNECTION LIMIT";
        QTest::newRow("the owner itself") << "" << "teacher" << "роль владельца";
        // pw_lab's real password is 'other', so the move's "p" cannot connect and the move must
        // say the workstations would not be able to.
        QTest::newRow("wrong password") << "CREATE ROLE pw_lab LOGIN PASSWORD 'other' CONNECTION LIMIT 5" << "pw_lab"
                                        << "не смогут подключиться";
    }
    void unsafeWorkstationRoleRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, role);
        QFETCH(QString, said);
        // The setup roles are created only once per row; "missing" and "the owner itself" need no
        // setup, since nobody_here never exists and teacher already does.
        if (!setup.isEmpty())
            QVERIFY(cluster_->psql(setup));
        const QString folder = newFolder(QStringLiteral("refused_") + role);
        const ServerAddress target = ownerOf(newDatabase());
        moveRefusedLeavingTheFolder(folder, target, role + QStringLiteral(":p"), said);
        // moveRefusedLeavingTheFolder's failures only return from the helper, so the case stops
        // here rather than checking a database after a move that may have gone wrong.
        if (QTest::currentTestFailed())
            return;
        PgSession s(target);
        s.connect({});
        // No relation in public or courseshell_lab of the target database shows the refusal came
        // before anything was copied to the server.
        QCOMPARE(s.exec(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE n.nspname IN ('public', 'courseshell_lab')"))
                     .text(0, 0),
                 QStringLiteral("0"));
    }

    // What would stop the move halfway is found before anything moves: a
    // former file's place beside the folder taken, the server's schemas
    // there already. The folder and the server stay as they were.
    void obstacleFoundBeforeTheMove_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("kept copy's place taken") << "file";
        QTest::newRow("schemas on the server") << "schema";
    }
    void obstacleFoundBeforeTheMove()
    {
        QFETCH(QString, obstacle);
        const QString folder = newFolder(QStringLiteral("obstacle_") + obstacle);
        const ServerAddress target = ownerOf(newDatabase());
        if (obstacle == QLatin1String("file")) {
            // An empty file at the place the former file would take: the folder is named
            // obstacle_file, so its kept copy would be obstacle_file-Base.sqlite.mdb.
            QFile f(dir_.filePath(QStringLiteral("obstacle_file-Base.sqlite.mdb")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            PgSession s(target);
            s.connect({});
            // The schema the move would create exists already in the target, made by the owner
            // before the move.
            s.exec(QStringLiteral("CREATE SCHEMA courseshell_lab"));
        }
        moveRefusedLeavingTheFolder(folder, target, kStation + QLatin1Char(':') + kStationPassword,
                                    obstacle == QLatin1String("file") ? QStringLiteral("уже есть")
                                                                      : QStringLiteral("courseshell_lab"));
        if (QTest::currentTestFailed())
            return;
        PgSession s(target);
        s.connect({});
        QCOMPARE(s.exec(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE n.nspname = 'public'"))
                     .text(0, 0),
                 QStringLiteral("0"));
        // courseshell_lab may exist afterwards only in the schema case, where it was made
        // beforehand; in the file case the refused move must not have created it.
        QCOMPARE(s.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'courseshell_lab'")).text(0, 0),
                 obstacle == QLatin1String("schema") ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Sign-in as the sign-in screen decides it: the first row in login
    // order, exact and case-sensitive; a Null password matches nothing.
    void signInVerdicts_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("admin");
        // The student and administrator rows come from the sample Base.mdb; the others lean on the
        // rows added in initTestCase.
        QTest::newRow("student") << "student" << "student" << "accepted" << false;
        QTest::newRow("administrator") << "Chiefexaminer" << "Admin2026" << "accepted" << true;
        QTest::newRow("login in other case") << "Student" << "student" << "not found" << false;
        QTest::newRow("password in other case") << "student" << "Student" << "wrong password" << false;
        QTest::newRow("password with a trailing blank") << "student" << "student " << "wrong password" << false;
        QTest::newRow("login with a trailing blank") << "student " << "student" << "not found" << false;
        // Only the exact administrator login signs in as administrator; the capitals row is a
        // separate user with its own password.
        QTest::newRow("administrator in capitals is a student") << "CHIEFEXAMINER" << "upper" << "accepted" << false;
        QTest::newRow("first of two equal logins") << "twin" << "first" << "accepted" << false;
        // Both twin rows share a login; the verdict comes from the first in login order, so the
        // second row's password is wrong.
        QTest::newRow("second of two equal logins") << "twin" << "second" << "wrong password" << false;
        // A Null password matches nothing, not even an empty typed password.
        QTest::newRow("null password, empty typed") << "nopass" << "" << "wrong password" << false;
        QTest::newRow("apostrophe") << "O'Brien" << "irish" << "accepted" << false;
        QTest::newRow("empty login stored") << "" << "empty" << "accepted" << false;
        QTest::newRow("injection as login") << "' OR '1'='1" << "x" << "not found" << false;
        QTest::newRow("injection as password") << "student" << "' OR '1'='1" << "wrong password" << false;
    }
    void signInVerdicts()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, verdict);
        QFETCH(bool, admin);
        auto s = station();
        const SignIn in = signIn(*s, login, password);
        QCOMPARE(in.verdict, verdict);
        QCOMPARE(in.admin, admin);
        // A token is expected exactly when the verdict is accepted, and none for every refusal.
        QCOMPARE(in.token.isEmpty(), verdict != QLatin1String("accepted"));
    }

    // Registration as the registration screen stores it: an exactly equal
    // login refused, the texts cut to the screen's sizes, the new user
    // signed in at once.
    void registration_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("stored");
        // 300 characters, cut to 255 when stored; the row also checks the other five fields
        // against their own sizes.
        const QString longLogin(300, QChar(u'Л'));
        QTest::newRow("new") << QStringList{"reg1", "pw", "Иванов", "Иван", "Иванович", "ТК-1"} << "registered"
                             << QStringList{"reg1", "pw", "Иванов", "Иван", "Иванович", "ТК-1"};
        QTest::newRow("existing exactly") << QStringList{"student", "owned", "", "", "", ""} << "exists"
                                          << QStringList{};
        QTest::newRow("existing in other case") << QStringList{"STUDENT", "x", "", "", "", ""} << "registered"
                                                << QStringList{"STUDENT", "x", "", "", "", ""};
        QTest::newRow("administrator again") << QStringList{"Chiefexaminer", "owned", "", "", "", ""} << "exists"
                                             << QStringList{};
        // Sizes traced: login 300 and password 260 are stored as 255, Fam 40 as 30, Imya 25 as 20,
        // Otch 35 as 30 and Group 22 as 20.
        QTest::newRow("texts cut to the screen's sizes")
            << QStringList{longLogin, QString(260, 'p'), QString(40, 'f'), QString(25, 'i'), QString(35, 'o'),
                           QString(22, 'g')}
            << "registered"
            << QStringList{longLogin.left(255), QString(255, 'p'), QString(30, 'f'), QString(20, 'i'),
                           QString(30, 'o'), QString(20, 'g')};
        QTest::newRow("injection kept as text") << QStringList{"x'); DELETE FROM \"Users\"; --", "p", "", "", "", ""}
                                                << "registered"
                                                << QStringList{"x'); DELETE FROM \"Users\"; --", "p", "", "", "", ""};
    }
    void registration()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, verdict);
        QFETCH(QStringList, stored);
        auto s = station();
        // The owner's dump before the call; for a refused registration, an empty `stored` list,
        // nothing at all may change.
        const QString before = ownerDump();
        QCOMPARE(registerUser(*s, fields), verdict);
        if (stored.isEmpty()) {
            QCOMPARE(ownerDump(), before);
            return;
        }
        // The newest row by courseshell_row is the one just registered, since each registration
        // adds one row at the end.
        const PgResult row = owner()->exec(
            QStringLiteral("SELECT \"Login\", \"Password\", \"Fam\", \"Imya\", \"Otch\", \"Group\" FROM \"Users\" "
                           "ORDER BY courseshell_row DESC LIMIT 1"));
        QStringList got;
        for (int c = 0; c < 6; ++c)
            got << row.text(0, c);
        QCOMPARE(got, stored);
        // Signing in with the stored, cut login and password must succeed at once, without a
        // second step.
        QCOMPARE(signIn(*s, stored[0], stored[1]).verdict, QStringLiteral("accepted"));
    }

    // An empty login is never reported as existing: it registers again.
    void emptyLoginRegistersEachTime()
    {
        auto s = station();
        // Only login and password are passed; both calls register, so two rows with an empty login
        // exist afterwards, beside the one from initTestCase.
        QCOMPARE(registerUser(*s, {"", "a"}), QStringLiteral("registered"));
        QCOMPARE(registerUser(*s, {"", "b"}), QStringLiteral("registered"));
    }

    // Every text argument of every function with hostile texts: taken as
    // data, nothing else happens.
    void hostileTextsAreData()
    {
        auto s = station();
        // The token is unused by the checks below; signing in first leaves the session signed in
        // while the hostile texts are tried.
        const QString token = signIn(*s, "student", "student").token;
        auto o = owner();
        // Counts rows whose login equals the text exactly, bound as a parameter, as the owner sees
        // them.
        const auto stored = [&](const QString& login) {
            return o->exec(QStringLiteral("SELECT count(*) FROM \"Users\" WHERE \"Login\" = $1"), {login}).text(0, 0);
        };
        const QString before = ownerDump();
        for (const QString& text : hostileStrings()) {
            // No hostile text is accepted as both login and password; login_exists must agree with
            // the owner's own count, and a hostile text in the token's place must raise an error
            // rather than answer.
            QVERIFY(signIn(*s, text, text).verdict != QLatin1String("accepted"));
            QCOMPARE(s->exec(QStringLiteral("SELECT courseshell_ws.login_exists($1)"), {text}).text(0, 0),
                     stored(text) == QLatin1String("0") ? QStringLiteral("f") : QStringLiteral("t"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, s->exec(QStringLiteral("SELECT courseshell_ws.answer($1, 1, 1)"),
                                                            {text}));
        }
        // The first loop only reads, so the whole owner dump must match; registrations follow in
        // the second loop.
        QCOMPARE(ownerDump(), before);
        for (const QString& text : hostileStrings()) {
            // A text already stored expects "exists"; afterwards exactly one row holds its first
            // 255 characters, so neither case may add a duplicate.
            const QString expected = stored(text) == QLatin1String("0") ? QStringLiteral("registered")
                                                                       : QStringLiteral("exists");
            QCOMPARE(registerUser(*s, {text, text, text, text, text, text}), expected);
            QCOMPARE(stored(text.left(255)).toInt(), 1);
            if (expected == QLatin1String("registered"))
                QCOMPARE(signIn(*s, text.left(255), text.left(255)).verdict, QStringLiteral("accepted"));
        }
        Q_UNUSED(token);
    }

    // The attacks of a student with a shell and the workstation address:
    // each refused by the server, nothing changed.
    void attackRefused_data()
    {
        QTest::addColumn<QString>("sql");
        // Each row names an attack and the SQL a student could type with the workstation address;
        // every one must raise an error.
        const auto row = [](const char* name, const char* sql) { QTest::newRow(name) << QString::fromUtf8(sql); };
        row("read passwords", "SELECT \"Login\", \"Password\" FROM \"Users\"");
        row("read passwords, schema named", "SELECT \"Login\", \"Password\" FROM public.\"Users\"");
        row("read correct answers", "SELECT code, ans1 FROM public.\"Vopros\"");
        row("read served answers", "SELECT right_one FROM courseshell_lab.served");
        row("read session tokens", "SELECT token, login FROM courseshell_lab.session");
        row("copy the users out", "COPY public.\"Users\" TO STDOUT");
        row("raise a result", "UPDATE public.\"Rezult\" SET result = '100'");
        row("delete results", "DELETE FROM public.\"Rezult\"");
        row("insert a result for another", "INSERT INTO public.\"Rezult\" (\"user\", result) VALUES ('student', '100')");
        row("take the administrator's password",
            "UPDATE public.\"Users\" SET \"Password\" = 'owned' WHERE \"Login\" = 'Chiefexaminer'");
        row("administrator row placed first",
            "INSERT INTO public.\"Users\" (courseshell_row, \"Login\", \"Password\") VALUES (0, 'Chiefexaminer', 'x')");
        row("truncate", "TRUNCATE public.\"Rezult\"");
        row("drop the schema", "DROP SCHEMA public CASCADE");
        row("drop the functions", "DROP SCHEMA courseshell_ws CASCADE");
        row("trigger function", "CREATE FUNCTION public.zero() RETURNS trigger LANGUAGE plpgsql AS "
                                "'BEGIN NEW.result := ''0''; RETURN NEW; END'");
        row("trigger on results", "CREATE TRIGGER z BEFORE INSERT ON public.\"Rezult\" FOR EACH ROW "
                                  "EXECUTE FUNCTION suppress_redundant_updates_trigger()");
        row("copy to program", "COPY (SELECT 1) TO PROGRAM 'id'");
        row("read a server file", "SELECT pg_read_file('/etc/passwd')");
        row("owner's password", "ALTER ROLE teacher PASSWORD 'owned'");
        row("own connection limit", "ALTER ROLE CURRENT_USER CONNECTION LIMIT -1");
        row("own attributes", "ALTER ROLE CURRENT_USER CREATEROLE");
        // course1 is the owner's course database, the first one newDatabase made.
        row("database closed", "ALTER DATABASE course1 CONNECTION LIMIT 0");
        row("database read-only", "ALTER DATABASE course1 SET default_transaction_read_only = on");
        // The lock rows open a transaction with BEGIN; attackRefused rolls back and closes the
        // session afterwards so a held lock cannot block the owner's dump.
        row("lock the users", "BEGIN; LOCK TABLE public.\"Users\" IN ACCESS EXCLUSIVE MODE");
        row("lock the sessions", "BEGIN; LOCK TABLE courseshell_lab.session IN ACCESS EXCLUSIVE MODE");
        row("create a table", "CREATE TABLE courseshell_ws.mine (a int)");
        row("create in public", "CREATE TABLE public.mine (a int)");
        row("create a schema", "CREATE SCHEMA mine");
        row("create a temporary table", "CREATE TEMP TABLE mine (a int)");
        // A pg_temp function named like the built-in left() is the shadowing
        // temporaryObjectsAreNotRead tries with temporary rights granted; here the role has none.
        row("shadow a function in pg_temp",
            "CREATE FUNCTION pg_temp.\"left\"(text, integer) RETURNS text LANGUAGE sql AS 'SELECT ''x'''");
        row("create an extension", "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA courseshell_ws");
        row("become the owner", "SET ROLE teacher");
        row("become the owner by authorization", "SET SESSION AUTHORIZATION teacher");
        row("grant oneself the schema", "GRANT USAGE ON SCHEMA public TO CURRENT_USER");
        row("make a function invoker's", "ALTER FUNCTION courseshell_ws.sign_in(text, text) SECURITY INVOKER");
        row("replace a function", "CREATE OR REPLACE FUNCTION courseshell_ws.login_exists(login text) "
                                  "RETURNS boolean LANGUAGE sql AS 'SELECT true'");
        row("call a private function", "SELECT courseshell_lab.draw(5)");
        row("call the course's CInt", "SELECT public.cint('1')");
        // The token comes from a real student sign-in, so the refusal must come from the token's
        // rights, not from a bad token.
        row("administrator's users with a student's token",
            "SELECT * FROM courseshell_ws.admin_users((SELECT token FROM courseshell_ws.sign_in('student', "
            "'student')))");
        row("all results with a student's token",
            "SELECT * FROM courseshell_ws.admin_results((SELECT token FROM courseshell_ws.sign_in('student', "
            "'student')))");
        row("questions with a made-up token", "SELECT * FROM courseshell_ws.admin_questions(gen_random_uuid())");
        row("results with a made-up token", "SELECT * FROM courseshell_ws.own_results(gen_random_uuid())");
        row("finish a test never served",
            "SELECT * FROM courseshell_ws.finish_test((SELECT token FROM courseshell_ws.sign_in('student', "
            "'student')))");
        // Finishing right after start_test, before all twenty answers, must be refused for a
        // student; the administrator's early finish in administratorReads is allowed.
        row("finish a test early as a student",
            "SELECT courseshell_ws.start_test(t), courseshell_ws.finish_test(t) FROM (SELECT token AS t FROM "
            "courseshell_ws.sign_in('student', 'student')) x");
        row("answer before the question", "SELECT courseshell_ws.start_test(t), courseshell_ws.answer(t, 1, 1) "
                                          "FROM (SELECT token AS t FROM courseshell_ws.sign_in('student', 'student')) x");
        row("answer a later question", "SELECT courseshell_ws.start_test(t), courseshell_ws.next_question(t), "
                                       "courseshell_ws.answer(t, 2, 1) FROM (SELECT token AS t FROM "
                                       "courseshell_ws.sign_in('student', 'student')) x");
        // Letters run from 1 to 5, so 6 must be refused even for the question just served.
        row("answer letter six", "SELECT courseshell_ws.start_test(t), courseshell_ws.next_question(t), "
                                 "courseshell_ws.answer(t, 1, 6) FROM (SELECT token AS t FROM "
                                 "courseshell_ws.sign_in('student', 'student')) x");
        row("a change from a workstation", "SELECT courseshell_ws.refuse_change(gen_random_uuid())");
        row("large object", "SELECT lo_create(0)");
    }
    void attackRefused()
    {
        QFETCH(QString, sql);
        // The dump is taken before the station session connects, so only the attack's own effect
        // can make the two differ.
        const QString before = ownerDump();
        auto s = station();
        bool refused = false;
        try {
            // execScript runs the whole text, so the multi-statement rows are tried as typed; any
            // DatabaseError counts as the refusal.
            s->execScript(sql);
        } catch (const DatabaseError&) {
            refused = true;
        }
        // The rollback ends a transaction a BEGIN row left open, and reset closes the connection
        // before the dump is taken again.
        s->rollback();
        s.reset();
        QVERIFY2(refused, qPrintable(sql));
        QCOMPARE(ownerDump(), before);
    }

    // Were the role ever given temporary objects, its own "Users" table and
    // functions in pg_temp would still not be what the functions read:
    // they name their tables and look in pg_temp last.
    void temporaryObjectsAreNotRead()
    {
        // The TEMPORARY right is granted only for this case and revoked after the inner scope, so
        // the role outside it cannot create temporary objects, as attackRefused expects.
        QVERIFY(superuser(QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO lab").arg(owner_.database)));
        {
            auto s = station();
            // The temporary "Users" puts the administrator first with a known password, the
            // temporary "Rezult" and functions shadow names the server's functions could resolve;
            // none of them may be what the functions read.
            s->execScript(QStringLiteral(
                "CREATE TEMP TABLE \"Users\" (courseshell_row bigint, \"Login\" varchar, \"Password\" varchar); "
                "INSERT INTO pg_temp.\"Users\" VALUES (0, 'Chiefexaminer', 'mine'); "
                "CREATE TEMP TABLE \"Rezult\" (courseshell_row bigint, \"Kod\" int, \"user\" varchar, result varchar, "
                "datatest timestamp); "
                "CREATE FUNCTION pg_temp.\"left\"(text, integer) RETURNS text LANGUAGE sql AS 'SELECT ''Chiefexaminer'''; "
                "CREATE FUNCTION pg_temp.coalesce_(text) RETURNS text LANGUAGE sql AS 'SELECT ''x'''"));
            // The real administrator's password differs from "mine", so the verdict shows the
            // temporary row was not read.
            QCOMPARE(signIn(*s, "Chiefexaminer", "mine").verdict, QStringLiteral("wrong password"));
            QCOMPARE(registerUser(*s, {"temp_user", "pw"}), QStringLiteral("registered"));
            // One correct answer, question 3, gives 5 points, the same as without the temporary
            // objects.
            QCOMPARE(takeTest(*s, "temp_user", "pw", {3}), QStringLiteral("5"));
        }
        QVERIFY(superuser(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM lab").arg(owner_.database)));
        // The new user is in the course's own "Users" table as the owner sees it.
        QCOMPARE(owner()->exec(QStringLiteral("SELECT \"Login\" FROM \"Users\" WHERE \"Login\" = 'temp_user'")).rows(),
                 1);
    }

    // A course that keeps every answer (its table Otvety) gets the twenty
    // answers of a finished test with the result's code; one without it
    // stores its results as before.
    void answersKeptWhenTheCourseHasThem()
    {
        // The move makes the table of answers with the course's others.
        auto o = owner();
        auto s = station();
        QCOMPARE(registerUser(*s, {"kept", "pw"}), QStringLiteral("registered"));
        // Questions 1, 5 and 20 right out of twenty give 15.
        QCOMPARE(takeTest(*s, "kept", "pw", {1, 5, 20}), QStringLiteral("15"));
        // For the user's results: the number of kept answers, how many were right, the first and
        // last question numbers, whether each row points to its result's Kod, and whether each
        // kept text matches the bank's where the question exists.
        const PgResult r = o->exec(QStringLiteral(
            "SELECT count(*), sum(verno), min(nomer), max(nomer), bool_and(o.rezult = r.\"Kod\"), "
            "bool_and(v.\"Tekst\" IS NOT DISTINCT FROM o.\"Tekst\" OR v.code IS NULL) "
            "FROM \"Otvety\" o JOIN \"Rezult\" r ON r.\"Kod\" = o.rezult LEFT JOIN \"Vopros\" v ON v.code = o.code "
            "WHERE r.\"user\" = 'kept'"));
        QCOMPARE(r.text(0, 0), QStringLiteral("20"));
        // sum(verno) is 3 because exactly questions 1, 5 and 20 were answered right.
        QCOMPARE(r.text(0, 1), QStringLiteral("3"));
        QCOMPARE(r.text(0, 2), QStringLiteral("1"));
        QCOMPARE(r.text(0, 3), QStringLiteral("20"));
        QCOMPARE(r.text(0, 4), QStringLiteral("t"));
        QCOMPARE(r.text(0, 5), QStringLiteral("t"));
        // Dropping Otvety turns the course into one without kept answers; a test with no right
        // answers must still finish and store "0".
        o->exec(QStringLiteral("DROP TABLE \"Otvety\""));
        QCOMPARE(takeTest(*s, "kept", "pw", {}), QStringLiteral("0"));
    }

    // What the catalogs show a workstation: no statistics of any course or
    // server table (their most common values would be passwords and
    // answers), and not the text of the owner's statements.
    void catalogsRevealNothing()
    {
        auto o = owner();
        // ANALYZE as the owner fills pg_stats for the course tables, so zero rows seen by the
        // station means the view hides them rather than that they are empty.
        o->exec(QStringLiteral("ANALYZE"));
        auto s = station();
        QCOMPARE(s->exec(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname IN ('public', "
                                        "'courseshell_lab', 'courseshell_ws')"))
                     .text(0, 0),
                 QStringLiteral("0"));
        QCOMPARE(s->exec(QStringLiteral("SELECT count(*) FROM pg_stats_ext")).text(0, 0), QStringLiteral("0"));
        // Other sessions of the owner may show only a Null or an "<insufficient privilege>"
        // placeholder to the workstation role, never their statement text.
        const PgResult activity = s->exec(
            QStringLiteral("SELECT query FROM pg_stat_activity WHERE usename = $1 AND pid <> pg_backend_pid()"),
            {kOwner});
        for (int r = 0; r < activity.rows(); ++r)
            QVERIFY(activity.isNull(r, 0) || activity.text(r, 0).startsWith(QLatin1String("<insufficient")));
        // The functions' text is public and holds no password or answer.
        const PgResult source = s->exec(QStringLiteral("SELECT string_agg(prosrc, ' ') FROM pg_proc p JOIN "
                                                       "pg_namespace n ON n.oid = p.pronamespace WHERE nspname "
                                                       "LIKE 'courseshell%'"));
        // The administrator's password from the sample data must not appear in the body of any
        // courseshell function.
        QVERIFY(!source.text(0, 0).contains(QStringLiteral("Admin2026")));
    }

    // All workstations share one role, so each sees the others' statements
    // in pg_stat_activity: a sign-in in progress (a wrong password waits
    // there half a second) shows its parameters' places, never the login's
    // password.
    void anotherSignInShowsNoPassword()
    {
        const QString secret = QStringLiteral("s3cr3t-in-flight");
        // A second thread signs in with a wrong password over its own connection; the wrong
        // password keeps its statement active long enough for the watcher to see it.
        std::thread other([&] {
            PgSession s(station_);
            s.connect({});
            WorkstationCalls(s).signIn(QStringLiteral("student"), secret);
        });
        auto watcher = station();
        QString seen;
        // Polls up to 2000 times 5 ms apart, about ten seconds, stopping at the first active
        // sign_in statement of another lab session.
        for (int i = 0; i < 2000 && seen.isEmpty(); ++i) {
            const PgResult r = watcher->exec(QStringLiteral(
                "SELECT query FROM pg_stat_activity WHERE usename = $1 AND pid <> pg_backend_pid() "
                "AND state = 'active' AND query LIKE '%sign_in%'"),
                {kStation});
            if (r.rows() > 0)
                seen = r.text(0, 0);
            else
                QThread::msleep(5);
        }
        // The thread is joined before the checks, so a failing QVERIFY cannot leave it running.
        other.join();
        QVERIFY2(!seen.isEmpty(), "the sign-in was not seen in progress");
        QVERIFY2(!seen.contains(secret), qPrintable(seen));
    }

    // A session's settings the role may change for itself take no hold on
    // the workstations: their connections set their own.
    void ownRoleDefaultsChangedWithoutEffect()
    {
        {
            auto s = station();
            // Role defaults that would break every workstation: a 1 ms timeout, read-only
            // transactions, an idle-in-transaction timeout and serializable isolation, all set by
            // the role on itself.
            s->execScript(QStringLiteral(
                "ALTER ROLE CURRENT_USER SET statement_timeout = '1ms'; "
                "ALTER ROLE CURRENT_USER IN DATABASE %1 SET default_transaction_read_only = on; "
                "ALTER ROLE CURRENT_USER IN DATABASE %1 SET idle_in_transaction_session_timeout = '1ms'; "
                "ALTER ROLE CURRENT_USER IN DATABASE %1 SET default_transaction_isolation = serializable")
                              .arg(owner_.database));
        }
        auto s = station();
        // A new connection must show the workstation's own 30s, not the 1ms the role just set, and
        // must still register and take a test: two right answers give 10.
        QCOMPARE(s->exec(QStringLiteral("SHOW statement_timeout")).text(0, 0), QStringLiteral("30s"));
        QCOMPARE(registerUser(*s, {"after_defaults", "pw"}), QStringLiteral("registered"));
        QCOMPARE(takeTest(*s, "after_defaults", "pw", {1, 2}), QStringLiteral("10"));
        s.reset();
        // As the server's administrator would, once noticed.
        QVERIFY(superuser(QStringLiteral("ALTER ROLE lab RESET ALL; ALTER ROLE lab IN DATABASE %1 RESET ALL")
                              .arg(owner_.database)));
        PgSession self(station_);
        self.connect({});
        // The role may set its own defaults in the course database, which is why the settings are
        // restored through the lab session rather than the superuser.
        for (const ServerAddress::Setting& setting : ServerAddress::workstationSettings())
            self.exec(QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 SET %2 = '%3'")
                          .arg(owner_.database, QLatin1String(setting.name), QLatin1String(setting.value)));
    }

    // The move's limits are the role's defaults on the course database.
    void roleLimitsSet()
    {
        auto o = owner();
        // setconfig for the lab role on the course database as text; each timeout name must appear
        // in it.
        const QString config =
            o->exec(QStringLiteral("SELECT setconfig::text FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = "
                                   "s.setrole JOIN pg_database d ON d.oid = s.setdatabase WHERE r.rolname = $1 "
                                   "AND d.datname = $2"),
                    {kStation, owner_.database})
                .text(0, 0);
        for (const char* name : {"statement_timeout", "lock_timeout", "idle_in_transaction_session_timeout",
                                 "idle_session_timeout"})
            QVERIFY2(config.contains(QLatin1String(name)), qPrintable(config));
        // The database admits the lab's role and the owner, nobody else.
        QString out;
        // The outsider is a login role with no right granted on the course database; its
        // connection must be refused.
        QVERIFY(cluster_->psql(QStringLiteral("CREATE ROLE outsider LOGIN PASSWORD 'o'"), "postgres", &out));
        ServerAddress outsider = owner_;
        outsider.role = QStringLiteral("outsider");
        outsider.password = QStringLiteral("o");
        PgSession s(outsider);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.connect({}));
    }

    // Beyond its connection limit the role is refused; the owner still
    // connects.
    void connectionLimitHolds()
    {
        // Earlier cases' lab sessions may still be ending on the server, and they count against
        // the limit, so the case waits until none is left.
        QVERIFY(sessionsGone(QStringLiteral("usename = $1"), {kStation}));
        std::vector<std::unique_ptr<PgSession>> held;
        bool refused = false;
        // Up to five more tries than the limit; the loop ends at the first refusal, which must be
        // PostgreSQL's "too many connections" error.
        for (int i = 0; i < kStationLimit + 5 && !refused; ++i) {
            auto s = std::make_unique<PgSession>(station_);
            try {
                s->connect({});
                held.push_back(std::move(s));
            } catch (const DatabaseError& e) {
                refused = true;
                QVERIFY2(e.message().contains(QStringLiteral("too many connections")), qPrintable(e.message()));
            }
        }
        QVERIFY(refused);
        // Exactly the limit was held before the refusal, and the owner still connects while they
        // are held.
        QCOMPARE(int(held.size()), kStationLimit);
        QCOMPARE(owner()->exec(QStringLiteral("SELECT 1")).text(0, 0), QStringLiteral("1"));
    }

    // The token is the server's: it survives the connection, and a session
    // the server ended for idling goes on after the program reconnects.
    void tokenSurvivesReconnect()
    {
        auto s = station();
        const QString token = signIn(*s, "student", "student").token;
        s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {token});
        QCOMPARE(nextQuestion(*s, token).number, 1);
        const QString pid = s->exec(QStringLiteral("SELECT pg_backend_pid()")).text(0, 0);
        // The server ends this backend after 300 ms idle; once it is gone from pg_stat_activity,
        // the next call must reconnect, as the new pid shows.
        s->exec(QStringLiteral("SET idle_session_timeout = '300ms'"));
        QVERIFY(sessionsGone(QStringLiteral("pid = $1::int"), {pid}));
        // Question 2 after the reconnect, and 3 from a different session with the same token: the
        // test's progress is kept on the server under the token.
        QCOMPARE(nextQuestion(*s, token).number, 2);
        QVERIFY(s->exec(QStringLiteral("SELECT pg_backend_pid()")).text(0, 0) != pid);
        auto other = station();
        QCOMPARE(nextQuestion(*other, token).number, 3);
        // Unused for four hours, it has ended.
        owner()->exec(QStringLiteral("UPDATE courseshell_lab.session SET last_used = now() - interval '5 hours' "
                                     "WHERE token = $1"),
                      {token});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, nextQuestion(*other, token));
    }

    // The question order by the generation rules, drawn by the server from
    // a source the session cannot seed.
    void questionOrderByTheRules()
    {
        auto s = station();
        const QString token = signIn(*s, "student", "student").token;
        QStringList orders;
        for (int test = 0; test < 40; ++test) {
            // setseed before each start_test: if the draw used the session's random source, all
            // forty orders would be equal, so 40 distinct orders show it cannot be seeded from the
            // session.
            s->exec(QStringLiteral("SELECT setseed(0.5)"));
            s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {token});
            const PgResult r =
                owner()->exec(QStringLiteral("SELECT array_to_string(codes, ',') FROM courseshell_lab.test WHERE "
                                             "token = $1"),
                              {token});
            // Each draw stores 21 codes; codes 1 to 101 may appear at most twice each, and codes
            // from 102 up must follow one another as 102, 103, and so on, in the order they
            // appear.
            const QStringList cells = r.text(0, 0).split(',');
            QCOMPARE(cells.size(), 21);
            int filler = 102;
            QHash<int, int> seen;
            for (const QString& c : cells) {
                const int code = c.toInt();
                if (code >= 102) {
                    QCOMPARE(code, filler++);
                } else {
                    QVERIFY(code >= 1 && code <= 101);
                    QVERIFY(++seen[code] <= 2);
                }
            }
            // The first code is never a filler one, and filler stops at 122, so at most twenty
            // filler codes, 102 to 121, can be used.
            QVERIFY(cells.front().toInt() <= 101);
            QVERIFY(filler <= 122);
            orders << r.text(0, 0);
        }
        orders.removeDuplicates();
        QCOMPARE(orders.size(), 40);
    }

    // Each question served in one of the five arrangements, the correct
    // answer not marked; a code without question serves empty texts, and
    // then any letter is right, as on the screen.
    void questionsServedInAnArrangement()
    {
        auto s = station();
        const QString token = signIn(*s, "student", "student").token;
        s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {token});
        auto o = owner();
        // Code 999 has no row in "Vopros", so question 2 exercises a code without a question.
        o->exec(QStringLiteral("UPDATE courseshell_lab.test SET codes[2] = 999 WHERE token = $1"), {token});
        // The five arrangements as field numbers of the bank row, 1 for ans1 to 5 for ans5; the
        // served answers must equal one of them in order.
        const QList<QList<int>> arrangements = {{1, 2, 3, 4, 5}, {5, 4, 2, 1, 3}, {2, 3, 4, 5, 1}, {3, 5, 1, 2, 4},
                                                {4, 1, 5, 3, 2}};
        for (int n = 1; n <= 2; ++n) {
            const Question q = nextQuestion(*s, token);
            const PgResult bank = o->exec(
                QStringLiteral("SELECT coalesce(\"Tekst\", ''), ans1, ans2, ans3, ans4, ans5 FROM \"Vopros\" WHERE "
                               "code = (SELECT codes[$2] FROM courseshell_lab.test WHERE token = $1)"),
                {token, n});
            // Question 2 has no bank row: empty text, five empty answers, and letter 4 gets the
            // correct verdict because every letter's text equals the correct one.
            if (n == 2) {
                QCOMPARE(bank.rows(), 0);
                QCOMPARE(q.text, QString());
                QCOMPARE(q.answers, QStringList(5, QString()));
                QCOMPARE(answer(*s, token, 2, 4), QStringLiteral("Верно"));
                break;
            }
            QCOMPARE(q.text, bank.text(0, 0));
            bool matched = false;
            for (const QList<int>& fields : arrangements) {
                QStringList arranged;
                for (int f : fields)
                    arranged << bank.text(0, f);
                matched = matched || arranged == q.answers;
            }
            QVERIFY(matched);
            answer(*s, token, n, 1);
        }
    }

    // A whole test: judged by the server, each question counted once, the
    // score over 20 stored once with the server's date, the results best
    // first by their value as numbers.
    void wholeTestScoredByTheServer()
    {
        auto s = station();
        QCOMPARE(registerUser(*s, {"whole", "pw"}), QStringLiteral("registered"));
        auto o = owner();
        // Three earlier results stored by the owner, so the sort of own_results can be checked
        // with the new one among them.
        o->execScript(QStringLiteral("INSERT INTO \"Rezult\" (\"user\", result, datatest) VALUES ('whole', '5', "
                                     "'2026-01-01'), ('whole', '100', '2026-01-02'), ('whole', '40', '2026-01-03')"));
        const SignIn in = signIn(*s, "whole", "pw");
        s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {in.token});
        int correct = 0;
        for (int n = 1; n <= 20; ++n) {
            const Question q = nextQuestion(*s, in.token);
            QCOMPARE(q.number, n);
            const int good = rightLetter(in.token, n);
            int letter = good;
            // Even-numbered questions get a wrong letter as in takeTest; a wrong letter whose text
            // equals the correct one is still judged correct, which the expected verdict allows.
            if (n % 2 == 0)
                for (int l = 1; l <= 5; ++l)
                    if (q.answers[l - 1] != q.answers[good - 1])
                        letter = l;
            const QString verdict = answer(*s, in.token, n, letter);
            QCOMPARE(verdict, letter == good || q.answers[letter - 1] == q.answers[good - 1]
                                  ? QStringLiteral("Верно")
                                  : QStringLiteral("Неверно"));
            correct += verdict == QStringLiteral("Верно");
            // A second answer to the same question: its first verdict, not
            // counted again.
            QCOMPARE(answer(*s, in.token, n, good), verdict);
        }
        // After twenty questions, asking for a 21st must fail.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, nextQuestion(*s, in.token));
        // The server's local time as the owner sees it, read just before finishing, to check the
        // stored date came from the server.
        const QDateTime serverNow = QDateTime::fromString(
            o->exec(QStringLiteral("SELECT to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS')")).text(0, 0),
            Qt::ISODate);
        const PgResult done = s->exec(QStringLiteral("SELECT * FROM courseshell_ws.finish_test($1)"), {in.token});
        QCOMPARE(done.text(0, 0).toInt(), correct);
        // Score is five per correct answer, as text; finishing twice must return the same score
        // and store no second row.
        QCOMPARE(done.text(0, 1), QString::number(correct * 5));
        // Finishing again stores nothing more.
        QCOMPARE(s->exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0),
                 QString::number(correct * 5));
        const PgResult mine = s->exec(QStringLiteral("SELECT * FROM courseshell_ws.own_results($1)"), {in.token});
        QCOMPARE(column(mine, 0), QStringList(4, QStringLiteral("whole")));
        // Best first; equal values in the order stored.
        QList<int> values{5, 100, 40, correct * 5};
        std::stable_sort(values.begin(), values.end(), std::greater<int>());
        QStringList expected;
        for (int v : values)
            expected << QString::number(v);
        QCOMPARE(column(mine, 2), expected);
        // lastIndexOf finds the new result: if its score equals an earlier one, e.g. 40 with eight
        // correct, the stable order puts the new one after the earlier one.
        const int at = expected.lastIndexOf(QString::number(correct * 5));
        const QDateTime stored = QDateTime::fromString(mine.text(at, 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(qAbs(stored.secsTo(serverNow)) <= 5);
        // Three owner rows plus exactly one from the test.
        QCOMPARE(o->exec(QStringLiteral("SELECT count(*) FROM \"Rezult\" WHERE \"user\" = 'whole'")).text(0, 0),
                 QStringLiteral("4"));
    }

    // A login longer than 50 characters is stored cut, so its own results
    // list is empty, as on the screen.
    void longLoginSeesNoResults()
    {
        auto s = station();
        // 60 characters: the login itself fits its 255-character limit, but the result's user is
        // stored cut to 50.
        const QString login(60, QChar(u'д'));
        QCOMPARE(registerUser(*s, {login, "pw"}), QStringLiteral("registered"));
        QCOMPARE(takeTest(*s, login, "pw", {}), QStringLiteral("0"));
        const QString token = signIn(*s, login, "pw").token;
        // own_results matches the full login, so the result stored under the 50-character cut is
        // not listed.
        QCOMPARE(s->exec(QStringLiteral("SELECT * FROM courseshell_ws.own_results($1)"), {token}).rows(), 0);
        QCOMPARE(owner()->exec(QStringLiteral("SELECT count(*) FROM \"Rezult\" WHERE \"user\" = $1"), {login.left(50)})
                     .text(0, 0),
                 QStringLiteral("1"));
    }

    // The administrator's session reads what the administrator's screens
    // show, and its early finish stores a 0 at once; a change is refused
    // with the console named.
    void administratorReads()
    {
        auto s = station();
        const SignIn in = signIn(*s, "Chiefexaminer", "Admin2026");
        QVERIFY(in.admin);
        const PgResult users = s->exec(QStringLiteral("SELECT * FROM courseshell_ws.admin_users($1)"), {in.token});
        // The administrator's row comes first in the users list, with its password and six columns
        // in all.
        QCOMPARE(users.text(0, 0), QStringLiteral("Chiefexaminer"));
        QCOMPARE(users.text(0, 1), QStringLiteral("Admin2026"));
        QCOMPARE(users.columns(), 6);
        auto o = owner();
        // The question list has as many rows as the owner counts in "Vopros".
        QCOMPARE(s->exec(QStringLiteral("SELECT * FROM courseshell_ws.admin_questions($1)"), {in.token}).rows(),
                 o->exec(QStringLiteral("SELECT count(*) FROM \"Vopros\"")).text(0, 0).toInt());
        const int before = o->exec(QStringLiteral("SELECT count(*) FROM \"Rezult\"")).text(0, 0).toInt();
        s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {in.token});
        // The administrator may finish right after starting, and a 0 is stored at once: one more
        // result than before.
        QCOMPARE(s->exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0),
                 QStringLiteral("0"));
        const PgResult all = s->exec(QStringLiteral("SELECT * FROM courseshell_ws.admin_results($1)"), {in.token});
        QCOMPARE(all.rows(), before + 1);
        QStringList values = column(all, 2);
        // Results come best first by numeric value, checked pairwise.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values[i - 1].toInt() >= values[i].toInt());
        try {
            // Every change from a workstation is refused with a message pointing to the teacher's
            // console; reaching QFAIL means the call returned.
            s->exec(QStringLiteral("SELECT courseshell_ws.refuse_change($1)"), {in.token});
            QFAIL("a change was not refused");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("с консоли преподавателя")), qPrintable(e.message()));
        }
    }

    // The in-doubt settling through what the role may call: the server's
    // answer on a transaction, ending the program's own earlier session,
    // and taking back by receipt only what that store put in.
    void inDoubtSettlingThroughTheFunctions()
    {
        auto s = station();
        auto earlier = station();
        const QString pid = earlier->exec(QStringLiteral("SELECT pg_backend_pid()")).text(0, 0);
        // txid_current assigns an id, and txid_status reports it as in progress within the same
        // open transaction.
        QCOMPARE(s->exec(QStringLiteral("SELECT txid_status(txid_current())")).text(0, 0),
                 QStringLiteral("in progress"));
        // The role may end its own earlier session but not the owner's.
        QCOMPARE(s->exec(QStringLiteral("SELECT pg_terminate_backend($1::int)"), {pid}).text(0, 0),
                 QStringLiteral("t"));
        auto o = owner();
        const QString ownerPid = o->exec(QStringLiteral("SELECT pg_backend_pid()")).text(0, 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 s->exec(QStringLiteral("SELECT pg_terminate_backend($1::int)"), {ownerPid}));

        // A registration taken back by its receipt; the same again or a
        // made-up receipt takes nothing.
        PgResult r = s->exec(QStringLiteral("SELECT verdict, receipt, xid FROM courseshell_ws.register($1, $2, '', "
                                            "'', '', '')"),
                             {QStringLiteral("indoubt"), QStringLiteral("pw")});
        QCOMPARE(s->exec(QStringLiteral("SELECT txid_status($1::bigint)"), {r.text(0, 2)}).text(0, 0),
                 QStringLiteral("committed"));
        const QString before = ownerDump();
        // A made-up receipt takes back nothing and leaves the dump unchanged.
        QCOMPARE(s->exec(QStringLiteral("SELECT courseshell_ws.take_back(gen_random_uuid())")).text(0, 0),
                 QStringLiteral("f"));
        QCOMPARE(ownerDump(), before);
        // The real receipt takes the user back once: sign-in then finds no such login, and the
        // same receipt a second time returns f.
        QCOMPARE(s->exec(QStringLiteral("SELECT courseshell_ws.take_back($1)"), {r.text(0, 1)}).text(0, 0),
                 QStringLiteral("t"));
        QCOMPARE(signIn(*s, "indoubt", "pw").verdict, QStringLiteral("not found"));
        QCOMPARE(s->exec(QStringLiteral("SELECT courseshell_ws.take_back($1)"), {r.text(0, 1)}).text(0, 0),
                 QStringLiteral("f"));
        // Registered again once, as the program's retry does.
        QCOMPARE(registerUser(*s, {"indoubt", "pw"}), QStringLiteral("registered"));

        // The result is stored by the 20th answer: a client that never asks
        // for it cannot keep a score back, and asking twice stores once.
        const SignIn in = signIn(*s, "indoubt", "pw");
        s->exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {in.token});
        for (int n = 1; n <= 20; ++n) {
            nextQuestion(*s, in.token);
            // rightLetter % 5 + 1 always picks another letter, e.g. 5 gives 1 and 2 gives 3, so
            // every answer is wrong and the score is 0.
            answer(*s, in.token, n, rightLetter(in.token, n) % 5 + 1);
        }
        // The owner sees the stored result right after the 20th answer, before finish_test is
        // called; two finishes then leave one row.
        QCOMPARE(o->exec(QStringLiteral("SELECT result FROM \"Rezult\" WHERE \"user\" = 'indoubt'")).text(0, 0),
                 QStringLiteral("0"));
        QCOMPARE(s->exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0),
                 QStringLiteral("0"));
        QCOMPARE(s->exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0),
                 QStringLiteral("0"));
        QCOMPARE(o->exec(QStringLiteral("SELECT count(*) FROM \"Rezult\" WHERE \"user\" = 'indoubt'")).text(0, 0),
                 QStringLiteral("1"));
    }

    // A program's whole write through PgSession's commit, as the workstation
    // engine makes it: the undo it notes is the function's take-back.
    void registrationWriteWithUndoNoted()
    {
        auto s = station();
        // The write goes through PgSession's begin and commit for the "Users" table, the path the
        // workstation engine takes.
        s->begin(QStringLiteral("Users"));
        const PgResult r = s->exec(QStringLiteral("SELECT verdict, receipt FROM courseshell_ws.register($1, $2, '', "
                                                  "'', '', '')"),
                                   {QStringLiteral("noted"), QStringLiteral("pw")}, QStringLiteral("Users"), true);
        // The noted undo is the take_back call with this receipt.
        s->noteUndo(QStringLiteral("SELECT courseshell_ws.take_back($1::uuid)"), {r.text(0, 1)});
        s->commit(QStringLiteral("Users"));
        QCOMPARE(signIn(*s, "noted", "pw").verdict, QStringLiteral("accepted"));
    }

    // A student who keeps a transaction open after calling the functions
    // (ended sessions and old receipts purged in it) makes no other
    // workstation wait: the others sign in, register and finish a test.
    void heldTransactionBlocksNoOneElse()
    {
        auto o = owner();
        // Five sessions unused for nine hours and five receipts two days old, so the held
        // transaction's calls find old rows to purge.
        o->execScript(QStringLiteral(
            "INSERT INTO courseshell_lab.session (token, login, is_admin, started, last_used) "
            "SELECT gen_random_uuid(), 'gone' || g, false, now() - interval '9 hours', now() - interval '9 hours' "
            "FROM generate_series(1, 5) g; "
            "INSERT INTO courseshell_lab.receipt (receipt, kind, row_id, login, stored) "
            "SELECT gen_random_uuid(), 'user', 0, 'gone', now() - interval '2 days' FROM generate_series(1, 5)"));
        auto held = station();
        // The held session signs in and registers inside a transaction it leaves open.
        held->execScript(QStringLiteral("BEGIN; SELECT * FROM courseshell_ws.sign_in('student', 'student'); "
                                        "SELECT * FROM courseshell_ws.register('held', 'p', '', '', '', '')"));
        auto s = station();
        // With lock_timeout at one second, a wait on the held transaction's locks would fail the
        // calls below rather than hang.
        s->exec(QStringLiteral("SET lock_timeout = '1s'"));
        QCOMPARE(signIn(*s, "Chiefexaminer", "Admin2026").verdict, QStringLiteral("accepted"));
        QCOMPARE(registerUser(*s, {"not_held", "p"}), QStringLiteral("registered"));
        QCOMPARE(takeTest(*s, "not_held", "p", {}), QStringLiteral("0"));
        // Rolling back ends the held transaction, so its registration of "held" is not kept.
        held->rollback();
    }

    // The calls the workstation engine makes, over one session: a student
    // registers, signs in, takes a test and sees the own results; the
    // administrator reads and is refused a change.
    void callsOverOneSession()
    {
        auto s = station();
        WorkstationCalls calls(*s);
        // The second registration with the same login returns false; sign-ins with a
        // different-case password or login give WrongPassword and NotFound, leaving the calls
        // object not signed in.
        QVERIFY(calls.registerUser({"calls", "pw", "Петров", "Пётр", "", "ТК-2"}));
        QVERIFY(!calls.registerUser({"calls", "other", "", "", "", ""}));
        QVERIFY(calls.loginExists("calls"));
        QCOMPARE(calls.signIn("calls", "PW"), WorkstationCalls::SignIn::WrongPassword);
        QCOMPARE(calls.signIn("Calls", "pw"), WorkstationCalls::SignIn::NotFound);
        QVERIFY(!calls.signedIn());
        QCOMPARE(calls.signIn("calls", "pw"), WorkstationCalls::SignIn::Accepted);
        QVERIFY(!calls.administrator());
        calls.startTest();
        int correct = 0;
        for (int n = 1; n <= 20; ++n) {
            const WorkstationCalls::Question q = calls.nextQuestion();
            QCOMPARE(q.number, n);
            // The first seven answers take the correct letter and the rest letter 1; correct
            // counts the server's verdicts, so it is at least seven.
            const int letter = n <= 7 ? rightLetter(calls.token(), n) : 1;
            correct += calls.answer(n, letter) == QStringLiteral("Верно");
        }
        const WorkstationCalls::Completion done = calls.finishTest();
        QCOMPARE(done.correct, correct);
        QCOMPARE(done.score, QString::number(correct * 5));
        const QList<WorkstationCalls::Result> mine = calls.ownResults();
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.front().user, QStringLiteral("calls"));
        QCOMPARE(mine.front().result, done.score);
        QVERIFY(mine.front().date.isValid());
        // The administrator's users list is refused to a signed-in student.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, calls.users());

        // Signing in again on the same object switches it to the administrator, who then sees the
        // student just registered and questions of seven columns.
        QCOMPARE(calls.signIn("Chiefexaminer", "Admin2026"), WorkstationCalls::SignIn::Accepted);
        QVERIFY(calls.administrator());
        QVERIFY(calls.users().contains(QStringList{"calls", "pw", "Петров", "Пётр", "", "ТК-2"}));
        QCOMPARE(calls.questions().front().size(), 7);
        QVERIFY(calls.allResults().size() > 1);
        try {
            calls.refuseChange();
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("с консоли преподавателя")), qPrintable(e.message()));
        }
    }

    // The connection lost at each moment of a registration or a finished
    // test, through a relay that cuts it: whatever the moment, the call
    // either succeeds or fails naming the server, and the program's try
    // again leaves the user or the result stored exactly once, even when
    // the server was unreachable in between.
    void connectionLostDuringAStoreStoresOnce_data()
    {
        // registration picks the store cut; cut is the statement before which the relay drops the
        // connection, or "reply" for after COMMIT's reply; stored says whether the first call is
        // expected to succeed.
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("stored");  // the first call succeeds
        for (const bool registration : {true, false}) {
            const QString what = registration ? "registration: " : "last answer: ";
            const QString statement = registration ? "courseshell_ws.register" : "courseshell_ws.answer";
            QTest::newRow(qPrintable(what + "call lost")) << registration << statement << false;
            QTest::newRow(qPrintable(what + "COMMIT lost")) << registration << "COMMIT" << false;
            QTest::newRow(qPrintable(what + "reply lost, server answers")) << registration << "reply" << true;
            QTest::newRow(qPrintable(what + "reply lost, server gone until the retry"))
                << registration << "reply, gone" << false;
        }
    }
    void connectionLostDuringAStoreStoresOnce()
    {
        QFETCH(bool, registration);
        QFETCH(QString, cut);
        QFETCH(bool, stored);
        // A counter across data rows gives each row its own login, cut1, cut2 and so on.
        static int run = 0;
        const QString login = QStringLiteral("cut%1").arg(++run);
        // Every byte goes through the relay, which listens on its own port and forwards to the
        // server's; the session connects to the relay's port.
        PgFaultProxy relay(station_.port);
        ServerAddress via = station_;
        via.port = relay.port();
        PgSession s(via);
        s.connect({});
        WorkstationCalls calls(s);
        // For the last-answer rows, the user registers, signs in and answers nineteen questions
        // right before the cut; the twentieth question is served but not yet answered.
        if (!registration) {
            QVERIFY(calls.registerUser({login, "pw", "", "", "", ""}));
            QCOMPARE(calls.signIn(login, "pw"), WorkstationCalls::SignIn::Accepted);
            calls.startTest();
            for (int n = 1; n <= 20; ++n) {
                calls.nextQuestion();
                if (n < 20)
                    calls.answer(n, rightLetter(calls.token(), n));
            }
        }
        // The store under test: a registration, or the twentieth correct answer followed by
        // finish_test, expecting 100.
        const auto act = [&] {
            if (registration) {
                QVERIFY(calls.registerUser({login, "pw", "", "", "", ""}));
            } else {
                QCOMPARE(calls.answer(20, rightLetter(calls.token(), 20)), QStringLiteral("Верно"));
                QCOMPARE(calls.finishTest().score, QStringLiteral("100"));
            }
        };
        // "reply" rows cut after COMMIT's reply, "gone" ones keeping the server unreachable until
        // setRefusing(false); other rows cut before the named statement.
        if (cut.startsWith("reply"))
            relay.cutAfterCommitReply(cut.endsWith("gone"));
        else
            relay.cutBefore(cut.toUtf8());
        try {
            act();
            // A cut that still let the call succeed must be a row expected to succeed; a failing
            // call must be a Connection error.
            QVERIFY2(stored, "stored over a cut connection");
        } catch (const DatabaseError& e) {
            QVERIFY2(!stored, qPrintable(e.message()));
            QCOMPARE(e.kind(), DatabaseError::Kind::Connection);
        }
        // The relay must have cut exactly once, and refusing is switched off before any retry.
        QCOMPARE(relay.cuts(), 1);
        relay.setRefusing(false);
        // The retry runs only when the first call failed; either way exactly one user or one
        // result must end up stored.
        if (!stored)
            act();
        auto o = owner();
        QCOMPARE(o->exec(registration ? QStringLiteral("SELECT count(*) FROM \"Users\" WHERE \"Login\" = $1")
                                      : QStringLiteral("SELECT count(*) FROM \"Rezult\" WHERE \"user\" = $1"),
                         {login})
                     .text(0, 0),
                 QStringLiteral("1"));
    }

    // 32 workstations each taking a whole test at once: 32 results, each
    // the server's count of its own verdicts, none lost, none doubled.
    void lab32TakeATestAtOnce()
    {
        constexpr int kStations = 32;
        {
            auto s = station();
            // The thirty-two users are registered over one session before the threads start, so
            // only the tests run at once.
            for (int i = 0; i < kStations; ++i)
                QCOMPARE(registerUser(*s, {QStringLiteral("load%1").arg(i), QStringLiteral("pw%1").arg(i)}),
                         QStringLiteral("registered"));
        }
        std::mutex lock;
        QStringList failures;
        QHash<QString, QString> scores;
        std::vector<std::thread> threads;
        for (int i = 0; i < kStations; ++i)
            threads.emplace_back([&, i] {
                try {
                    // Each thread has its own session, as each workstation does, and reports to
                    // the shared maps only under the mutex.
                    PgSession s(station_);
                    s.connect({});
                    const QString login = QStringLiteral("load%1").arg(i);
                    const SignIn in = signIn(s, login, QStringLiteral("pw%1").arg(i));
                    s.exec(QStringLiteral("SELECT courseshell_ws.start_test($1)"), {in.token});
                    for (int n = 1; n <= 20; ++n) {
                        nextQuestion(s, in.token);
                        // 1 + (i + n) % 5 cycles each station through all five letters, shifted by
                        // its number, so scores differ between stations.
                        answer(s, in.token, n, 1 + (i + n) % 5);
                    }
                    const QString score =
                        s.exec(QStringLiteral("SELECT score FROM courseshell_ws.finish_test($1)"), {in.token}).text(0, 0);
                    std::lock_guard<std::mutex> g(lock);
                    scores.insert(login, score);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> g(lock);
                    failures << QString::fromUtf8(e.what());
                }
            });
        for (std::thread& t : threads)
            t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        auto o = owner();
        // For each load user: the stored result, how many results it has, and the server's own
        // count of served questions whose chosen text equals the correct one.
        const PgResult stored = o->exec(QStringLiteral(
            "SELECT r.\"user\", r.result, count(*) OVER (PARTITION BY r.\"user\"), "
            "(SELECT count(*) FROM courseshell_lab.served v JOIN courseshell_lab.test t ON t.token = v.token "
            " WHERE t.result = r.\"Kod\" AND v.answers[v.chosen] = v.right_one) "
            "FROM \"Rezult\" r WHERE r.\"user\" LIKE 'load%' ORDER BY 1"));
        QCOMPARE(stored.rows(), kStations);
        for (int r = 0; r < stored.rows(); ++r) {
            // Exactly one result per user, equal to five times the served correct answers, and
            // equal to the score its thread got back from finish_test.
            QCOMPARE(stored.text(r, 2), QStringLiteral("1"));
            QCOMPARE(stored.text(r, 1), QString::number(stored.text(r, 3).toInt() * 5));
            QCOMPARE(scores.value(stored.text(r, 0)), stored.text(r, 1));
        }
    }
};

SHELL_TEST_MAIN(WorkstationTest)
#include "tst_workstation.moc"
