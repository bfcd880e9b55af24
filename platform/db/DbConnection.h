#pragma once
// One connection to the course database, opened from the course connection
// string: Provider selects our engines, Data Source names the course file
// (resolved against the current directory), and the database password must
// open it (CourseFile). The file holds the course's tables, and the
// connection works on it with the file engine; or it holds the address of
// the course's database on a PostgreSQL server, and the connection works
// there with the server engine. The engine is chosen here, once, when the
// connection opens; the datasets work through it without asking which it is.
#include "platform/core/ConnectionString.h"
#include "platform/db/DatabaseError.h"
#include <QList>
#include <QObject>
#include <memory>

class Dataset;
class Engine;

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

    // Whether the connection may open a lab workstation's course, which the
    // server only signs in, tests and shows results through (the screens
    // may; a tool that reads or changes the course itself may not, and is
    // told so). Off by default.
    void setAcceptsWorkstation(bool on) { acceptsWorkstation_ = on; }

    void open();   // no-op when open; throws DatabaseError
    void close();  // closes its datasets, then disconnects
    bool connected() const { return engine_ != nullptr; }

    // Valid after a successful open.
    QString filePath() const { return path_; }
    QString fileName() const;
    bool readOnly() const { return readOnly_; }
    // Where the course database is, as messages name it: the file's path,
    // or the server's host:port/database.
    QString databaseName() const;
    // The engine the connection works through; null when closed.
    Engine* engine() const { return engine_.get(); }

private:
    friend class Dataset;
    void attach(Dataset* ds) { datasets_.append(ds); }
    void detach(Dataset* ds) { datasets_.removeAll(ds); }
    void datasetClosed();

    QString connectionString_;
    QString path_;
    bool keep_ = true;
    bool readOnly_ = false;
    bool closing_ = false;
    bool acceptsWorkstation_ = false;
    int busyMs_ = 15000;
    std::unique_ptr<Engine> engine_;
    QList<Dataset*> datasets_;
};
