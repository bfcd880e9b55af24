#pragma once
// Where a course database on a PostgreSQL server is: host, port, database
// and role, and the role's password or none (then the course's database
// password of the connection string serves as the role's password). Written
// as a PostgreSQL URI, postgresql://ROLE[:PASSWORD]@HOST[:PORT]/DATABASE,
// with a password percent-encoded.
#include <QString>

struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString role;
    QString password;
    bool hasPassword = false;

    // Throws DatabaseError naming what is wrong with the text.
    static ServerAddress fromUri(const QString& uri);
    QString toUri() const;
    // How messages name the server: "host:port/database".
    QString displayName() const;
};
