#pragma once
// A course on a server set up for a computer lab: the workstation role's
// functions and grants (converter/workstation.sql, one transaction, as the
// course's owner), the role's own limits, and the two kinds of folder. A
// workstations' folder holds in Base.mdb only the workstation role's
// address; every former database file of the folder is moved out of it. A
// teacher's console folder holds the owner's address.
#include "platform/db/pg/ServerAddress.h"
#include <QMap>
#include <QStringList>

class PgSession;

// The role workstations sign in as: "ROLE[:PASSWORD]" of the command line on
// the owner's server and database (no password: the course's database
// password, as for the owner).
ServerAddress workstationAddress(const ServerAddress& owner, const QString& rolePassword);

// Before anything moves: the workstation role exists, can log in with its
// password, has no attribute, membership or object that would give it more
// than the functions, and has a connection limit. Throws ShellError naming
// what to do on the server.
void checkWorkstationRole(PgSession& owner, const ServerAddress& workstation);

// The workstation role's functions and grants, as the course's owner, in
// one transaction; then the role's own settings (statement, lock and idle
// time-outs), made by the role itself on this database.
void setUpWorkstations(PgSession& owner, const ServerAddress& workstation);
// The text of converter/workstation.sql for this role and database.
QString workstationSql(const ServerAddress& workstation);

struct WorkstationFolder {
    QString database;     // Base.mdb, now the workstation address
    QStringList movedOut; // former database files, where they are now
};
// Base.mdb of `folder` becomes the workstation address; every other *.mdb
// of the folder goes to `keepDir` (empty: beside the folder), named after
// the folder. Throws ShellError, then the folder is as it was.
WorkstationFolder makeWorkstationFolder(const QString& folder, const ServerAddress& workstation,
                                        const QString& keepDir);

// A teacher's folder: Base.mdb holding the owner's address, once the server
// answers with the course there. Throws ShellError.
QString makeConsoleFolder(const QString& folder, const ServerAddress& owner);

// The files `makeWorkstationFolder` would move, and where to: `keepDir`, or
// beside the folder, each named "<folder>-<file>".
QList<QPair<QString, QString>> formerDatabaseFiles(const QString& folder, const QString& keepDir);
QString movedOutPath(const QString& folder, const QString& keepDir, const QString& fileName);

struct LabMoveResult {
    QMap<QString, int> rows;  // per table
    WorkstationFolder folder;
};
// The whole --to-server ... --workstations: checks the role first, moves the
// course, sets up the functions, makes `folder` the workstations' folder.
// On a fault after the move the folder and the server are put back as they
// were. Throws ShellError or DatabaseError.
LabMoveResult moveCourseForLab(const QString& folder, const ServerAddress& owner, const ServerAddress& workstation,
                               const QString& keepDir);
