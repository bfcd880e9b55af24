#pragma once
// The course database file, Base.mdb: what kind of file it is (missing, an
// Access file not yet converted, not a database of this program, or ours),
// whether the database password of the connection string opens it, and
// whether it holds the course's tables or the address of the course's
// database on a server. The program's connection and the converter both
// open it here, by the same rules.
#include <QString>

struct sqlite3;

class CourseFile {
public:
    // Opens the file and checks `password` against the salted hash the file
    // stores; a file without a password record opens to an empty password
    // only. Throws DatabaseError: FileMissing, NotADatabase, JetFormat,
    // WrongPassword, or the engine's refusal to open it. A file another
    // connection is writing is waited for up to `lockWaitMs`.
    CourseFile(const QString& path, const QString& password, bool readOnly, int lockWaitMs = 15000);
    ~CourseFile();
    CourseFile(const CourseFile&) = delete;
    CourseFile& operator=(const CourseFile&) = delete;

    QString path() const { return path_; }
    // The server address the file holds instead of the tables; empty when
    // it holds the tables.
    QString serverAddress() const { return address_; }
    sqlite3* handle() const { return db_; }
    // The open handle, which the caller then closes.
    sqlite3* release();

private:
    QString path_;
    QString address_;
    sqlite3* db_ = nullptr;
};

// Raises the DatabaseError that says what the file at `path` is when it is
// not a course database file of this program (missing, unreadable, an
// Access file, another kind of file); returns when it is one.
void checkCourseFileKind(const QString& path);
