// courseshell-convert: real Jet 4 files read back equal to what mdb-export
// prints; the course tables in the program's schema with every value; broken
// input refused with a clear message and nothing written.
#include "converter/Conversion.h"
#include "converter/JetSource.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/DatabasePassword.h"
#include "platform/core/ShellError.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// Paths that the build supplies through compile definitions. The Jet 4 sample databases may be
// absent, and every test that reads them skips when this folder is missing.
const QString kTestData = QStringLiteral(JET4_TESTDATA_DIR);
const QString kConverter = QStringLiteral(CONVERTER_PATH);
const QString kBaseSql = QStringLiteral(COURSE_SOURCE_DIR "/Base.sql");

// One field of mdb-export's CSV: quoted for text, bare for numbers and Null.
struct CsvField {
    bool quoted = false;
    QString text;
};
using CsvRow = QList<CsvField>;

// Splits CSV text into rows of fields and keeps, for each field, whether it was quoted. A doubled
// quote inside quotes yields one quote, and a newline inside quotes stays in the field. For
// example, `"a""b",1` followed by a newline gives one row holding a quoted `a"b` and a bare `1`.
// Empty input gives no rows.
QList<CsvRow> parseCsv(const QString& csv)
{
    QList<CsvRow> rows;
    CsvRow row;
    CsvField field;
    bool inQuotes = false;
    // Tracks whether the current line has any character outside quotes. This tells the loop
    // whether unfinished input remains after the last newline. A trailing newline therefore adds
    // no empty row.
    bool any = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            // A quote followed by another quote is an escaped quote. The index skips the second
            // one so it does not close the field.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field.text += '"';
                ++i;
            } else if (c == '"')
                inQuotes = false;
            else
                field.text += c;
            continue;
        }
        any = true;
        if (c == '"') {
            inQuotes = true;
            field.quoted = true;
        } else if (c == ',') {
            row << field;
            field = {};
        } else if (c == '\n') {
            row << field;
            rows << row;
            row = {};
            field = {};
            any = false;
        } else
            field.text += c;
    }
    // A last line without a newline is still a row, so it is added here.
    if (any)
        rows << (row << field);
    return rows;
}

// Runs a tool and returns its standard output. It waits up to 60 seconds. A timeout or a nonzero
// exit only logs a warning, and the caller's comparisons then fail on the partial or empty output.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << program << args << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened gives an empty array, so it has the same digest as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
}

// Every file under dir with its content digest: what "nothing written" means.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Includes hidden files and files in subdirectories, keyed by path relative to dir. A file
    // created, removed or changed anywhere in the folder makes two snapshots differ.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files.insert(QDir(dir).relativeFilePath(f), digest(f));
    }
    return files;
}

// The case-sensitive sort makes the order fixed: capitals sort before small letters, and '-' sorts
// before '.'. For example, "BASE.MDB" comes before "BASE.jet4-2.MDB", which comes before
// "BASE.jet4.MDB".
QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.sort(Qt::CaseSensitive);
    return names;
}

// A second connection to the result, as the program would open it.
class Readback {
public:
    // Each instance gets a distinct connection name from the shared counter, so two Readbacks,
    // such as one before and one after a conversion, can be open at once. The read-only option
    // keeps this connection from changing the file the tests take snapshots of.
    explicit Readback(const QString& path)
        : name_(QStringLiteral("readback%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok_ = db.open();
    }
    // Closes and unregisters the named connection. Queries returned by query() should be gone by
    // then, since Qt warns when a connection still in use is removed.
    ~Readback()
    {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    // A failed statement is only logged. The returned query then yields no rows, so column() gives
    // an empty list and value() an invalid QVariant.
    QSqlQuery query(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q;
    }
    QStringList column(const QString& sql) const
    {
        QStringList values;
        QSqlQuery q = query(sql);
        while (q.next())
            values << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return values;
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery q = query(sql);
        // Gives an invalid QVariant when the statement returns no row.
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QString name_;
    bool ok_ = false;
    static inline int count_ = 0;
};

// Compares one stored value with the field mdb-export printed for it.
QString mismatch(const QString& type, const QVariant& stored, const CsvField& printed)
{
    // type is SQLite's typeof() word for the stored value. The message shows both sides, plus
    // whether mdb-export quoted its field.
    const auto differs = [&] {
        return QStringLiteral("stored %1 %2, mdb-export printed %3%4")
            .arg(type, stored.toString(), printed.quoted ? "quoted " : "", printed.text);
    };
    // A Null must come out as a bare, empty field.
    if (type == "null")
        return !printed.quoted && printed.text.isEmpty() ? QString() : differs();
    if (type == "text") {
        // mdb-export prints an empty text as it prints Null.
        if (stored.toString().isEmpty())
            return printed.text.isEmpty() ? QString() : differs();
        // A non-empty text must come out quoted and with exactly the stored characters.
        return printed.quoted && printed.text == stored.toString() ? QString() : differs();
    }
    // Blobs are compared as hex without regard to letter case, matching mdb-export's "-b hex"
    // output.
    if (type == "blob")
        return printed.text.compare(QString::fromLatin1(stored.toByteArray().toHex()), Qt::CaseInsensitive) == 0
            ? QString() : differs();
    // Any other type, integer or real, must come out as a bare field that parses as a number. A
    // quoted or unparsable field is a mismatch.
    bool ok = false;
    const double expected = printed.text.toDouble(&ok);
    if (!ok || printed.quoted)
        return differs();
    if (type == "integer")
        return expected == stored.toDouble() ? QString() : differs();
    // A real: as close as the printed digits can say.
    const double got = stored.toDouble();
    // The tolerance is relative above 1 and absolute below it. For an expected 0.1 the stored
    // value may differ by 1e-7; for an expected 1000000 it may differ by 0.1.
    return std::fabs(got - expected) <= 1e-7 * std::max(1.0, std::fabs(expected)) ? QString() : differs();
}

// A database held in memory: the course tables exactly as a test wants
// them, read through the same mapping as libmdb's rows.
class FixtureSource : public TableSource {
public:
    // One table as a test builds it: the definition the converter sees, plus its rows in order.
    struct Table {
        SourceTable def;
        std::vector<SourceRow> rows;
    };
    // Returns a reference to the new table. tables_ is a std::list, so references from earlier
    // add() calls stay valid as more tables are added, which a vector's reallocation would not
    // guarantee.
    Table& add(const QString& name, std::vector<SourceColumn> columns)
    {
        tables_.push_back({{name, std::move(columns), 0}, {}});
        return tables_.back();
    }
    void addRow(Table& t, SourceRow row) { t.rows.push_back(std::move(row)); }
    // Looks a table up by its current definition name. An unknown name ends the whole test run
    // through qFatal rather than returning a reference.
    Table& table(const QString& name)
    {
        for (Table& t : tables_)
            if (t.def.name == name)
                return t;
        qFatal("no fixture table %s", qPrintable(name));
    }
    // Rebuilds the definitions on every call, with rowCount taken from the rows held now. Rows or
    // columns that a test edits after fillCourse() are therefore reported as edited. Each call
    // invalidates the reference returned by the previous one.
    const std::vector<SourceTable>& tables() const override
    {
        defs_.clear();
        for (const Table& t : tables_) {
            defs_.push_back(t.def);
            defs_.back().rowCount = qint64(t.rows.size());
        }
        return defs_;
    }
    // Feeds the rows of the table whose name matches the given definition, in the order they were
    // added.
    void readRows(const SourceTable& def, const RowHandler& handle) override
    {
        for (const Table& t : tables_)
            if (t.def.name == def.name)
                for (const SourceRow& r : t.rows)
                    handle(r);
    }

private:
    std::list<Table> tables_;
    mutable std::vector<SourceTable> defs_;
};

// The sample course's own database, built from course/Base.sql, handed over
// as if its rows came from a Jet file: what a teacher's course holds.
class SampleCourse : public TableSource {
public:
    explicit SampleCourse(const QString& path)
        : db_(path)
    {
        for (const char* name : {"Users", "Vopros", "Rezult"}) {
            SourceTable t{name, {}, 0};
            QSqlQuery info = db_.query(QString("SELECT name, type FROM pragma_table_info('%1')").arg(name));
            while (info.next()) {
                const QString type = info.value(1).toString();
                SourceColumn c{info.value(0).toString(), ColumnKind::Text, 0, 0, 0};
                // Takes the size from a declared type of the form VARCHAR(n). For "VARCHAR(50)",
                // mid(8) gives "50)" and chopped(1) gives "50". DATETIME becomes DateTime, and
                // every other declared type becomes LongInteger.
                if (type.startsWith("VARCHAR"))
                    c.size = type.mid(8).chopped(1).toInt();
                else
                    c.kind = type == "DATETIME" ? ColumnKind::DateTime : ColumnKind::LongInteger;
                t.columns.push_back(c);
            }
            // rowCount is the table's real row count, as a Jet source would report it.
            t.rowCount = db_.value(QString("SELECT count(*) FROM %1").arg(name)).toLongLong();
            tables_.push_back(t);
        }
    }
    const std::vector<SourceTable>& tables() const override { return tables_; }
    void readRows(const SourceTable& table, const RowHandler& handle) override
    {
        // Ordering by rowid hands rows over in insertion order, so the converted file can be
        // compared row by row with the sample.
        QSqlQuery rows = db_.query(QString("SELECT * FROM %1 ORDER BY rowid").arg(table.name));
        // One row buffer is reused and overwritten for each result row. Its length matches the
        // column list built in the constructor, which SELECT * returns in the same order.
        SourceRow row(table.columns.size());
        while (rows.next()) {
            // A SQL Null is passed on as a default QVariant, the same Null that FixtureSource rows
            // carry.
            for (int c = 0; c < int(row.size()); ++c)
                row[size_t(c)] = rows.value(c).isNull() ? QVariant() : rows.value(c);
            handle(row);
        }
    }

private:
    Readback db_;
    std::vector<SourceTable> tables_;
};

// Column builders for fixtures. Text takes the declared length in characters, a number is declared
// with size 4 and a date with size 8.
SourceColumn text(const QString& name, int size) { return {name, ColumnKind::Text, size, 0, 0}; }
SourceColumn number(const QString& name) { return {name, ColumnKind::LongInteger, 4, 0, 0}; }
SourceColumn date(const QString& name) { return {name, ColumnKind::DateTime, 8, 0, 0}; }
QVariant str(const char* s) { return QString::fromUtf8(s); }
QVariant num(qint64 n) { return n; }
// A default QVariant, used in fixture rows for a Null value.
const QVariant Null;

// The course tables as a Windows course has them, with the names' letter
// case of an old file, Null and empty text, gaps in the codes.
void fillCourse(FixtureSource& s)
{
    // The source table and a column are named with a different letter case from the program's
    // schema. The conversion maps USERS to Users, as the progress lines and queries below show.
    auto& users = s.add("USERS", {text("Login", 255), text("password", 255), text("Fam", 30), text("Imya", 20),
                                  text("Otch", 30), text("Group", 20)});
    // An empty Otch in one row and a Null Otch in the next: the converted table must keep the two
    // apart.
    s.addRow(users, {str("Chiefexaminer"), str("K0rn"), str("Петров"), str("Пётр"), str(""), str("Кафедра")});
    s.addRow(users, {str("student"), str("student"), str("Иванов"), str("Иван"), Null, str("ТК-21")});
    // Vopros codes 1, 7 and 121 leave gaps. New rows must still be numbered after the largest
    // code, 121.
    auto& vopros = s.add("Vopros", {number("code"), text("Tekst", 255), text("ans1", 255), text("ans2", 255),
                                    text("ans3", 255), text("ans4", 255), text("ans5", 255)});
    s.addRow(vopros, {num(1), str("Что такое «сигнал»?"), str("Процесс"), str("Канал"), str("Код"), str("Шум"),
                      str("Бод")});
    // A text of exactly 255 characters, the declared length of Tekst, made of one non-Latin
    // letter.
    s.addRow(vopros, {num(7), QString(255, QChar(0x0416)), str("a"), str("b"), str("c"), str("d"), str("e")});
    // The last question has a Null fifth answer.
    s.addRow(vopros, {num(121), str("Last"), str("1"), str("2"), str("3"), str("4"), Null});
    // Dates are given as text in the "%Y-%m-%d %H:%M:%S" form, and the last row's date is Null.
    auto& rezult = s.add("Rezult", {number("Kod"), text("user", 50), text("result", 50), date("datatest")});
    s.addRow(rezult, {num(3), str("student"), str("85"), str("2008-03-30 02:30:00")});
    s.addRow(rezult, {num(10), str("student"), str("100"), str("2009-12-31 23:59:59")});
    s.addRow(rezult, {num(11), str("Сидоров"), str("45"), Null});
}

// The CREATE TABLE statements of the program's own course database.
QStringList baseSqlSchema()
{
    QStringList statements;
    // Keeps the order of courseTables(). The schema comparisons below read sqlite_master by rowid,
    // so they expect the converted file to create the tables in that order.
    for (const CourseTable& table : courseTables())
        statements << createTableSql(table);
    return statements;
}

// QTemporaryDir deletes the folder and everything in it when the Folder goes out of scope. base()
// is the database name inside it.
struct Folder {
    QTemporaryDir dir;
    QString base() const { return dir.filePath("Base.mdb"); }
};

} // namespace

// Each slot builds its own temporary folder. Tests run either the conversion functions in this
// process or the converter program as a child process, then read the result through Readback.
class ConverterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A missing mdb-export fails the whole run here, instead of every comparison failing later
        // on empty output.
        QVERIFY2(!QStandardPaths::findExecutable("mdb-export").isEmpty(), "mdb-export (Debian mdbtools) is needed");
    }

    void everyValueEqualsMdbExport_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : {"testV2000.mdb", "testUnicodeCompV2003.mdb", "fixedTextTestV2000.mdb", "adox_jet4.mdb",
                              "emptyJet4.mdb"})
            QTest::newRow(f) << QString(f);
    }
    // For each sample Jet file, converts a copy, then checks table names, column names, row count
    // and every value against what mdb-export prints from the untouched original.
    void everyValueEqualsMdbExport()
    {
        if (!QFileInfo(kTestData).isDir())
            QSKIP(qPrintable(QStringLiteral("The Jet 4 test databases are not at %1 (they are kept beside the "
                                            "repository; configure with -DJET4_TESTDATA_DIR=...)").arg(kTestData)));
        QFETCH(QString, file);
        Folder folder;
        const QString original = kTestData + "/" + file;
        QVERIFY(QFile::copy(original, folder.base()));
        // Makes the copy writable by its owner, so a read-only sample file cannot block the
        // conversion of the copy.
        QFile::setPermissions(folder.base(), QFile::ReadOwner | QFile::WriteOwner);
        ConvertOptions plain;
        // The sample files do not hold the course tables, so that check is turned off. Every table
        // is still converted.
        plain.requireCourseTables = false;
        const ConversionResult r = convertJetDatabase(folder.base(), plain, {});

        // The original is kept byte for byte, and read from there.
        QCOMPARE(QFileInfo(r.backup).fileName(), QString("Base.jet4.mdb"));
        // The backup must be the original byte for byte. mdb-export then reads the original path,
        // not the backup.
        QCOMPARE(digest(r.backup), digest(original));
        // "-1" makes mdb-tables print one name per line. Comparing this list with sqlite_master by
        // rowid also checks that the tables keep the catalogue's order.
        const QStringList tables = run("mdb-tables", {"-1", original}).split('\n', Qt::SkipEmptyParts);
        Readback db(folder.base());
        QVERIFY(db.ok());
        // Leaves out the converter's meta table and SQLite's own internal tables, so only
        // converted tables are compared.
        QStringList stored = db.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> '"
                                       + QString(kMetaTable) + "' AND name NOT LIKE 'sqlite%' ORDER BY rowid");
        QCOMPARE(stored, tables);

        const QString format = "%Y-%m-%d %H:%M:%S";
        for (const QString& table : tables) {
            // "-D" and "-T" give dates and times the same text form as the converter stores, and
            // "-b hex" prints binary fields as hex for mismatch() to compare.
            const QList<CsvRow> printed =
                parseCsv(run("mdb-export", {"-D", format, "-T", format, "-b", "hex", original, table}));
            QVERIFY(!printed.isEmpty());
            QStringList header;
            for (const CsvField& f : printed.front())
                header << f.text;
            // LIMIT 0 returns only the record layout, which gives the stored column names without
            // reading rows.
            QSqlQuery columns = db.query(QString("SELECT * FROM \"%1\" LIMIT 0").arg(table));
            QStringList storedHeader;
            for (int i = 0; i < columns.record().count(); ++i)
                storedHeader << columns.record().fieldName(i);
            QCOMPARE(storedHeader, header);

            // Selects each column twice, as typeof() and as its value, so for column c the type
            // sits at index 2c and the value at 2c+1.
            QStringList select;
            for (const QString& c : header)
                select << QString("typeof(\"%1\"), \"%1\"").arg(c);
            QSqlQuery rows = db.query(QString("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(select.join(", "), table));
            // Row 0 of the printed CSV is the header, so data rows start at 1.
            int n = 1;
            while (rows.next()) {
                // Checked before indexing, so extra stored rows fail with a message instead of
                // reading past the printed list.
                QVERIFY2(n < printed.size(), qPrintable(table + ": more rows than mdb-export prints"));
                const CsvRow& expected = printed[n];
                QCOMPARE(expected.size(), header.size());
                for (int c = 0; c < header.size(); ++c) {
                    const QString why = mismatch(rows.value(2 * c).toString(), rows.value(2 * c + 1), expected[c]);
                    QVERIFY2(why.isEmpty(), qPrintable(QString("%1 row %2 %3: %4").arg(table).arg(n).arg(header[c], why)));
                }
                ++n;
            }
            // After the loop, n equals the printed size only when no printed row was left
            // unmatched. For example, a table of two rows prints three lines, and n ends at 3.
            QCOMPARE(n, int(printed.size()));
        }
        // The password of the connection string guards the result.
        const PasswordRecord record{db.value("SELECT value FROM CourseShellMeta WHERE key = 'password_salt'").toString(),
                                    db.value("SELECT value FROM CourseShellMeta WHERE key = 'password_hash'").toString()};
        // The stored salt and hash must accept the connection-string password and reject the same
        // password with its first letter in lower case.
        QVERIFY(passwordMatches(record, "K#m4t"));
        QVERIFY(!passwordMatches(record, "k#m4t"));
    }

    // Rows 3 to 5 of the Unicode sample table hold Cyrillic, polytonic Greek and Japanese text.
    // This test checks that they come through the conversion unchanged.
    void nonLatinTextIntact()
    {
        if (!QFileInfo(kTestData).isDir())
            QSKIP(qPrintable(QStringLiteral("The Jet 4 test databases are not at %1 (they are kept beside the "
                                            "repository; configure with -DJET4_TESTDATA_DIR=...)").arg(kTestData)));
        Folder folder;
        QVERIFY(QFile::copy(kTestData + "/testUnicodeCompV2003.mdb", folder.base()));
        QFile::setPermissions(folder.base(), QFile::ReadOwner | QFile::WriteOwner);
        ConvertOptions plain;
        plain.requireCourseTables = false;
        convertJetDatabase(folder.base(), plain, {});
        Readback db(folder.base());
        QCOMPARE(db.column("SELECT \"Unicode\" FROM \"Table\" WHERE ID IN (3, 4, 5) ORDER BY ID"),
                 (QStringList{"Мир", QString::fromUtf16(u"ϰαὶ τ\u1F79τ' ἐγὼ Κ\u1F7Bϰλωπα"), "漢字仮名交じり文"}));
    }

    void nullKeptApartFromEmptyText()
    {
        if (!QFileInfo(kTestData).isDir())
            QSKIP(qPrintable(QStringLiteral("The Jet 4 test databases are not at %1 (they are kept beside the "
                                            "repository; configure with -DJET4_TESTDATA_DIR=...)").arg(kTestData)));
        // The test files hold no Null: the second row of testV2000's Table1
        // is edited here the way Jet stores one. Its null mask loses the
        // bits of C (Byte) and F (Double); A's start moves to B's, leaving
        // A an empty text that is not Null.
        QByteArray jet = fileBytes(kTestData + "/testV2000.mdb");
        // The offset is computed from 4096-byte pages: page 27 starts at 110592, and the row
        // starts 3977 bytes into that page.
        const qsizetype row = 27 * 4096 + 3977;  // page 27, row 1, 47 bytes
        // Checks the expected bytes before editing, so a different test file fails here instead of
        // being altered at the wrong place.
        QCOMPARE(jet.mid(row + 33, 14).toHex(' '), QByteArray("61 00 62 00 25 00 23 00 21 00 02 00 ff 00"));
        jet[row + 41] = 0x23;
        // Clears bits 2 and 5 of the mask byte, giving 0xdb.
        jet[row + 45] = char(0xff & ~(1 << 2) & ~(1 << 5));
        Folder folder;
        QFile f(folder.base());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jet);
        f.close();
        ConvertOptions plain;
        plain.requireCourseTables = false;
        convertJetDatabase(folder.base(), plain, {});
        Readback db(folder.base());
        // typeof() yields the word "null" for a Null value, so those parts keep the line non-null.
        // A Null in A, B or E would make the whole concatenation Null and show up as "<null>".
        QCOMPARE(db.column("SELECT typeof(A) || ':' || A || ' ' || B || ' ' || typeof(C) || ' ' || typeof(F) || ' ' || "
                           "E FROM Table1 ORDER BY rowid"),
                 (QStringList{"text:abcdefg hijklmnop integer real 333333333", "text: b null null 0"}));
    }

    // Converts the fixture course plus a teacher's own table. It then checks the backup, the
    // progress lines and the files left behind. It also checks the exact schema and every value,
    // including Null versus empty text. Finally it checks the queries the program runs and
    // numbering of new rows.
    void courseTablesInTheProgramsSchema()
    {
        Folder folder;
        // The data come from the fixture, not from this file, so any bytes will do. The file only
        // needs to exist and be kept aside unchanged as the backup.
        const QByteArray jet = "stands for the original Jet file";
        QFile f(folder.base());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jet);
        f.close();
        FixtureSource source;
        fillCourse(source);
        // A table of the teacher's own, beside the course's.
        auto& notes = source.add("Заметки", {{"Текст", ColumnKind::Memo, 0, 0, 0}, {"Балл", ColumnKind::Double, 8, 0, 0},
                                             {"Готово", ColumnKind::Boolean, 0, 0, 0},
                                             {"Сумма", ColumnKind::Currency, 8, 0, 0},
                                             {"Файл", ColumnKind::OleObject, 0, 0, 0}});
        // The blob is built with an explicit length of 3, because its second byte is NUL and
        // construction from a plain C string would stop at the first byte.
        source.addRow(notes, {QString(5000, QChar(0x044F)), 0.1, num(1), str("1234567890123.4567"),
                              QByteArray("\x00\x01\xff", 3)});
        // Every column is Null except the boolean.
        source.addRow(notes, {Null, Null, num(0), Null, Null});
        // Empty or zero values in each column, which must come out as empty or zero rather than
        // Null.
        source.addRow(notes, {str(""), 0.0, num(0), str("0"), QByteArray()});
        QStringList lines;
        const ConversionResult r =
            replaceWithSqlite(source, folder.base(), ConvertOptions{}, [&](const QString& l) { lines << l; });
        // The placeholder file must be kept byte for byte under the backup name.
        QCOMPARE(fileBytes(folder.dir.filePath("Base.jet4.mdb")), jet);
        // One summary line per table, in source order. A renamed table is reported with its old
        // and new names.
        QCOMPARE(lines, (QStringList{"USERS → Users: строк 2", "Vopros: строк 3", "Rezult: строк 3", "Заметки: строк 3"}));
        // Only the backup and the new database may remain, so no temporary file may be left
        // behind.
        QCOMPARE(filesIn(folder.dir.path()),
                 (QStringList{"Base.jet4.mdb", "Base.mdb"}));

        Readback db(folder.base());
        QVERIFY(db.ok());
        // Otvety, which an Access course never has, is made empty.
        QStringList schema = db.column("SELECT sql FROM sqlite_master WHERE name IN ('Users', 'Vopros', 'Rezult', "
                                       "'Otvety') ORDER BY rowid");
        // Otvety is included. Its CREATE TABLE must come in the order baseSqlSchema() gives.
        QCOMPARE(schema, baseSqlSchema());

        // Group, user and result are quoted because they clash with SQL keywords. Password is read
        // under the schema's name, although the source column was "password".
        QCOMPARE(db.column("SELECT Login || '|' || Password || '|' || Fam || '|' || Imya || '|' || "
                           "coalesce(Otch, '<null>') || '|' || \"Group\" FROM Users ORDER BY rowid"),
                 (QStringList{"Chiefexaminer|K0rn|Петров|Пётр||Кафедра", "student|student|Иванов|Иван|<null>|ТК-21"}));
        // The empty Otch is stored as text and the Null Otch as Null.
        QCOMPARE(db.column("SELECT typeof(Otch) FROM Users ORDER BY rowid"), (QStringList{"text", "null"}));
        QCOMPARE(db.column("SELECT code FROM Vopros ORDER BY code"), (QStringList{"1", "7", "121"}));
        // The 255-character text of code 7 comes out whole.
        QCOMPARE(db.value("SELECT Tekst FROM Vopros WHERE code = 7").toString(), QString(255, QChar(0x0416)));
        QCOMPARE(db.value("SELECT Tekst FROM Vopros WHERE code = 1").toString(), QString("Что такое «сигнал»?"));
        // The Null fifth answer of code 121 stays Null.
        QCOMPARE(db.value("SELECT typeof(ans5) FROM Vopros WHERE code = 121").toString(), QString("null"));
        QCOMPARE(db.column("SELECT Kod || ' ' || \"user\" || ' ' || \"result\" || ' ' || coalesce(datatest, '<null>') "
                           "FROM Rezult ORDER BY Kod"),
                 (QStringList{"3 student 85 2008-03-30 02:30:00", "10 student 100 2009-12-31 23:59:59",
                              "11 Сидоров 45 <null>"}));

        // What the program asks of it: the sign-in lookup, a student's
        // results best first, and new rows numbered after the largest.
        QCOMPARE(db.value("SELECT Password FROM Users WHERE Login = 'student'").toString(), QString("student"));
        // result is stored as text, so it is cast before sorting. As text, "85" would sort after
        // "100" in descending order, since '8' is greater than '1'.
        QCOMPARE(db.column("SELECT \"result\" FROM Rezult WHERE \"user\" = 'student' ORDER BY CAST(\"result\" AS "
                           "INTEGER) DESC"),
                 (QStringList{"100", "85"}));
        {
            // A writable connection under its own name, like the one the program would open to
            // record results.
            QSqlDatabase w = QSqlDatabase::addDatabase("QSQLITE", "writer");
            w.setDatabaseName(folder.base());
            QVERIFY(w.open());
            QSqlQuery q(w);
            // Inserts omit code and Kod. The test expects each new row to be given the largest
            // existing number plus one: 121 + 1 = 122 for Vopros, and 11 + 1 = 12 for Rezult.
            QVERIFY(q.exec("INSERT INTO Vopros (Tekst) VALUES ('new')"));
            QVERIFY(q.exec("INSERT INTO Rezult (\"user\", \"result\", datatest) VALUES ('x', '5', '2026-12-10 10:00:00')"));
            QVERIFY(q.exec("SELECT (SELECT max(code) FROM Vopros), (SELECT max(Kod) FROM Rezult)") && q.next());
            QCOMPARE(q.value(0).toInt(), 122);
            QCOMPARE(q.value(1).toInt(), 12);
            // The query and connection handles go out of scope with the block, so removeDatabase()
            // afterwards finds the connection unused.
            w.close();
        }
        QSqlDatabase::removeDatabase("writer");
        // The result lists all four converted tables, the teacher's table included.
        QCOMPARE(r.tables.size(), size_t(4));
        // The expected statement shows the declared types for Memo, Double, Boolean, Currency and
        // OLE Object columns.
        QCOMPARE(db.value("SELECT sql FROM sqlite_master WHERE name = 'Заметки'").toString(),
                 QString("CREATE TABLE \"Заметки\" (\"Текст\" TEXT, \"Балл\" DOUBLE, \"Готово\" BOOLEAN, "
                         "\"Сумма\" DECIMAL TEXT, \"Файл\" BLOB)"));
        QSqlQuery notesRows = db.query("SELECT * FROM \"Заметки\" ORDER BY rowid");
        QVERIFY(notesRows.next());
        QCOMPARE(notesRows.value(0).toString(), QString(5000, QChar(0x044F)));
        QCOMPARE(notesRows.value(1).toDouble(), 0.1);
        QCOMPARE(notesRows.value(2).toInt(), 1);
        // 17 significant digits: a number would round them, so the column
        // keeps its decimals as text.
        QCOMPARE(notesRows.value(3).toString(), QString("1234567890123.4567"));
        // All three bytes come out, the NUL and 0xff included.
        QCOMPARE(notesRows.value(4).toByteArray(), QByteArray("\x00\x01\xff", 3));
        QVERIFY(notesRows.next());
        // The boolean is left out of this check because that row holds 0, not Null.
        QVERIFY(notesRows.value(0).isNull() && notesRows.value(1).isNull() && notesRows.value(3).isNull()
                && notesRows.value(4).isNull());
        // The third row's empty text stays text and its empty blob stays a blob of length 0;
        // neither becomes Null.
        QCOMPARE(db.column("SELECT typeof(\"Текст\") || ' ' || typeof(\"Файл\") || ' ' || length(\"Файл\") "
                           "FROM \"Заметки\" WHERE rowid = 3"),
                 QStringList{"text blob 0"});
    }

    void theSampleCourseComesOutAsItWent()
    {
        Folder folder;
        // The sample course is first built as SQLite from the program's schema and
        // course/Base.sql. SampleCourse then hands its rows over as a Jet source would, and the
        // converted tables must match the built ones exactly.
        const QString built = folder.dir.filePath("built.sqlite");
        QProcess sqlite;
        // "-bail" makes sqlite3 stop at the first failing statement and exit with an error, which
        // the check below catches.
        sqlite.start("sqlite3", {"-bail", built});
        // The schema goes first, so that Base.sql's rows land in tables that already exist.
        sqlite.write(courseSchemaSql().toUtf8() + fileBytes(kBaseSql));
        sqlite.closeWriteChannel();
        QVERIFY(sqlite.waitForFinished(60000) && sqlite.exitCode() == 0);
        // Creates an empty file at the database name, giving the conversion an existing file to
        // keep aside, as the other fixture tests do.
        QFile(folder.base()).open(QIODevice::WriteOnly);
        {
            // The block ends the sample's read connection once the conversion is done, before the
            // two comparing connections are opened.
            SampleCourse course(built);
            replaceWithSqlite(course, folder.base(), ConvertOptions{}, {});
        }
        Readback before(built);
        Readback after(folder.base());
        for (const char* table : {"Users", "Vopros", "Rezult"}) {
            // quote() renders each value as a SQL literal. Text is quoted, Null is NULL and
            // numbers are bare, so a change of type as well as of value makes rows differ. For
            // example, a row of 1, 'a' and Null reads "1,'a',NULL".
            const QString all = QString("SELECT quote(%1) FROM %2 ORDER BY rowid");
            QStringList columns;
            // Column names come from the built sample, so both files are read with the same column
            // list.
            QSqlQuery info = before.query(QString("SELECT name FROM pragma_table_info('%1')").arg(table));
            while (info.next())
                columns << '"' + info.value(0).toString() + '"';
            const QString select = all.arg(columns.join(") || ',' || quote("), table);
            const QStringList rows = before.column(select);
            // The sample must hold at least two rows in each table, or the comparison would prove
            // little.
            QVERIFY(rows.size() >= 2);
            QCOMPARE(after.column(select), rows);
        }
        // The converted tables must also be declared exactly as the program's schema declares
        // them.
        QCOMPARE(after.column("SELECT sql FROM sqlite_master WHERE name IN ('Users', 'Vopros', 'Rezult') ORDER BY rowid"),
                 before.column("SELECT sql FROM sqlite_master WHERE name IN ('Users', 'Vopros', 'Rezult') ORDER BY rowid"));
    }

    void extraColumnsOfACourseTableAreKeptToo()
    {
        Folder folder;
        QFile(folder.base()).open(QIODevice::WriteOnly);
        FixtureSource source;
        fillCourse(source);
        auto& users = source.table("USERS");
        // Puts an ID column in front of USERS, a column that the program's Users table does not
        // have, and gives both rows a value for it.
        users.def.columns.insert(users.def.columns.begin(), number("ID"));
        users.rows[0].insert(users.rows[0].begin(), num(1));
        users.rows[1].insert(users.rows[1].begin(), num(2));
        replaceWithSqlite(source, folder.base(), ConvertOptions{}, {});
        Readback db(folder.base());
        // Users keeps exactly the program's schema; the extra column does not enter it.
        QCOMPARE(db.value("SELECT sql FROM sqlite_master WHERE name = 'Users'").toString(), baseSqlSchema()[0]);
        // The source table is expected to be kept whole, under its source name with "_jet4"
        // appended, with the extra column and its values.
        QCOMPARE(db.column("SELECT ID || ' ' || Login FROM USERS_jet4 ORDER BY rowid"),
                 (QStringList{"1 Chiefexaminer", "2 student"}));
    }

    void longTablesReportHowFarTheyHaveGot()
    {
        Folder folder;
        QFile(folder.base()).open(QIODevice::WriteOnly);
        FixtureSource source;
        fillCourse(source);
        ConvertOptions everyRow;
        // An interval of 0 asks for a progress line after every row.
        everyRow.progressIntervalMs = 0;
        QStringList lines;
        replaceWithSqlite(source, folder.base(), everyRow, [&](const QString& l) { lines << l; });
        // Takes the four lines after the USERS summary. For Vopros, with three rows, these are one
        // progress line per row and then the summary.
        QCOMPARE(lines.mid(lines.indexOf("USERS → Users: строк 2") + 1, 4),
                 (QStringList{"Vopros: 1 из 3 строк…", "Vopros: 2 из 3 строк…", "Vopros: 3 из 3 строк…",
                              "Vopros: строк 3"}));
    }

    void longTextsKeptWholeOnRequest()
    {
        Folder folder;
        QFile(folder.base()).open(QIODevice::WriteOnly);
        FixtureSource source;
        fillCourse(source);
        // Puts 300 characters in a column declared with 255.
        source.table("Vopros").rows[0][1] = QString(300, 'q');
        ConvertOptions keep;
        // With this option, the over-long value is expected to be stored whole, all 300
        // characters.
        keep.keepLongValues = true;
        replaceWithSqlite(source, folder.base(), keep, {});
        Readback db(folder.base());
        QCOMPARE(db.value("SELECT length(Tekst) FROM Vopros WHERE code = 1").toInt(), 300);
    }

    // Each row describes one change to the fixture course and the message that the refusal must
    // start with.
    void courseDataThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        // When both row and column are -1, the table is renamed so that the course table goes
        // missing. When only row is -1, the column at that index is removed.
        QTest::addColumn<int>("row");     // -1: change the columns instead
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // Rezult renamed to Rezult_old leaves the course without Rezult.
        QTest::newRow("missing table") << "Rezult" << -1 << -1 << QVariant() << "В базе нет таблиц курса: Rezult";
        // Index 6 of Vopros is ans5, its last column.
        QTest::newRow("missing column") << "Vopros" << -1 << 6 << QVariant() << "В таблице Vopros нет полей: ans5";
        // Rezult's user column is declared with 50 characters, and 51 are given. Rows are 0-based
        // here but 1-based in the message, so row 0 is reported as row 1.
        QTest::newRow("text too long") << "Rezult" << 0 << 1 << QVariant(QString(51, 'u'))
                                       << "Таблица Rezult, строка 1, поле user: значение длиной 51 знаков не "
                                          "помещается в 50 знаков";
        // Nulls the code of the second question, whose code is 7.
        QTest::newRow("code missing") << "Vopros" << 1 << 0 << QVariant()
                                      << "Таблица Vopros, строка 2, поле code: номер пуст";
        // Row 2 holds code 121 and is changed to 7, which row 1 already has.
        QTest::newRow("code repeated") << "Vopros" << 2 << 0 << QVariant(qint64(7))
                                       << "Таблица Vopros, строка 3, поле code: номер 7 уже есть в другой строке";
        // 1 << 31 is 2147483648, one more than the largest signed 32-bit number.
        QTest::newRow("code beyond 32 bits") << "Rezult" << 2 << 0 << QVariant(qint64(1) << 31)
                                             << "Таблица Rezult, строка 3, поле Kod: значение 2147483648 не "
                                                "помещается в номер";
        // The column is also declared Double in the test body, so the value matches its declared
        // kind and the refusal comes from the value alone.
        QTest::newRow("code with a fraction") << "Vopros" << 0 << 0 << QVariant(1.5)
                                              << "Таблица Vopros, строка 1, поле code: значение 1.5 не помещается";
    }
    // Makes one change to the fixture course, then expects the conversion to throw a ShellError.
    // The message must start with the expected text, and the folder must end byte for byte as it
    // was, without even a backup.
    void courseDataThatDoesNotFitIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Folder folder;
        QFile f(folder.base());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jet");
        f.close();
        FixtureSource source;
        fillCourse(source);
        auto& t = source.table(table);
        // The three cases follow the meaning of row and column set out in the data function.
        if (row < 0 && column < 0)
            t.def.name = table + "_old";
        else if (row < 0)
            t.def.columns.erase(t.def.columns.begin() + column);
        else {
            // A double value also changes the column's kind to Double, so the column type itself
            // is not what gets refused.
            if (value.typeId() == QMetaType::Double)
                t.def.columns[size_t(column)].kind = ColumnKind::Double;
            t.rows[size_t(row)][size_t(column)] = value;
        }
        const QMap<QString, QByteArray> before = snapshot(folder.dir.path());
        try {
            // Reaching the next line means no error was thrown, which fails the test.
            replaceWithSqlite(source, folder.base(), ConvertOptions{}, {});
            QFAIL("converted what does not fit");
        } catch (const ShellError& e) {
            // Only the start is compared, so the message may go on with more detail.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        // The snapshot taken before the attempt must equal the one taken after: nothing added,
        // changed or removed.
        QCOMPARE(snapshot(folder.dir.path()), before);
    }

    void wrongColumnTypesAreNamed()
    {
        Folder folder;
        QFile(folder.base()).open(QIODevice::WriteOnly);
        FixtureSource source;
        fillCourse(source);
        // Three columns are given wrong kinds, two in Vopros and one in Rezult. The expected
        // message names only the two in Vopros, so the test expects the check to report the first
        // table with wrong columns, listing each of its wrong columns.
        source.table("Vopros").def.columns[0].kind = ColumnKind::Text;
        source.table("Vopros").def.columns[1].kind = ColumnKind::OleObject;
        source.table("Rezult").def.columns[3].kind = ColumnKind::Text;
        try {
            replaceWithSqlite(source, folder.base(), ConvertOptions{}, {});
            QFAIL("converted columns of the wrong type");
        } catch (const ShellError& e) {
            QCOMPARE(e.message(), QString("В таблице Vopros поле code имеет тип Text, а нужен целое число (счётчик); "
                                          "поле Tekst имеет тип OLE Object, а нужен текст"));
        }
    }

    void brokenInputGetsAClearMessageAndNothingWritten_data()
    {
        // An empty source means the file is written from bytes alone. Empty bytes as well means no
        // file is written at all.
        QTest::addColumn<QString>("source");     // test database to start from, or empty
        // Content when there is no source; else the length to cut to, or
        // "@<offset>:<hex>" bytes to put in at an offset.
        QTest::addColumn<QByteArray>("bytes");
        // Extra arguments for the converter program; the folder path is appended in the test.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A file that is not a database of any kind.
        QTest::newRow("not a database") << QString() << QByteArray("<html>not a database</html>") << QStringList()
                                        << "Base.mdb не является базой данных Jet 4: это не база данных Access";
        // One page of zeros carrying the header text at offset 4, the position of the signature
        // the format check reads.
        QByteArray ace(4096, '\0');
        ace.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
        QTest::newRow("Access 2007 file") << QString() << ace << QStringList()
                                          << "Base.mdb не является базой данных Jet 4: это база данных Access 2007";
        QByteArray jet3(4096, '\0');
        jet3.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
        QTest::newRow("Access 97 file") << QString() << jet3 << QStringList()
                                        << "Base.mdb не является базой данных Jet 4: это база данных Jet 3";
        // 100000 bytes is not a whole number of 4096-byte pages; it is 24 pages and 1696 bytes.
        QTest::newRow("cut inside a page") << "testV2000.mdb" << QByteArray("100000") << QStringList{"--plain"}
                                           << "Base.mdb обрезан: 100000 байт";
        // libmdb would end the catalogue or a table quietly at the cut.
        QTest::newRow("cut inside the catalogue") << "testUnicodeCompV2003.mdb" << QByteArray("16384")
                                                  << QStringList{"--plain"} << "Base.mdb обрезан: в файле нет страниц";
        // 32768 bytes are 8 whole pages, so the cut is at a page boundary.
        QTest::newRow("cut after the catalogue's first page") << "testV2000.mdb" << QByteArray("32768")
                                                              << QStringList{"--plain"}
                                                              << "Base.mdb обрезан: в файле нет страниц";
        // 262144 bytes are 64 whole pages.
        QTest::newRow("cut in the tables") << "testV2000.mdb" << QByteArray("262144") << QStringList{"--plain"}
                                           << "Base.mdb обрезан: в файле нет страниц";
        // Property blocks of the catalogue that libmdb would walk forever
        // (lengths of 0) or read past (a name index beyond the names).
        QTest::newRow("object properties: record of length 0")
            << "fixedTextTestV2000.mdb" << QByteArray("@133236:00000000") << QStringList()
            << "Base.mdb повреждён: свойства объектов";
        // Each patch writes its hex bytes over the file at the given offset; the file length stays
        // the same.
        QTest::newRow("object properties: entry of length 0")
            << "fixedTextTestV2000.mdb" << QByteArray("@133382:0000") << QStringList()
            << "Base.mdb повреждён: свойства объектов";
        QTest::newRow("object properties: name index past the names")
            << "fixedTextTestV2000.mdb" << QByteArray("@133386:ff7f") << QStringList()
            << "Base.mdb повреждён: свойства объектов";
        // The Unicode sample holds none of the three course tables, and all three are named.
        QTest::newRow("no course tables") << "testUnicodeCompV2003.mdb" << QByteArray() << QStringList()
                                          << "В базе нет таблиц курса: Users, Vopros, Rezult";
        // This sample has a users table in small letters but none of the course's fields, and all
        // six are named.
        QTest::newRow("users without the course's fields")
            << "fixedTextTestV2000.mdb" << QByteArray() << QStringList()
            << "В таблице users нет полей: Login, Password, Fam, Imya, Otch, Group";
        // Neither a source nor bytes, so the folder is empty.
        QTest::newRow("no file") << QString() << QByteArray() << QStringList() << "Нет файла";
    }
    // Prepares the folder as its data row describes and runs the converter program on it. The
    // program must exit with 1, give a message that starts with the converter name and the
    // expected text and ends with the closing line, and leave every file unchanged.
    void brokenInputGetsAClearMessageAndNothingWritten()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Only rows built from a sample file need the test data; the rest run anyway.
        if (!source.isEmpty() && !QFileInfo(kTestData).isDir())
            QSKIP(qPrintable(QStringLiteral("The Jet 4 test databases are not at %1 (they are kept beside the "
                                            "repository; configure with -DJET4_TESTDATA_DIR=...)").arg(kTestData)));
        Folder folder;
        if (!source.isEmpty()) {
            QByteArray content = fileBytes(kTestData + "/" + source);
            if (bytes.startsWith('@')) {
                // For example, "@133382:0000" gives offset 133382 and "0000". Four hex digits make
                // two bytes, so two bytes are replaced.
                const QList<QByteArray> patch = bytes.mid(1).split(':');
                content.replace(patch[0].toInt(), patch[1].size() / 2, QByteArray::fromHex(patch[1]));
            } else if (!bytes.isEmpty()) {
                // Otherwise the number is a length, and the file is cut to it.
                content.truncate(bytes.toInt());
            }
            QFile f(folder.base());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (!bytes.isEmpty()) {
            QFile f(folder.base());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QMap<QString, QByteArray> before = snapshot(folder.dir.path());
        QProcess p;
        // The folder is passed, not the file, so the converter is expected to find Base.mdb inside
        // it.
        p.start(kConverter, args << folder.dir.path());
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.startsWith("courseshell-convert: " + message), qPrintable(err));
        // trimmed() drops the final newline before the ending is compared.
        QVERIFY2(err.trimmed().endsWith("Ничего не изменено"), qPrintable(err));
        QCOMPARE(snapshot(folder.dir.path()), before);
    }

    void commandConvertsAFolderAndKeepsEarlierBackups()
    {
        if (!QFileInfo(kTestData).isDir())
            QSKIP(qPrintable(QStringLiteral("The Jet 4 test databases are not at %1 (they are kept beside the "
                                            "repository; configure with -DJET4_TESTDATA_DIR=...)").arg(kTestData)));
        Folder folder;
        // Copied from Windows: the name in capitals, and a backup of some
        // earlier attempt already there with other content.
        const QString original = kTestData + "/testV2000.mdb";
        // A file named in capitals, with a backup name already taken by other content, as a folder
        // copied from Windows would hold it.
        QVERIFY(QFile::copy(original, folder.dir.filePath("BASE.MDB")));
        // Group read permission is added so the backup's permissions can be compared against
        // something other than defaults.
        QFile::setPermissions(folder.dir.filePath("BASE.MDB"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QFile earlier(folder.dir.filePath("BASE.jet4.MDB"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
        earlier.close();

        QProcess p;
        p.start(kConverter, {"--plain", folder.dir.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains("Table1: строк 2\n"), qPrintable(out));
        // The first backup name is taken by a file with other content, so the next number is used.
        // The extension's capitals are kept.
        QVERIFY2(out.contains("Исходный файл Jet 4 сохранён как BASE.jet4-2.MDB"), qPrintable(out));
        // The earlier backup is left untouched.
        QCOMPARE(fileBytes(folder.dir.filePath("BASE.jet4.MDB")), QByteArray("an earlier backup"));
        QCOMPARE(digest(folder.dir.filePath("BASE.jet4-2.MDB")), digest(original));
        // The new database is expected to carry the original file's permissions, compared here
        // through the backup.
        QCOMPARE(QFile::permissions(folder.dir.filePath("BASE.MDB")),
                 QFile::permissions(folder.dir.filePath("BASE.jet4-2.MDB")));
        // The sort order comes from filesIn(): capital M before small j, then '-' before '.'.
        QCOMPARE(filesIn(folder.dir.path()),
                 (QStringList{"BASE.MDB", "BASE.jet4-2.MDB", "BASE.jet4.MDB"}));
        // Reads only 100 bytes, the length of a SQLite file header.
        QCOMPARE(detectFileFormat(fileBytes(folder.dir.filePath("BASE.MDB")).left(100)), FileFormat::Sqlite);

        // A second run finds nothing to do and changes nothing.
        const QMap<QString, QByteArray> before = snapshot(folder.dir.path());
        // The same QProcess is started again. The path uses small letters, and the run is expected
        // to reach BASE.MDB.
        p.start(kConverter, {folder.dir.filePath("base.mdb")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The second run reports the file as already SQLite, exits with 0 and leaves the snapshot
        // unchanged.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("уже база данных SQLite"));
        QCOMPARE(snapshot(folder.dir.path()), before);
    }

    // Jet stores a date as days since 1899-12-30, with the time as the fraction of a day.
    void jetDates_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
        // Day 1 is 1899-12-31, and half a day is 12:00.
        QTest::newRow("noon next day") << 1.5 << "1899-12-31 12:00:00";
        // The whole part sets the day, here -1 for 1899-12-29. The fraction is taken as a positive
        // time, 0.25 × 24 = 6:00, not subtracted, which would give 1899-12-28 18:00.
        QTest::newRow("before day zero") << -1.25 << "1899-12-29 06:00:00";
        // 0.104166666664 × 24 hours = 2.5 hours, which is 02:30.
        QTest::newRow("a night in spring") << 39537.104166666664 << "2008-03-30 02:30:00";
        // This value is about 0.001 seconds before 02:30, and it rounds to the nearest second.
        QTest::newRow("just short of a second") << 39537.104166655 << "2008-03-30 02:30:00";
        // 0.9999999 of a day is 86399.991 seconds, which rounds to 86400, midnight of the next
        // day.
        QTest::newRow("rounds into the next day") << 39537.9999999 << "2008-03-31 00:00:00";
        // 2958465 days after day zero is 9999-12-31, and 0.999988426 × 86400 = 86399 seconds,
        // which is 23:59:59.
        QTest::newRow("last second Jet holds") << 2958465.999988426 << "9999-12-31 23:59:59";
    }
    void jetDates()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(jetDateText(value), text);
    }

    // Calls the program must reject: no arguments, an option it does not know, and more than one
    // database.
    void commandLineMistakesShowTheUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--force", "."};
        QTest::newRow("two databases") << QStringList{"a.mdb", "b.mdb"};
    }
    void commandLineMistakesShowTheUsage()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(kConverter, args);
        QVERIFY(p.waitForFinished(60000));
        // Exit code 2 marks a usage mistake, apart from the 1 returned for input that cannot be
        // converted.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Использование: courseshell-convert"));
    }

    void backupNames_data()
    {
        // An entry "name=content" writes a file, and an entry "name->target" makes a symbolic link
        // to the target.
        QTest::addColumn<QStringList>("present");  // "name=content"
        QTest::addColumn<QString>("chosen");
        QTest::newRow("free") << QStringList{} << "Base.jet4.mdb";
        // The first backup name holds other content, so the number 2 is added.
        QTest::newRow("taken by another file") << QStringList{"Base.jet4.mdb=other"} << "Base.jet4-2.mdb";
        QTest::newRow("two taken") << QStringList{"Base.jet4.mdb=other", "Base.jet4-2.mdb=another"}
                                   << "Base.jet4-3.mdb";
        // Base.jet4-2.mdb has the same content as Base.mdb ("jet"), so that name is chosen again
        // instead of the number 3.
        QTest::newRow("same content reused") << QStringList{"Base.jet4.mdb=other", "Base.jet4-2.mdb=jet"}
                                             << "Base.jet4-2.mdb";
        // A link is never taken: one to the database itself has the same
        // content, and the original would be replaced with nothing kept.
        QTest::newRow("a link to the database") << QStringList{"Base.jet4.mdb->Base.mdb"} << "Base.jet4-2.mdb";
        // A broken link at the first name is passed over too.
        QTest::newRow("a link leading nowhere") << QStringList{"Base.jet4.mdb->none.mdb"} << "Base.jet4-2.mdb";
    }
    void backupNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        Folder folder;
        // Every case also has the database itself, with the content "jet".
        present << "Base.mdb=jet";
        for (const QString& p : present) {
            if (p.contains("->")) {
                // The part after "->" is the link's target, and the part before it is the link's
                // name.
                QVERIFY(QFile::link(folder.dir.filePath(p.section("->", 1)), folder.dir.filePath(p.section("->", 0, 0))));
                continue;
            }
            QFile f(folder.dir.filePath(p.section('=', 0, 0)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(p.section('=', 1).toUtf8());
        }
        // Only the name chosen is checked; nothing is converted.
        QCOMPARE(backupPathFor(folder.base()), folder.dir.filePath(chosen));
    }

    // A user's link at the kept copy's name, to the database itself: the
    // original is kept under the next name, the link stays as it was, and
    // the new database is built where no user can put a name in its way.
    void linkAtTheBackupNameKeepsTheOriginal()
    {
        // A link named Base.jet4.mdb points at Base.mdb itself before a fixture course is
        // converted.
        Folder folder;
        const QByteArray jet = "stands for the original Jet file";
        QFile f(folder.base());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jet);
        f.close();
        // QFile::link takes the target first and the link's name second.
        QVERIFY(QFile::link(folder.base(), folder.dir.filePath("Base.jet4.mdb")));
        FixtureSource source;
        fillCourse(source);
        const ConversionResult r = replaceWithSqlite(source, folder.base(), ConvertOptions{}, {});
        // The link's name is passed over, so the original goes to the next name.
        QCOMPARE(QFileInfo(r.backup).fileName(), QString("Base.jet4-2.mdb"));
        QCOMPARE(fileBytes(r.backup), jet);
        // The link is still a link; it was neither followed nor replaced.
        QVERIFY(QFileInfo(folder.dir.filePath("Base.jet4.mdb")).isSymLink());
        // The link, the backup and the new database are the only entries, because filesIn() lists
        // the link among the files.
        QCOMPARE(filesIn(folder.dir.path()), (QStringList{"Base.jet4-2.mdb", "Base.jet4.mdb", "Base.mdb"}));
        // No directory is left in the folder after the conversion.
        QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The new database opens read-only under the original name.
        QVERIFY(Readback(folder.base()).ok());
    }
};

// Runs the test class with a QCoreApplication and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(ConverterTest)
#include "tst_converter.moc"
