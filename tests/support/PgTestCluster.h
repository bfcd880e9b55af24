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
    PgTestCluster();  // starts it; on failure running() is false and error() says why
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
    // Runs `sql` through psql as the superuser; false and the output on failure.
    bool psql(const QString& sql, const QString& database = QStringLiteral("postgres"), QString* output = nullptr) const;

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;
    bool start();
    void stop();

    std::unique_ptr<QTemporaryDir> dir_;
    QString data_;
    QString binDir_;
    int port_ = 0;
    bool running_ = false;
    bool asRoot_ = false;
    QString error_;
};
