#include "tests/support/PgTestCluster.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kUnprivileged = "nobody";

// A port of 127.0.0.1 that nothing listens on now.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString shellQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

PgTestCluster::PgTestCluster(Durability durability) : durability_(durability)
{
    binDir_ = qEnvironmentVariable("PG_BINDIR", QStringLiteral("/usr/lib/postgresql/15/bin"));
    asRoot_ = ::geteuid() == 0;
    running_ = start();
}

PgTestCluster::~PgTestCluster()
{
    stop();
}

QString PgTestCluster::uri(const QString& database) const
{
    return QStringLiteral("postgresql://%1:%2@%3:%4/%5")
        .arg(superuser(), QString::fromLatin1(QUrl::toPercentEncoding(password())), host())
        .arg(port_)
        .arg(database);
}

// Runs a server program, as "nobody" when we are root.
bool PgTestCluster::run(const QString& program, const QStringList& args, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PGPASSWORD"), password());
    env.remove(QStringLiteral("PGHOST"));
    env.remove(QStringLiteral("PGPORT"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir_ ? dir_->path() : QDir::tempPath());
    const QString exe = binDir_ + QLatin1Char('/') + program;
    if (asRoot_)
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(kUnprivileged),
                                                       QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                                                       QStringLiteral("--"), exe}
                                               + args);
    else
        p.start(exe, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString out = QString::fromUtf8(p.readAll());
    if (output)
        *output = out;
    return ok;
}

bool PgTestCluster::start()
{
    if (!QFile::exists(binDir_ + QStringLiteral("/initdb"))) {
        error_ = QStringLiteral("PostgreSQL 15 is not installed (%1/initdb); tools/setup.sh installs it").arg(binDir_);
        return false;
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/courseshell-pg-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = QStringLiteral("no temporary directory: ") + dir_->errorString();
        return false;
    }
    if (asRoot_) {
        const passwd* pw = ::getpwnam(kUnprivileged);
        const group* gr = ::getgrnam("nogroup");
        if (!pw || !gr || ::chown(QFile::encodeName(dir_->path()).constData(), pw->pw_uid, gr->gr_gid) != 0) {
            error_ = QStringLiteral("cannot give the cluster directory to %1").arg(QLatin1String(kUnprivileged));
            return false;
        }
    }
    data_ = dir_->path() + QStringLiteral("/data");
    const QString pwfile = dir_->path() + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly) || f.write(password().toUtf8()) < 0) {
            error_ = QStringLiteral("cannot write %1").arg(pwfile);
            return false;
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    QString out;
    if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data_, QStringLiteral("-U"), superuser(),
                                        QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth-local=trust"),
                                        QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--encoding=UTF8"),
                                        QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &out)) {
        error_ = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    QFile::remove(pwfile);
    // The port may be taken between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        if (launch()) {
            // Should this process die before the destructor runs, the
            // watcher stops the server and removes its directory.
            const QString pgctl = (asRoot_ ? QStringLiteral("setpriv --reuid=%1 --regid=nogroup --clear-groups -- ")
                                                 .arg(QLatin1String(kUnprivileged))
                                           : QString())
                                  + shellQuoted(binDir_ + QStringLiteral("/pg_ctl"));
            const QString watch = QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; "
                                                 "if [ -f %2/postmaster.pid ]; then %3 stop -m immediate -D %2; fi; "
                                                 "rm -rf %4")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(shellQuoted(data_), pgctl, shellQuoted(dir_->path()));
            QProcess::startDetached(QStringLiteral("setsid"), {QStringLiteral("sh"), QStringLiteral("-c"), watch});
            return true;
        }
    }
    return false;
}

bool PgTestCluster::launch()
{
    const QString quick = durability_ == Durability::Throwaway
                              ? QStringLiteral("-c fsync=off -c synchronous_commit=off -c full_page_writes=off ")
                              : QString();
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 %3"
                                           "-c max_connections=250 -c shared_buffers=16MB")
                                .arg(port_)
                                .arg(shellQuoted(dir_->path()), quick);
    QString out;
    serverUp_ = run(QStringLiteral("pg_ctl"), {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"),
                                              QStringLiteral("60"), QStringLiteral("-D"), data_, QStringLiteral("-l"),
                                              dir_->path() + QStringLiteral("/server.log"), QStringLiteral("-o"), options},
                    &out);
    if (!serverUp_) {
        QFile log(dir_->path() + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        error_ = QStringLiteral("pg_ctl start failed: ") + out + QString::fromUtf8(log.readAll());
    }
    return serverUp_;
}

bool PgTestCluster::stopServer()
{
    if (running_ && serverUp_)
        serverUp_ = !run(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                                                    QStringLiteral("fast"), QStringLiteral("-D"), data_});
    return !serverUp_;
}

bool PgTestCluster::startServer()
{
    return running_ && (serverUp_ || launch());
}

void PgTestCluster::stop()
{
    if (running_ && serverUp_)
        run(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                                       QStringLiteral("fast"), QStringLiteral("-D"), data_});
    running_ = false;
    dir_.reset();
}

bool PgTestCluster::psql(const QString& sql, const QString& database, QString* output) const
{
    return run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                        QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        QStringLiteral("-h"), host(), QStringLiteral("-p"), QString::number(port_),
                                        QStringLiteral("-U"), superuser(), QStringLiteral("-d"), database,
                                        QStringLiteral("-c"), sql},
               output);
}
