#pragma once
// Moving a course database onto a PostgreSQL server and back. To the
// server: the tables, CInt and every row with its codes go into an empty
// server database, then Base.mdb becomes the file that holds the server's
// address (the former file kept beside it as Base.sqlite.mdb). Back: the
// server's rows are written into a new Base.mdb (the address kept beside it
// as Base.server.mdb). Either changes nothing on any error: the server
// database is left empty, the folder as it was.
#include "platform/db/pg/ServerAddress.h"
#include <QMap>

struct ServerMoveResult {
    QString database;  // Base.mdb
    QString kept;      // the former Base.mdb, kept
    QMap<QString, int> rows;  // per table
};

// Raise ShellError (DatabaseError) worded for the user.
ServerMoveResult moveCourseToServer(const QString& database, const ServerAddress& address);
ServerMoveResult moveCourseFromServer(const QString& database);
