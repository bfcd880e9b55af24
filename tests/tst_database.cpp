// The course database engine: the connection string, faults that must be
// reported without touching the file, the snapshot rules of datasets, field
// sizes, Lookup, the record filter and CInt. Built a second time with
// COURSE_DB_ON_SERVER, every case runs with the course on a PostgreSQL
// server; only the checks of the file engine's own file are skipped there.
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include "platform/db/SnapshotRows.h"
#include "tests/support/TimeZoneForTest.h"
#include "tests/support/CourseFolder.h"
#include "platform/db/StoredDateTime.h"
#include "testing/CourseDatabase.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Field list the tests open Users with. The sizes are the text lengths the dataset enforces: a
// value longer than its size is cut when assigned, as the test of a narrower Login (size 30)
// shows. Opening also checks these names and kinds against the stored table.
const QList<FieldDef> kUserFields = {{"Login", FieldKind::Text, 255}, {"Password", FieldKind::Text, 255},
                                     {"Fam", FieldKind::Text, 30},    {"Imya", FieldKind::Text, 20},
                                     {"Otch", FieldKind::Text, 30},   {"Group", FieldKind::Text, 20}};
// The AutoInc kind on "code" is checked against the stored column: a plain TEXT column under that
// name makes opening fail with a schema error. Values for it are also refused on assignment,
// because the engine supplies them.
const QList<FieldDef> kQuestionFields = {{"code", FieldKind::AutoInc}, {"Tekst", FieldKind::Text, 255},
                                         {"ans1", FieldKind::Text, 255}};
// Declaring "datatest" as DateTime makes opening refuse a table whose column is stored as text,
// and makes assignment refuse text that does not parse as a date.
const QList<FieldDef> kResultFields = {{"Kod", FieldKind::AutoInc}, {"user", FieldKind::Text, 50},
                                       {"result", FieldKind::Text, 50}, {"datatest", FieldKind::DateTime}};

// Rebuilds the course connection string with one key's value replaced and every other pair kept in
// the order pairs() yields them. For example, ("Mode", "Read") changes only Mode. If the key is
// absent, the string comes back with no change and nothing is added.
QString connectionWith(const QString& key, const QString& value)
{
    // Parsed from the same constant the default DbConnection uses, so each variant differs from
    // the usual connection in exactly one key.
    const ConnectionString cs(kCourseConnectionString);
    QStringList parts;
    for (const auto& [k, v] : cs.pairs()) {
        // An empty value is written as a pair of double quotes rather than left blank after the
        // '='.
        const QString raw = v.isEmpty() ? QStringLiteral("\"\"") : v;
        parts.append(k + QLatin1Char('=') + (k == key ? value : raw));
    }
    return parts.join(QLatin1Char(';'));
}

// Opens a whole table through the given connection. The fields are moved into the dataset, and
// open() may throw DatabaseError, which several tests catch around this call. The caller owns the
// returned dataset.
std::unique_ptr<Dataset> tableOf(DbConnection& c, const QString& table, QList<FieldDef> fields)
{
    auto ds = std::make_unique<Dataset>(&c, std::move(fields));
    ds->setTableName(table);
    ds->open();
    return ds;
}

// Reads one field from every row the dataset counts, by index through valueAt. The current row is
// not moved, and with a filter on only the visible rows are listed. The field index is looked up
// again for each row.
QStringList column(Dataset& ds, const QString& field)
{
    QStringList out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out.append(ds.valueAt(i, ds.fieldIndex(field)).toString());
    return out;
}

// Appends and posts one user with only Login and Password set; the other fields are left
// unassigned. The password defaults to "p".
void addUser(Dataset& users, const QString& login, const QString& password = QStringLiteral("p"))
{
    users.append();
    users.setValue("Login", login);
    users.setValue("Password", password);
    users.post();
}

} // namespace

// Each test builds its own CourseFolder and writes a fresh sample Base.mdb into it, so no test
// sees another's changes. Raw sqlite3 and execute/scalar calls reach the same file from outside
// the tested connection.
class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    // A default DbConnection must find Base.mdb in the course folder through the course connection
    // string, and reading then works on both Users and Vopros.
    void exactConnectionStringOpensTheSampleFile()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        c.open();
        // The check below shows the file the connection opened is the folder's Base.mdb.
        QVERIFY(c.connected());
        QCOMPARE(c.filePath(), folder.file("Base.mdb"));
        c.open();  // opening an open connection does nothing
        // Looking up Chiefexaminer by its own Login proves that row exists in the sample.
        auto users = tableOf(c, "Users", kUserFields);
        QCOMPARE(users->lookup("Login", "Chiefexaminer", "Login").toString(), QString("Chiefexaminer"));
        auto questions = tableOf(c, "Vopros", kQuestionFields);
        QCOMPARE(questions->recordCount(), 121);
        // One build has only a server session and the other only a SQLite handle, so exactly one
        // of the two accessors is non-null.
        QVERIFY(databaseServer() ? serverSession(c) != nullptr : sqliteHandle(c) != nullptr);
        c.close();
        // Closing the connection also deactivates datasets opened on it.
        QVERIFY(!c.connected());
        QVERIFY(!users->active());
    }

    // The file the build lays out beside the program.
    void builtSampleDatabaseOpensWithTheCourseConnection()
    {
        // Skipped on the server build, because there the tables live on the server and not in the
        // laid-out file.
        if (databaseServer())
            QSKIP("the file the build lays out holds the tables");
        CourseFolder folder;
        // BUILT_DATABASE is the path to the file the build produced. It is copied so the test
        // never writes to it.
        QVERIFY(QFile::copy(BUILT_DATABASE, folder.file("Base.mdb")));
        DbConnection c;
        auto users = tableOf(c, "Users", kUserFields);
        QCOMPARE(users->lookup("Login", "Chiefexaminer", "Password").toString(), QString("Admin2026"));
        QCOMPARE(tableOf(c, "Vopros", kQuestionFields)->recordCount(), 121);
        // The built file is expected to use the rollback journal rather than WAL.
        QCOMPARE(scalar(folder.file("Base.mdb"), "PRAGMA journal_mode").toString(), QString("delete"));
        QVERIFY(!fileBytes(folder.file("Base.mdb")).contains("K#m4t"));  // the password is not kept in clear
    }

    // Each row names a fault, how the file is prepared for it, the DatabaseError kind expected,
    // and words the message must contain.
    void openFaultsAreNamedAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: the sample database
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<FieldDef>>("fields");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("mentions");
        // Used unchanged wherever a row's fault lies in the file rather than in the connection
        // string.
        const QString std = kCourseConnectionString;
        const int schema = int(DatabaseError::Kind::Schema);
        // Data Source points at a file that is not in the folder, so the message must name that
        // file.
        QTest::newRow("missing file") << QByteArray() << QString() << connectionWith("Data Source", "Nowhere.mdb")
                                      << "Users" << kUserFields << int(DatabaseError::Kind::FileMissing)
                                      << QStringList{"Nowhere.mdb", "Не найден"};
        QTest::newRow("not a database") << QByteArray("Это обычный текст, а не база данных\n") << QString() << std
                                        << "Users" << kUserFields << int(DatabaseError::Kind::NotADatabase)
                                        << QStringList{"Base.mdb", "не является базой данных"};
        // A 2048-byte file that is zero except for the 19-byte header written at its start. The
        // expected message names the conversion command for Base.mdb.
        QByteArray jet(2048, '\0');
        jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
        QTest::newRow("jet file") << jet << QString() << std << "Users" << kUserFields
                                  << int(DatabaseError::Kind::JetFormat)
                                  << QStringList{"Base.mdb", "courseshell-convert Base.mdb"};
        // The file is the sample, and only the password in the connection string differs.
        QTest::newRow("wrong password") << QByteArray() << QString() << connectionWith("Jet OLEDB:Database Password", "k#m4t")
                                        << "Users" << kUserFields << int(DatabaseError::Kind::WrongPassword)
                                        << QStringList{"Base.mdb", "пароль"};
        // Without the CourseShellMeta table, opening is refused with the same kind as a wrong
        // password.
        QTest::newRow("no password stored") << QByteArray() << QString("DROP TABLE CourseShellMeta;") << std << "Users"
                                            << kUserFields << int(DatabaseError::Kind::WrongPassword)
                                            << QStringList{"Base.mdb", "пароль"};
        // "%where%" is replaced in the test body by databaseMention of the file, so the expected
        // wording follows whatever each engine calls the database.
        QTest::newRow("missing table") << QByteArray() << QString("DROP TABLE Users;") << std << "Users"
                                       << kUserFields << schema << QStringList{"%where%", "«Users»"};
        QTest::newRow("missing field") << QByteArray() << QString("ALTER TABLE Users DROP COLUMN Otch;") << std
                                       << "Users" << kUserFields << schema << QStringList{"«Users»", "«Otch»"};
        // Vopros is recreated with "code" as TEXT, so the AutoInc field in kQuestionFields no
        // longer matches.
        QTest::newRow("field of another kind")
            << QByteArray()
            << QString("DROP TABLE Vopros; CREATE TABLE Vopros (code TEXT, Tekst VARCHAR(255), ans1 VARCHAR(255));")
            << std << "Vopros" << kQuestionFields << schema << QStringList{"«Vopros»", "«code»", "счётчик"};
        // Rezult is recreated with "datatest" as VARCHAR(30), so the DateTime field in
        // kResultFields no longer matches.
        QTest::newRow("date stored as text column")
            << QByteArray()
            << QString("DROP TABLE Rezult; CREATE TABLE Rezult (Kod INTEGER PRIMARY KEY, user VARCHAR(50), "
                       "result VARCHAR(50), datatest VARCHAR(30));")
            << std << "Rezult" << kResultFields << schema << QStringList{"«Rezult»", "«datatest»"};
    }
    // The file's bytes are compared before and after, so neither opening nor the schema check may
    // write to a faulty database. Reaching QFAIL means nothing threw.
    void openFaultsAreNamedAndChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, extraSql);
        QFETCH(QString, connection);
        QFETCH(QString, table);
        QFETCH(QList<FieldDef>, fields);
        QFETCH(int, kind);
        QFETCH(QStringList, mentions);
        CourseFolder folder;
        // Empty content means the sample database plus the row's extra SQL; otherwise the raw
        // bytes are written as the file.
        if (content.isEmpty())
            writeSampleDatabase(folder.file("Base.mdb"), extraSql);
        else
            folder.write("Base.mdb", content);
        const QByteArray before = fileBytes(folder.file("Base.mdb"));
        DbConnection c(nullptr, connection);
        try {
            c.open();
            tableOf(c, table, fields);
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(int(e.kind()), kind);
            // m is taken by value because replace() changes the string in place.
            for (QString m : mentions)
                QVERIFY2(e.message().contains(m.replace("%where%", databaseMention(folder.file("Base.mdb")))),
                         qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(folder.file("Base.mdb")), before);
    }

    // The missing table is named even though the dataset declares only the "user" field of the
    // query.
    void queryOverAMissingTableIsNamed()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"), "DROP TABLE Rezult;");
        DbConnection c;
        Dataset q(&c, {{"user", FieldKind::Text, 50}});
        q.sql() << "select result,datatest,user from Rezult";
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Schema);
            QVERIFY2(e.message().contains("Rezult"), qPrintable(e.message()));
        }
    }

    // A write the engine refuses leaves the file as it was and the dataset
    // in its editing state with the typed values, so nothing typed is lost.
    void refusedWriteKeepsFileAndBuffer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only") << "readonly" << int(DatabaseError::Kind::ReadOnly);
        QTest::newRow("locked past the busy timeout") << "locked" << int(DatabaseError::Kind::Locked);
        QTest::newRow("row deleted by another connection") << "deleted" << int(DatabaseError::Kind::RowMissing);
        QTest::newRow("same field changed by another connection") << "changed" << int(DatabaseError::Kind::RowMissing);
    }
    // Each fault is arranged after the dataset has read its rows, so the dataset still holds the
    // student row as it was when read.
    void refusedWriteKeepsFileAndBuffer()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        // Read mode is set through the connection string; every other fault uses the usual string.
        DbConnection c(nullptr, fault == "readonly" ? connectionWith("Mode", "Read") : kCourseConnectionString);
        // A short busy timeout lets the locked case fail quickly.
        c.setBusyTimeout(200);
        auto users = tableOf(c, "Users", kUserFields);
        std::unique_ptr<WriteLockHolder> other;
        // Holds a write lock on the file from outside the tested connection until release() is
        // called.
        if (fault == "locked")
            other = std::make_unique<WriteLockHolder>(path);
        if (fault == "deleted")
            QVERIFY(execute(path, "DELETE FROM Users WHERE Login = 'student'"));
        // Changing the same field Fam elsewhere is reported as RowMissing, while a change to a
        // different field is not: compare editsOfDifferentFieldsByTwoConnectionsBothStay.
        if (fault == "changed")
            QVERIFY(execute(path, "UPDATE Users SET Fam = 'Смирнов' WHERE Login = 'student'"));
        // Taken after the outside change, so the comparison covers only what the refused post did.
        const QByteArray before = fileBytes(path);
        // The student row is the last of the two sample users.
        users->last();
        users->edit();
        users->setValue("Fam", "Петров");
        try {
            users->post();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(databaseMention(path)), qPrintable(e.message()));
        }
        QCOMPARE(users->state(), Dataset::State::Edit);
        QCOMPARE(users->value("Fam").toString(), QString("Петров"));
        // The lock must be released before the second post, or that post would be refused again.
        if (other)
            other->release();
        QCOMPARE(fileBytes(path), before);
        if (fault == "locked") {
            // Once the other writer is gone the same edit is stored.
            users->post();
            QCOMPARE(scalar(path, "SELECT Fam FROM Users WHERE Login = 'student'").toString(), QString("Петров"));
        }
    }

    // A journal, WAL or shared-memory name put beside the database by
    // another user, which the engine will not use: the message names the
    // file and the command that repairs the folder, whichever step fails,
    // and nothing is written where the name points.
    void plantedSideFileIsNamed_data()
    {
        QTest::addColumn<QString>("side");     // the suffix planted
        QTest::addColumn<QString>("planted");  // link, dangling, folder
        QTest::addColumn<bool>("wal");         // the database in WAL mode first
        QTest::newRow("link as the journal") << "-journal" << "link" << false;
        QTest::newRow("dangling link as the journal") << "-journal" << "dangling" << false;
        QTest::newRow("folder as the journal") << "-journal" << "folder" << false;
        QTest::newRow("link as the WAL") << "-wal" << "link" << false;
        QTest::newRow("link as the shared memory of a WAL database") << "-shm" << "link" << true;
    }
    // Each row plants an entry at one of the database's side names before a write. The message
    // must name that entry and the repair command, and a linked file outside the folder must be
    // untouched.
    void plantedSideFileIsNamed()
    {
#ifdef COURSE_DB_ON_SERVER
        QSKIP("the journal is the file engine's");
#endif
        QFETCH(QString, side);
        QFETCH(QString, planted);
        QFETCH(bool, wal);
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        // The WAL conversion is done through a separate raw handle, so the "-shm" row meets a
        // database already in WAL mode.
        if (wal) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("notes.txt");
        // "link" points at a real file outside the folder, "dangling" at a name that does not
        // exist, and "folder" puts a directory at the side name.
        if (planted == "link" || planted == "dangling") {
            if (planted == "link") {
                QFile f(victim);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("the victim's notes");
            }
            QVERIFY(QFile::link(victim, path + side));
        } else {
            QVERIFY(QDir().mkdir(path + side));
        }
        // The connection lives inside the try block, so it is destroyed before the victim file is
        // checked.
        try {
            DbConnection c;
            auto users = tableOf(c, "Users", kUserFields);
            users->insert();
            users->setValue("Login", "newcomer");
            users->post();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            // The side path is quoted with «», and the repair command is given the course folder's
            // path.
            QVERIFY2(e.message().contains("«" + path + side + "»"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("courseshell-setup " + folder.path()), qPrintable(e.message()));
            QCOMPARE(e.kind(), DatabaseError::Kind::ReadOnly);
        }
        // For the dangling link, the check shows the write did not create the file the link points
        // to.
        if (planted == "link")
            QCOMPARE(fileBytes(victim), QByteArray("the victim's notes"));
        else
            QVERIFY(!QFile::exists(victim));
    }

    // An outside change to Imya must survive a post that edits only Fam. That post does not write
    // back the snapshot's old Imya.
    void editsOfDifferentFieldsByTwoConnectionsBothStay()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        DbConnection c;
        auto users = tableOf(c, "Users", kUserFields);
        QVERIFY(execute(path, "UPDATE Users SET Imya = 'Пётр' WHERE Login = 'student'"));
        users->last();
        users->edit();
        users->setValue("Fam", "Петров");
        users->post();
        QCOMPARE(scalar(path, "SELECT Fam || ' ' || Imya FROM Users WHERE Login = 'student'").toString(),
                 QString("Петров Пётр"));
    }

    // With Mode=Read the post throws. The dataset stays in Insert state, and the sample's two
    // users are all the file holds.
    void readOnlyInsertIsRefusedBeforeTyping()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c(nullptr, connectionWith("Mode", "Read"));
        auto users = tableOf(c, "Users", kUserFields);
        users->append();
        users->setValue("Login", "new");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, users->post());
        QCOMPARE(users->state(), Dataset::State::Insert);
        QCOMPARE(scalar(folder.file("Base.mdb"), "SELECT count(*) FROM Users").toInt(), 2);
    }

    // Two connections on one file, as two screens of the program have.
    void snapshotRules_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("mine");    // logins my dataset shows afterwards
        QTest::addColumn<QStringList>("theirs");  // logins the other dataset shows afterwards
        const QStringList both{"Chiefexaminer", "student"};
        QTest::newRow("own insert seen, other's not") << "insert" << QStringList{"Chiefexaminer", "student", "new"} << both;
        QTest::newRow("other's insert seen after reopen") << "insert+reopen" << QStringList{"Chiefexaminer", "student", "new"}
                                                          << QStringList{"Chiefexaminer", "student", "new"};
        QTest::newRow("refresh re-reads held rows only") << "insert+edit+refresh"
                                                         << QStringList{"Chiefexaminer", "student2", "new"}
                                                         << QStringList{"Chiefexaminer", "student2"};
        QTest::newRow("deleted row gone from its own dataset only") << "delete" << QStringList{"Chiefexaminer"} << both;
        QTest::newRow("row deleted elsewhere leaves on refresh") << "delete+refresh" << QStringList{"Chiefexaminer"}
                                                                 << QStringList{"Chiefexaminer"};
    }
    // Connections a and b each open Users. Only "my" dataset changes rows; "other" shows what its
    // snapshot, a reopen, or a refresh lets it see.
    void snapshotRules()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, mine);
        QFETCH(QStringList, theirs);
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection a, b;
        auto my = tableOf(a, "Users", kUserFields);
        auto other = tableOf(b, "Users", kUserFields);
        if (step.startsWith("insert"))
            addUser(*my, "new");
        if (step.contains("edit")) {
            // recNo counts from zero. After the insert, the rows are Chiefexaminer, student and
            // new, so index 1 is student, which becomes student2.
            my->setRecNo(1);
            my->edit();
            my->setValue("Login", "student2");
            my->post();
        }
        // The last row is student, so only Chiefexaminer remains in my dataset.
        if (step.startsWith("delete")) {
            my->last();
            my->remove();
        }
        if (step.endsWith("reopen")) {
            other->close();
            other->open();
        }
        // Refresh re-reads the rows already held: in the data rows it picks up student2 and drops
        // a deleted row, but does not add the other connection's new row.
        if (step.endsWith("refresh"))
            other->refresh();
        QCOMPARE(column(*my, "Login"), mine);
        QCOMPARE(column(*other, "Login"), theirs);
    }

    // What a snapshot holds is what the engine stored, read the short way
    // (bytes straight into the rows) or the general one: texts of any
    // script and length, the stored date and time in each of its forms, a
    // local time the clocks skip, and a text that is no date.
    void snapshotHoldsValuesAsStored_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("when");
        // A server keeps a date and time as a timestamp: it takes only the
        // stored form, and gives it back in that form.
        QTest::addColumn<bool>("serverStoresIt");
        QTest::newRow("usual form") << "Иванов" << "2026-01-02 10:11:12" << true;
        QTest::newRow("with a T") << "a" << "2026-01-02T10:11:12" << false;
        QTest::newRow("date alone") << "b" << "2026-01-02" << false;
        QTest::newRow("without seconds") << "c" << "2026-01-02 10:11" << false;
        QTest::newRow("with a fraction") << "d" << "2026-01-02 10:11:12.5" << false;
        QTest::newRow("hour the clocks skip") << "e" << "2024-03-31 02:30:00" << true;
        QTest::newRow("no such month") << "f" << "2026-13-01 10:00:00" << false;
        QTest::newRow("no date") << "g" << "вчера" << false;
        QTest::newRow("letters outside the basic plane") << "студент 🎓 𝔸" << "2026-01-02 00:00:00" << true;
        QTest::newRow("text of 70,000 characters") << QString(70000, QChar(u'я')) << "2026-01-02 23:59:59" << true;
        QTest::newRow("empty text") << "" << "2026-01-02 12:00:00" << true;
    }
    // Rezult is reduced to one row holding the given user and date text. Reading it back must give
    // exactly what parseStoredDateTime makes of that text, or the text itself when it does not
    // parse.
    void snapshotHoldsValuesAsStored()
    {
        QFETCH(QString, user);
        QFETCH(QString, when);
        QFETCH(bool, serverStoresIt);
        // On the server only the rows marked serverStoresIt run.
        if (databaseServer() && !serverStoresIt)
            QSKIP("a server keeps dates as timestamps, not as this text");
        // A zone whose clocks go forward on 2024-03-31 at 02:00.
        const TimeZoneForTest berlin("Europe/Berlin");
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        // The user text goes straight into the SQL literal; none of the data rows contains an
        // apostrophe.
        writeSampleDatabase(path, QString("DELETE FROM Rezult; INSERT INTO Rezult (user, result, datatest) "
                                          "VALUES ('%1', '50', '%2');")
                                      .arg(user, when));
        DbConnection c;
        Dataset results(&c, resultTableFields());
        results.setTableName("Rezult");
        results.open();
        QCOMPARE(results.recordCount(), 1);
        QCOMPARE(results.value("user").toString(), user);
        const QDateTime parsed = parseStoredDateTime(when);
        // Texts that do not parse, such as the impossible month or the plain word, are expected
        // back as the same QString.
        const QVariant expected = parsed.isValid() ? QVariant(parsed) : QVariant(when);
        const QVariant read = results.value("datatest");
        // The type is compared on its own, so the test requires the same type and not just equal
        // values.
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read, expected);
        if (parsed.isValid()) {
            // QDateTime equality compares instants only, so the time spec and the offset are
            // checked as well. This is what tells a local reading apart from a UTC one, as in the
            // skipped hour.
            QCOMPARE(read.toDateTime().timeSpec(), parsed.timeSpec());
            QCOMPARE(read.toDateTime().offsetFromUtc(), parsed.offsetFromUtc());
        }
    }

    // The dataset enforces field sizes only on assignment. What is stored whole is read whole,
    // even by a dataset that declares a smaller size.
    void textIsCutWhenAssignedAndReadWhole()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        DbConnection c;
        auto wide = tableOf(c, "Users", kUserFields);
        QList<FieldDef> narrowFields = kUserFields;
        // A second view of the same table in which Login is declared 30 long instead of 255.
        narrowFields[0].size = 30;
        // The literal is 39 characters, so leftJustified adds one 'x' to reach 40.
        const QString login40 = QString("пользователь_с_очень_длинным_логином_40").leftJustified(40, 'x');
        addUser(*wide, login40);
        // The sample has two users, so the appended one is rowid 3, stored with all 40 characters.
        QCOMPARE(scalar(path, "SELECT Login FROM Users WHERE rowid = 3").toString(), login40);
        auto narrow = tableOf(c, "Users", narrowFields);
        QCOMPARE(narrow->lookup("Login", login40, "Login").toString(), login40);  // read whole
        narrow->last();
        narrow->edit();
        narrow->setValue("Login", login40 + "!");
        // 41 characters are assigned; the buffer keeps the first 30, and the post stores exactly
        // those.
        QCOMPARE(narrow->value("Login").toString(), login40.left(30));  // cut on assignment
        narrow->post();
        QCOMPARE(scalar(path, "SELECT Login FROM Users WHERE rowid = 3").toString(), login40.left(30));

        auto questions = tableOf(c, "Vopros", kQuestionFields);
        questions->append();
        // 300 characters go into a field of size 255, so length() in the file reports 255.
        questions->setValue("Tekst", QString(300, QChar(0x0439)));
        questions->post();
        // The sample holds 121 questions, so the engine's counter gives 122. The dataset reads it
        // back after the post.
        QCOMPARE(questions->value("code").toInt(), 122);  // the engine's counter, read back
        QCOMPARE(scalar(path, "SELECT length(Tekst) FROM Vopros WHERE code = 122").toInt(), 255);
        // The comma expression runs edit() and then the assignment inside one throw check: an
        // AutoInc field takes no value.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, (questions->edit(), questions->setValue("code", 5)));
    }

    // Lookup matches the whole key exactly and with letter case. Quotes and LIKE wildcards are
    // taken literally, and among duplicates the first stored row wins.
    void lookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("password");
        QTest::newRow("exact hit") << "student" << QVariant("student");
        QTest::newRow("none") << "nobody" << QVariant();
        QTest::newRow("letter case counts") << "STUDENT" << QVariant();
        QTest::newRow("several equal keys: first stored") << "twin" << QVariant("first");
        QTest::newRow("apostrophe") << "o'brien" << QVariant("irish");
        QTest::newRow("sql metacharacters") << "x' OR '1'='1" << QVariant("inject");
        QTest::newRow("like wildcards are plain") << "%_" << QVariant("wild");
        QTest::newRow("no trimming") << "student " << QVariant();
    }
    // Five users are added, including two twins in order, and a filter then leaves only "%_".
    // Lookup must still search every row and leave the current row where it was.
    void lookup()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, password);
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        auto users = tableOf(c, "Users", kUserFields);
        for (const auto& [login, pw] : {std::pair{"twin", "first"}, {"o'brien", "irish"}, {"twin", "second"},
                                        {"x' OR '1'='1", "inject"}, {"%_", "wild"}})
            addUser(*users, login, pw);
        users->setOnFilterRecord([](const Dataset&, const QVariantMap& row) { return row["Login"] == "%_"; });
        users->setFiltered(true);
        QCOMPARE(users->recordCount(), 1);
        QCOMPARE(users->lookup("Login", key, "Password"), password);  // the filter does not apply
        QCOMPARE(users->recNo(), 0);                                     // and the current row stays
        QCOMPARE(users->value("Login").toString(), QString("%_"));
    }

    // The filter reads "wanted" by reference, so changing that variable alters the visible rows
    // only when refilter() runs again.
    void filterFollowsOutsideStateOnlyWhenReevaluated()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        auto users = tableOf(c, "Users", kUserFields);
        QString wanted = "student";
        users->setOnFilterRecord([&](const Dataset&, const QVariantMap& row) { return row["Login"] == wanted; });
        // The current row is Chiefexaminer, which the filter hides. After filtering, recNo 0 is
        // the first visible row.
        users->first();
        users->setFiltered(true);
        QCOMPARE(column(*users, "Login"), QStringList{"student"});
        QCOMPARE(users->recNo(), 0);
        wanted = "Chiefexaminer";
        QCOMPARE(column(*users, "Login"), QStringList{"student"});
        users->refilter();
        QCOMPARE(column(*users, "Login"), QStringList{"Chiefexaminer"});
        wanted.clear();
        users->refilter();
        // With no visible row, recNo is -1 and both eof and bof hold.
        QCOMPARE(users->recordCount(), 0);
        QCOMPARE(users->recNo(), -1);
        QVERIFY(users->eof() && users->bof());
        users->setFiltered(false);
        QCOMPARE(users->recordCount(), 2);
    }

    // CInt rounds halves to even, accepts a decimal comma, and keeps the result within
    // -32768..32767. For example, "-32768.6" rounds to -32769 and overflows, and "7,5" becomes 8.
    void cint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");  // invalid: an error containing `error`
        QTest::addColumn<QString>("error");
        QTest::newRow("integer") << "65" << QVariant(65) << "";
        QTest::newRow("spaces") << " 40 " << QVariant(40) << "";
        QTest::newRow("negative") << "-7" << QVariant(-7) << "";
        QTest::newRow("2.5 to even") << "2.5" << QVariant(2) << "";
        QTest::newRow("3.5 to even") << "3.5" << QVariant(4) << "";
        QTest::newRow("-2.5 to even") << "-2.5" << QVariant(-2) << "";
        QTest::newRow("2.51 up") << "2.51" << QVariant(3) << "";
        QTest::newRow("decimal comma") << "7,5" << QVariant(8) << "";
        QTest::newRow("upper bound") << "32767" << QVariant(32767) << "";
        QTest::newRow("lower bound") << "-32768" << QVariant(-32768) << "";
        QTest::newRow("above range") << "32768" << QVariant() << "переполнение";
        QTest::newRow("below range") << "-32768.6" << QVariant() << "переполнение";
        QTest::newRow("not a number") << "abc" << QVariant() << "несоответствие типов";
        QTest::newRow("empty") << "" << QVariant() << "несоответствие типов";
        QTest::newRow("number then text") << "5 баллов" << QVariant() << "несоответствие типов";
    }
    // CInt is called as the engine's own SQL function: on the server through a query with a text
    // parameter, in the file engine through a prepared statement with the text bound. Success and
    // the error text are taken from whichever engine ran.
    void cint()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        c.open();
        bool ok = false;
        int result = 0;
        QString engineText;
        if (serverSession(c)) {
            try {
                result = serverSession(c)->exec("SELECT CInt($1::text)", {text}).text(0, 0).toInt();
                ok = true;
            } catch (const DatabaseError& e) {
                engineText = e.message();
            }
        } else {
            SqliteStatement q(sqliteHandle(c), "SELECT CInt(?)");
            QVERIFY(q.ok());
            q.bind(1, text);
            // Success is a returned row; the error message is read either way but checked only on
            // failure.
            ok = q.step() == SQLITE_ROW;
            engineText = QString::fromUtf8(sqlite3_errmsg(sqliteHandle(c)));
            result = int(q.int64(0));
        }
        if (value.isValid()) {
            QVERIFY2(ok, qPrintable(engineText));
            QCOMPARE(result, value.toInt());
        } else {
            QVERIFY(!ok);
            QVERIFY2(engineText.contains(error), qPrintable(engineText));
        }
    }

    // As text, a descending order would give 65, 5, 40, 100. Ordering by CInt gives 100, 65, 40,
    // 5, and an edit made through the query still reaches Rezult.
    void resultsOrderNumericallyThroughTheEditableQuery()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path, "DELETE FROM Rezult; INSERT INTO Rezult (user, result, datatest) VALUES "
                                  "('a', '5', '2026-01-01 10:00:00'), ('b', '100', '2026-01-02 10:00:00'), "
                                  "('c', '65', '2026-01-03 10:00:00'), ('d', '40', '2026-01-04 10:00:00');");
        DbConnection c;
        Dataset q(&c, {{"user", FieldKind::Text, 50}, {"datatest", FieldKind::DateTime}, {"result", FieldKind::Text, 50}});
        q.sql() << "select result,datatest,user from Rezult";
        q.open();
        // The ORDER BY goes in as the second line of the query text, and any change to the text
        // closes the dataset.
        q.sql().insert(1, "ORDER BY CInt([result]) desc");
        QVERIFY(!q.active());  // changing the text closes the query
        q.open();
        QCOMPARE(column(q, "result"), (QStringList{"100", "65", "40", "5"}));
        // After opening, the current row is the first in order, b's row with 100, and its date is
        // read as a QDateTime.
        QCOMPARE(q.value("datatest").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
        // Edits through the query are stored in Rezult.
        q.edit();
        q.setValue("result", "abc");
        q.post();
        QCOMPARE(scalar(path, "SELECT result FROM Rezult WHERE user = 'b'").toString(), QString("abc"));
        q.close();
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("«abc»"), qPrintable(e.message()));
        }
        QVERIFY(!q.active());
    }

    // Opening the results query without reading it still runs it as far as
    // its first row: a result its order cannot take fails the opening, as
    // a read would. The file engine skips that run while the file is as it
    // was when the same query last ran without fault; whoever stores the
    // result, the next opening sees it.
    void openingWithoutReadingFailsOnAResultStoredSince_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a number, through another connection") << "connection" << "77" << false;
        QTest::newRow("no number, through another connection") << "connection" << "много" << true;
        QTest::newRow("no number, by another program") << "program" << "много" << true;
        QTest::newRow("no number, by another program that sets the file's time back") << "time kept" << "много" << true;
        QTest::newRow("no number, by another program still connected, the file in WAL mode") << "wal" << "много" << true;
        QTest::newRow("no number, in another course's file") << "other course" << "много" << true;
    }
    // A first opening runs the ordered query without fault. Then one writer stores a row, and a
    // second opening, without reading, must fail on that row exactly when its result is no number.
    void openingWithoutReadingFailsOnAResultStoredSince()
    {
        QFETCH(QString, writer);
        QFETCH(QString, stored);
        QFETCH(bool, fails);
#ifdef COURSE_DB_ON_SERVER
        if (writer == "wal" || writer == "time kept")
            QSKIP("the log and the file's time are the file engine's");
#endif
        const QString rows = "DELETE FROM Rezult; "
                             "INSERT INTO Rezult (user, result, datatest) VALUES ('a', '5', '2026-01-01 10:00:00');";
        // A raw handle kept open only in the WAL case. The guard closes it on every exit,
        // including the early return; sqlite3_close on a null pointer does nothing.
        sqlite3* held = nullptr;
        const auto closeHeld = qScopeGuard([&held] { sqlite3_close(held); });
        // Held by pointer so the "other course" case can destroy this folder before making the
        // next one.
        auto folder = std::make_unique<CourseFolder>();
        QString path = folder->file("Base.mdb");
        writeSampleDatabase(path, rows);
        if (writer == "wal")
            QVERIFY(execute(path, "PRAGMA journal_mode=WAL;"));
        const QList<FieldDef> fields = {{"user", FieldKind::Text, 50}, {"datatest", FieldKind::DateTime},
                                        {"result", FieldKind::Text, 50}};
        const QStringList text{"select result,datatest,user from Rezult", "ORDER BY CInt([result]) desc"};
        {
            DbConnection c;
            Dataset q(&c, fields);
            q.sql() = text;
            q.openDeferred();  // runs without fault
            QVERIFY(q.active() && !q.rowsRead());
        }
        const QString insert = "INSERT INTO Rezult (user, result, datatest) VALUES ('b', '" + stored
                             + "', '2026-01-02 10:00:00');";
        if (writer == "connection") {
            DbConnection other;
            auto results = tableOf(other, "Rezult", kResultFields);
            results->append();
            results->setValue("user", "b");
            results->setValue("result", stored);
            results->post();
        } else if (writer == "other course") {
            folder.reset();  // the current directory goes back before the next is made
            folder = std::make_unique<CourseFolder>();
            path = folder->file("Base.mdb");
            writeSampleDatabase(path, rows + insert);
        } else if (writer == "time kept") {
            // Only the engine's change counter tells this file from the one
            // that ran: same file, size and time.
            const QByteArray name = QFile::encodeName(path);
            // The file's times are put back after the update, and the inode and size are checked
            // unchanged, so only the engine's own change counter differs.
            struct stat before, after;
            QCOMPARE(::stat(name.constData(), &before), 0);
            QVERIFY(execute(path, "UPDATE Rezult SET result = '" + stored + "';"));
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
            QCOMPARE(::stat(name.constData(), &after), 0);
            QVERIFY(after.st_ino == before.st_ino && after.st_size == before.st_size);
        } else if (writer == "wal") {
            // Its rows stay in the log while it is connected: the file itself
            // does not change at all.
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &held), SQLITE_OK);
            // The inserted row stays in the WAL log while the handle is held, which lasts until
            // the scope guard closes it.
            QCOMPARE(sqlite3_exec(held, insert.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            QVERIFY(execute(path, insert));
        }
        DbConnection c;
        Dataset q(&c, fields);
        q.sql() = text;
        try {
            // A throw must be an expected failure, quoting the stored text and leaving the query
            // inactive.
            q.openDeferred();
            QVERIFY(!fails);
        } catch (const DatabaseError& e) {
            QVERIFY2(fails, qPrintable(e.message()));
            QVERIFY2(e.message().contains("«много»"), qPrintable(e.message()));
            QVERIFY(!q.active());
            return;
        }
        // openDeferred has run the query but read no rows. The first column() call reads them, 77
        // ahead of 5.
        QVERIFY(!q.rowsRead());
        QCOMPARE(column(q, "result"), (QStringList{"77", "5"}));  // read at the first look
        QVERIFY(q.rowsRead());
    }

    // Text that is no date is refused on assignment, and the dataset keeps its Insert state. A
    // QDateTime is stored in the "yyyy-MM-dd hh:mm:ss" text form.
    void dateFieldRefusesTextThatIsNoDate()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        auto results = tableOf(c, "Rezult", kResultFields);
        results->append();
        results->setValue("user", "a");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, results->setValue("datatest", "вчера"));
        QCOMPARE(results->state(), Dataset::State::Insert);
        results->setValue("datatest", QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5)));
        results->post();
        QCOMPARE(scalar(folder.file("Base.mdb"), "SELECT datatest FROM Rezult WHERE user = 'a'").toString(),
                 QString("2026-03-01 09:30:05"));
    }

    // With keepConnection off, the connection stays up while any dataset on it is open, drops with
    // the last one, and reconnects when a dataset opens again.
    void connectionWithoutKeepClosesWithItsLastDataset()
    {
        CourseFolder folder;
        writeSampleDatabase(folder.file("Base.mdb"));
        DbConnection c;
        c.setKeepConnection(false);
        auto users = tableOf(c, "Users", kUserFields);
        auto questions = tableOf(c, "Vopros", kQuestionFields);
        users->close();
        QVERIFY(c.connected());
        questions->close();
        QVERIFY(!c.connected());
        questions->open();  // opening a dataset connects again
        QVERIFY(c.connected());
    }

    // The packed rows give back each value as it was stored, type included,
    // through inserts, edits and deletions around it.
    void packedRowsKeepEveryValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("Cyrillic text") << QVariant(QString("Тестирование"));
        QTest::newRow("text of 70,000 characters") << QVariant(QString(70000, QChar(u'я')));
        QTest::newRow("negative int") << QVariant(-2147483647 - 1);
        QTest::newRow("64-bit number") << QVariant(qlonglong(1) << 40);
        QTest::newRow("fraction") << QVariant(-2.5);
        QTest::newRow("local date and time")
            << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 250), Qt::LocalTime));
        QTest::newRow("UTC date and time") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59), Qt::UTC));
        QTest::newRow("date and time with an offset")
            << QVariant(QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 3600));
        QTest::newRow("date only") << QVariant(QDate(2025, 1, 2));
    }
    // Three-column rows are shuffled by insert and erase, and row 3 is rewritten 3000 times. Every
    // other row must keep its values, its text form and its rowid.
    void packedRowsKeepEveryValue()
    {
        QFETCH(QVariant, value);
        // QDateTime equality ignores the time spec, so it is compared separately; the type and
        // null-ness are compared too.
        const auto same = [](const QVariant& a, const QVariant& b) {
            return a.isNull() == b.isNull() && a.typeId() == b.typeId() && a == b
                && (a.typeId() != QMetaType::QDateTime || a.toDateTime().timeSpec() == b.toDateTime().timeSpec());
        };
        SnapshotRows rows(3);
        // Rows 0..4 get rowids 0..4, with "row i" in column 0 and i in column 2.
        for (int i = 0; i < 5; ++i)
            rows.append(i, {QString("row %1").arg(i), value, i});
        // The positions then hold rowids 0, 1, 99, 2, 3, 4. Erasing position 0 leaves 1, 99, 2, 3,
        // 4, so position 1 is the inserted row.
        rows.insert(2, 99, {value, QVariant(), QString("inserted")});
        rows.erase(0);
        QCOMPARE(rows.size(), 5);
        QVERIFY(same(rows.value(1, 0), value));
        QCOMPARE(rows.rowid(1), qint64(99));
        // Many edits of one row: the room of replaced values is taken back
        // while every other row stays as it was.
        for (int i = 0; i < 3000; ++i)
            rows.setValues(3, {QString("edit %1").arg(i), value, QString(40, QChar(u'ж'))});
        // Positions 0, 2 and 4 hold rowids 1, 2 and 4. Each must still carry "row N" and N
        // matching its rowid, and the fetched value in column 1.
        for (int r : {0, 2, 4}) {
            QVERIFY(same(rows.value(r, 1), value));
            QCOMPARE(rows.value(r, 0).toString(), QString("row %1").arg(rows.rowid(r)));
            QCOMPARE(rows.text(r, 0), QString("row %1").arg(rows.rowid(r)));
            QCOMPARE(rows.value(r, 2).toLongLong(), rows.rowid(r));
        }
        QCOMPARE(rows.value(3, 0).toString(), QString("edit 2999"));
        QVERIFY(same(rows.value(3, 1), value));
        // Only a non-null QString is held as text.
        QCOMPARE(rows.isText(3, 1), value.typeId() == QMetaType::QString && !value.isNull());
        QCOMPARE(rows.values(1), (QVariantList{value, QVariant(), QString("inserted")}));
    }

    // Moving to another row posts a pending edit, while cancel() restores the value from the
    // snapshot. An untouched insert is counted until the cursor leaves it, then disappears without
    // reaching the file.
    void navigationPostsPendingEditsAndCancelDropsThem()
    {
        CourseFolder folder;
        const QString path = folder.file("Base.mdb");
        writeSampleDatabase(path);
        DbConnection c;
        auto users = tableOf(c, "Users", kUserFields);
        users->edit();
        users->setValue("Imya", "Пётр");
        // next() moves to the student row and stores Chiefexaminer's new Imya first.
        users->next();
        QCOMPARE(users->state(), Dataset::State::Browse);
        QCOMPARE(scalar(path, "SELECT Imya FROM Users WHERE Login = 'Chiefexaminer'").toString(), QString("Пётр"));
        users->edit();
        users->setValue("Imya", "Сидор");
        users->cancel();
        // The student's Imya as the snapshot holds it, since the edit was cancelled.
        QCOMPARE(users->value("Imya").toString(), QString("Иван"));
        users->insert();  // an insert nobody typed into leaves nothing behind
        QCOMPARE(users->recordCount(), 3);
        users->first();
        QCOMPARE(users->recordCount(), 2);
        QCOMPARE(scalar(path, "SELECT count(*) FROM Users").toInt(), 2);
    }
};

SHELL_TEST_MAIN(DatabaseTest)
#include "tst_database.moc"
