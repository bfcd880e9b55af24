#pragma once
// A failure reported by a PostgreSQL server, by its SQLSTATE, as the user
// reads it: a lock waited for too long, the connection lost, a table or
// field missing, access refused, a read-only database, a full disk, a
// refused value; each names the server and what was lost.
#include "platform/db/DatabaseError.h"

struct ServerErrorContext {
    QString server;  // host:port/database
    QString role;
    int lockWaitMs = 0;
    QString what;    // the table or query concerned
    bool writing = false;
};

DatabaseError serverError(const ServerErrorContext& context, const QString& sqlState, const QString& message);
