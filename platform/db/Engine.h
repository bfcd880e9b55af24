#pragma once
// What an engine of the course database offers the datasets. A connection
// picks its engine once, when it opens (DbConnection); the snapshot reader,
// the row writer, the table check and the write transaction are written
// once against this interface, and nothing above it asks which engine it
// is on. Every failure is a DatabaseError worded for the user, naming the
// database and `what`, the table or query concerned.
#include "platform/db/DatabaseError.h"
#include "platform/db/DbField.h"
#include <QVariantList>
#include <memory>

class JudgingServer;

// A column of a table as the engine lists it: its declared type, and
// whether the engine fills it as a counter.
struct TableColumn {
    QString name;
    QString type;
    bool counter = false;
};

// A column a query returns: its name, and the table and column it reads
// (empty for a computed one).
struct QueryColumn {
    QString name;
    QString table;
    QString origin;
};

// The rows of one statement, one at a time.
class EngineRows {
public:
    virtual ~EngineRows() = default;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual QString text(int column) const = 0;
    // The text's UTF-8 bytes as the engine holds them, valid until next().
    virtual QByteArrayView utf8(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // The server that signs in, judges and stores the tests itself, where
    // there is one (a lab's workstation); null where the program decides
    // from the rows it reads.
    virtual JudgingServer* judgingServer() { return nullptr; }

    // How messages name the database: the file's path, or the server's
    // host:port/database.
    virtual QString databaseName() const = 0;
    // How long a statement waits for another connection's lock.
    virtual void setLockWait(int ms) = 0;

    // The columns of `table` (its name compared without letter case), empty
    // when there is no such table; `stored` gets the name it is stored under.
    virtual QList<TableColumn> tableColumns(const QString& table, QString& stored) = 0;
    // Whether a column of declared `type` holds a field of `kind`.
    virtual bool typeFits(FieldKind kind, const QString& type, bool counter) const = 0;
    // Columns a course table holds beyond the declared fields (a row
    // identity the engine does not keep by itself).
    virtual QList<FieldDef> hiddenColumns() const { return {}; }

    // The engine's SQL: the expression naming a stored row, the n-th
    // parameter (from 1), a comparison of a column with parameter n that
    // holds for two Nulls too, and the screens' query text as the engine
    // reads it.
    virtual QString rowIdentity() const = 0;
    virtual QString parameter(int n) const = 0;
    virtual QString sameValue(const QString& column, int n) const = 0;
    virtual QString dialect(const QString& sql) const { return sql; }

    // The columns `sql` would return; nothing is run.
    virtual QList<QueryColumn> describe(const QString& sql, const QString& what) = 0;
    // Runs one statement (a text holding a second one is refused) with its
    // parameters bound; `writing` chooses the wording of lost changes.
    virtual std::unique_ptr<EngineRows> query(const QString& sql, const QVariantList& params, const QString& what,
                                              bool writing = false) = 0;
    // Runs a query as far as its first row and reads nothing: a row the
    // query's order cannot take fails here as a read of every row would.
    // An engine may skip the run where it knows the stored rows have not
    // changed since the same query last ran without fault.
    virtual void runToFirstRow(const QString& sql, const QString& what);
    // Runs one statement; returns the rows it changed.
    virtual int execute(const QString& sql, const QVariantList& params, const QString& what) = 0;

    // One write: a second writer waits for the first to end. commit() is
    // known to have taken effect, or to have not, when it returns or throws,
    // even where the reply to it is lost (the engine settles that, taking
    // back what noteUndo() recorded if the user was told it failed).
    virtual void begin(const QString& what) = 0;
    virtual void commit(const QString& what) = 0;
    virtual void rollback() noexcept = 0;
    // A statement that takes back a part of the open write.
    virtual void noteUndo(const QString& sql, const QVariantList& params) = 0;
    // Within the open write: keeps other writers from storing into `table`
    // until the write ends, readers reading on.
    virtual void holdTable(const QString& table, const QString& what) = 0;
    // Within the open write: the counters among `fields` of `table` go on
    // after the largest value stored, as if no larger one had ever been
    // given; taken back with the write.
    virtual void restartCounters(const QString& table, const QList<FieldDef>& fields, const QString& what) = 0;
};

// An identifier in double quotes, as both engines read it.
QString quoteIdentifier(const QString& name);
