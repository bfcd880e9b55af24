#pragma once
// A course database moved onto a PostgreSQL server: the tables and CInt
// created there, every row copied with its codes (new codes continue after
// the largest), in one transaction, so that the server holds the whole
// course or nothing of it. And the file that then stands in the course
// folder in the database's place: the server's address, behind the
// course's database password.
#include "platform/db/pg/ServerAddress.h"
#include <QMap>

class Engine;
class PgSession;

// Rows copied per table from the course database `source`. Throws
// DatabaseError naming the server or the source; the server database must
// hold none of the course tables yet.
QMap<QString, int> copyCourseToServer(Engine& source, PgSession& target);
// The file holding only `address`, protected by `password`; complete or not
// at all.
void writeServerAddressFile(const QString& path, const ServerAddress& address, const QString& password);
// The key of the address in the file's metadata table.
extern const char* const kServerAddressKey;  // "server"
