#pragma once
// Where a course database on a PostgreSQL server is: host, port, database
// and role, and the role's password or none (then the course's database
// password of the connection string serves as the role's password). Written
// as a PostgreSQL URI, postgresql://ROLE[:PASSWORD]@HOST[:PORT]/DATABASE,
// with a password percent-encoded.
//
// A lab's workstations reach the course through a role of their own that
// may only call the server's functions; their address is marked so, with
// "?courseshell=workstation" after the database. Only what works through
// those functions may take such an address: everything else is refused
// with a message that says where the course's owner works from.
#include <QString>

struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString role;
    QString password;
    bool hasPassword = false;
    bool workstation = false;

    enum class Accept { OwnerOnly, Workstation };
    // Throws DatabaseError naming what is wrong with the text, or, unless
    // `accept` says so, that it is a workstations' address.
    static ServerAddress fromUri(const QString& uri, Accept accept = Accept::OwnerOnly);
    QString toUri() const;
    // How messages name the server: "host:port/database".
    QString displayName() const;

    // The workstation role's limits, name and value: the move makes them
    // the role's defaults on the course database. A role may change its own
    // defaults, so a workstation's connection sets them again (with the
    // transaction defaults a changed role could spoil), which takes
    // precedence. lock_timeout is the session's own (PgSession).
    struct Setting {
        const char* name;
        const char* value;
    };
    static const QList<Setting>& workstationSettings();
    // For a workstation's address, the settings as libpq's "-c name=value"
    // options; empty for the owner's.
    QString sessionOptions() const;
};
