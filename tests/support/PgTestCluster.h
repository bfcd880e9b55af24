#pragma once
// A throwaway PostgreSQL 15 cluster for the suites: initdb into a temporary
// directory, the server on a free port of 127.0.0.1 only (its socket in the
// same directory), stopped and removed when the fixture goes, and by a
// watcher process should the test process die first. The server refuses to
// run as root, so as root it runs as the unprivileged user "nobody". A
// cluster the machine already has is never used or touched.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgTestCluster {
public:
    enum class Durability { Throwaway, AsAServer };
    // Starts it; on failure running() is false and error() says why. A
    // throwaway cluster skips flushing to disk, which the suites do not
    // need; AsAServer flushes every commit, as a lab's server does.
    explicit PgTestCluster(Durability durability = Durability::Throwaway);
    ~PgTestCluster();
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    bool running() const { return running_; }
    QString error() const { return error_; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    // The cluster's superuser and its password (password authentication
    // over TCP, as a lab server has it).
    QString superuser() const { return QStringLiteral("courseshell_admin"); }
    QString password() const { return QStringLiteral("Adm1n#pw"); }
    // postgresql://superuser:password@127.0.0.1:port/database
    QString uri(const QString& database = QStringLiteral("postgres")) const;
    // Stops the server as its administrator would (sessions ended), and
    // starts it again on the same port with the same data.
    bool stopServer();
    bool startServer();
    // Runs `sql` through psql as the superuser; false and the output on failure.
    bool psql(const QString& sql, const QString& database = QStringLiteral("postgres"), QString* output = nullptr) const;

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;
    bool start();
    bool launch();
    void stop();

    std::unique_ptr<QTemporaryDir> dir_;
    QString data_;
    QString binDir_;
    int port_ = 0;
    bool running_ = false;
    bool asRoot_ = false;
    bool serverUp_ = false;
    Durability durability_;
    QString error_;
};
