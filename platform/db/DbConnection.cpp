/*
 * Turns the connection string into a course file path and chooses the engine. It uses the file's
 * own engine when the course file holds no server address, and otherwise a server or workstation
 * engine for that address. Datasets register through attach and detach. close() closes every
 * registered dataset before dropping the engine, and datasetClosed() lets the connection
 * disconnect itself when keep_ is off and no dataset is active.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Engine.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/WorkstationEngine.h"
#include "platform/db/sqlite/CourseFile.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

const QString kProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

// ADO's Mode values that grant no writing.
bool modeIsReadOnly(const QString& mode)
{
    const QString m = mode.toLower();
    // Example: "Read" gives true; "ReadWrite", "Share Deny Write" or an empty mode gives false.
    return m.contains(QLatin1String("read")) && !m.contains(QLatin1String("write"));
}

} // namespace

DbConnection::DbConnection(QObject* parent, QString connectionString)
    : QObject(parent), connectionString_(std::move(connectionString))
{
}

DbConnection::~DbConnection()
{
    close();
    // Datasets keep existing after the connection; clearing their pointer makes their later opens
    // throw instead of using a destroyed connection.
    for (Dataset* ds : std::as_const(datasets_))
        ds->connection_ = nullptr;
}

QString DbConnection::fileName() const
{
    return QFileInfo(path_).fileName();
}

void DbConnection::setBusyTimeout(int ms)
{
    busyMs_ = ms;
    if (engine_)
        engine_->setLockWait(ms);
}

QString DbConnection::databaseName() const
{
    return engine_ ? engine_->databaseName() : path_;
}

void DbConnection::open()
{
    if (connected())
        return;
    QString source, password;
    bool readOnly = false;
    try {
        const ConnectionString cs(connectionString_);
        // Only the one provider name is accepted, compared without letter case.
        if (cs.value(QStringLiteral("Provider")).compare(kProvider, Qt::CaseInsensitive) != 0)
            throw DatabaseError(QStringLiteral("Поставщик данных «%1» не поддерживается")
                                    .arg(cs.value(QStringLiteral("Provider"))));
        source = cs.value(QStringLiteral("Data Source"));
        password = cs.value(QStringLiteral("Jet OLEDB:Database Password"));
        readOnly = modeIsReadOnly(cs.value(QStringLiteral("Mode")));
    } catch (const DatabaseError&) {
        throw;
    } catch (const ShellError& e) {
        throw DatabaseError(e.message());
    }
    if (source.isEmpty())
        throw DatabaseError(QStringLiteral("В строке подключения не указан файл базы данных (Data Source)"));
    // A relative Data Source is resolved against the current directory; for example "sub\c.db"
    // becomes the current directory's "sub/c.db".
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path_ = QDir::cleanPath(QDir::current().absoluteFilePath(source));
    readOnly_ = readOnly;

    // Opening the file checks the password; with no server address, the file engine takes over the
    // already opened file.
    CourseFile file(path_, password, readOnly_, busyMs_);
    const QString address = file.serverAddress();
    if (address.isEmpty()) {
        engine_ = std::make_unique<SqliteEngine>(file.release(), path_, busyMs_);
        return;
    }
    ServerAddress a;
    try {
        a = ServerAddress::fromUri(address, acceptsWorkstation_ ? ServerAddress::Accept::Workstation
                                                                : ServerAddress::Accept::OwnerOnly);
    } catch (const DatabaseError& e) {
        // A bad address is reported as the file not being a usable database, naming the file.
        throw DatabaseError(QStringLiteral("Файл «%1»: %2").arg(path_, e.message()), DatabaseError::Kind::NotADatabase);
    }
    if (a.workstation)
        engine_ = std::make_unique<WorkstationEngine>(a, password, busyMs_);
    else
        engine_ = std::make_unique<PgEngine>(a, password, readOnly_, busyMs_);
}

void DbConnection::close()
{
    // Each dataset's close() calls datasetClosed(); closing_ keeps that from closing the
    // connection again partway through.
    if (closing_)
        return;
    closing_ = true;
    // Iterates over a copy, so the list may change while datasets close.
    for (Dataset* ds : QList<Dataset*>(datasets_))
        ds->close();
    closing_ = false;
    engine_.reset();
}

void DbConnection::datasetClosed()
{
    // Disconnects only when keep_ is off, no close is under way, and no attached dataset is still
    // active.
    if (keep_ || closing_ || !connected())
        return;
    for (Dataset* ds : std::as_const(datasets_))
        if (ds->active())
            return;
    close();
}
