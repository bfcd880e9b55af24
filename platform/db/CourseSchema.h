#pragma once
// The course database's tables, declared once. The sample database
// builder, the converter and the checks of an opened course table all read
// them from here; each screen's datasets declare their own view of them
// (sizes a value is cut to, grid titles).
#include "platform/db/DbField.h"
#include <QString>
#include <vector>

struct CourseTable {
    QString name;
    QList<FieldDef> fields;  // name, kind and, for text, the size in characters
    // A course may lack it: made where it is missing, never required.
    bool optional = false;
};

// Users, Vopros, Rezult and the optional Otvety, in that order.
const std::vector<CourseTable>& courseTables();
// The table of that name, or null. Names compare as the engines compare
// them: without regard to letter case.
const CourseTable* courseTable(const QString& name);

// The table's CREATE TABLE statement for the file engine (SQLite).
QString createTableSql(const CourseTable& table);
// All of them, each ended by a semicolon and a line break.
QString courseSchemaSql();
