// Builds the course database Base.mdb from the course tables and the SQL
// text of its rows, protected by the database password of the course
// connection string; or prints the course tables' SQL, for tools that load
// the rows into a database of their own.
//   course-db <Base.sql> <Base.mdb>
//   course-db --schema
#include "platform/core/ConnectionString.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/DatabaseFile.h"
#include "platform/core/ShellError.h"
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--schema") == 0) {
        std::fputs(courseSchemaSql().toUtf8().constData(), stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: course-db <rows.sql> <output.mdb>\n       course-db --schema\n");
        return 2;
    }
    try {
        QFile source(QFile::decodeName(argv[1]));
        if (!source.open(QIODevice::ReadOnly))
            throw ShellError(QStringLiteral("cannot read %1").arg(source.fileName()));
        const QString password =
            ConnectionString(kCourseConnectionString).value(QStringLiteral("Jet OLEDB:Database Password"));
        writeCourseDatabaseFile(QFile::decodeName(argv[2]), QString::fromUtf8(source.readAll()), password);
    } catch (const ShellError& e) {
        std::fprintf(stderr, "course-db: %s\n", e.what());
        return 1;
    }
    return 0;
}
