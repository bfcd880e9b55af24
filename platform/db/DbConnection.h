#pragma once
// One connection to the course database, opened from the course connection
// string: Provider selects our engine (SQLite under the file's own name),
// Data Source is resolved against the current directory, and the database
// password must match the salted hash the file stores. Every connection has
// a busy timeout, so that a writer waits for another instead of failing, and
// CInt registered.
//
// The file may hold, instead of the tables, the address of the course
// database on a PostgreSQL server (a "server" row in its metadata table,
// behind the same password). Opening such a file connects to the server,
// with the course's database password as the role's password when the
// address holds none; the datasets then read and store there. Every screen
// has a connection of its own and a lab's server would otherwise hold
// several per workstation (more than a default server accepts from 30
// workstations), so the connections of one program share one session per
// server database. Nothing tells them apart: each write's transaction ends
// within the call that began it, and each dataset reads its own snapshot.
#include "platform/core/ConnectionString.h"
#include "platform/db/DatabaseError.h"
#include <QList>
#include <QObject>
#include <memory>

struct sqlite3;
class Dataset;
class PgSession;

class DbConnection : public QObject {
    Q_OBJECT
public:
    explicit DbConnection(QObject* parent = nullptr, QString connectionString = kCourseConnectionString);
    ~DbConnection() override;

    // false: the connection closes itself when none of its datasets is open.
    void setKeepConnection(bool keep) { keep_ = keep; }
    bool keepConnection() const { return keep_; }
    // How long a statement waits for another connection's lock; applies at
    // once when connected.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyMs_; }

    void open();   // no-op when open; throws DatabaseError
    void close();  // closes its datasets, then disconnects
    bool connected() const { return handle_ != nullptr || server_ != nullptr; }

    // Valid after a successful open.
    QString filePath() const { return path_; }
    QString fileName() const;
    bool readOnly() const { return readOnly_; }
    // The file engine's handle; null when the course is on a server.
    sqlite3* handle() const { return handle_; }
    // The server session when the course is on a server, else null. The
    // connections of one program to the same server database share one
    // session; it waits for locks as long as the connection asking for it.
    PgSession* server() const;
    // Where the course database is, as messages name it: the file's path,
    // or the server's host:port/database.
    QString databaseName() const;

    // The error for a failed engine call, worded for the user. `what` names
    // the table (or query) concerned; `writing` chooses the wording of lost
    // changes.
    DatabaseError errorFor(int rc, const QString& what, bool writing) const;

private:
    friend class Dataset;
    void attach(Dataset* ds) { datasets_.append(ds); }
    void detach(Dataset* ds) { datasets_.removeAll(ds); }
    void datasetClosed();
    void checkFile() const;
    // Returns the server address the file holds, empty when none.
    QString checkPassword(const QString& password);
    void connectServer(const QString& address, const QString& password);
    static int waitForLock(void* self, int attempt);

    QString connectionString_;
    QString path_;
    bool keep_ = true;
    bool readOnly_ = false;
    bool closing_ = false;
    int busyMs_ = 15000;
    qint64 busySince_ = 0;  // steady clock, ms: when the current wait began
    sqlite3* handle_ = nullptr;
    std::shared_ptr<PgSession> server_;
    QList<Dataset*> datasets_;
};
