#pragma once
// The course tables as a PostgreSQL server holds them, the server's CInt,
// and the translation of the screens' query text into the server's SQL.
//
// Every identifier is quoted: unquoted names fold to lower case there, and
// an unquoted `user` is the current role's name, not the column. Each table
// has a hidden row identity, a bigserial column that is none of the declared
// fields: the snapshot reads rows in its order and stores them back by it,
// as the file engine does with its rowid.
#include "platform/db/CourseSchema.h"

// The hidden row identity's column.
extern const char* const kServerRowColumn;  // "courseshell_row"

// CREATE TABLE for the server.
QString createServerTableSql(const CourseTable& table);
// CInt(text) and CInt(double precision) as server functions, with the
// rounding and the error texts of the file engine's CInt.
QString serverCIntSql();
// The screens' query text in the server's SQL: course table and field names,
// bare or in brackets, quoted in their declared case; string literals,
// quoted identifiers and everything else kept.
QString translateQueryForServer(const QString& sql);
