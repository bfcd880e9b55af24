#pragma once
// A course database grown to a lab's history: `results` results of `users`
// students spread over a thousand days, stored straight into the file.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <sqlite3.h>

inline void fillHistory(const QString& path, int results, int users)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rezult (user, result, datatest) VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < results; ++i) {
        const QByteArray user = "student" + QByteArray::number(i % users);
        const QByteArray result = QByteArray::number((i * 37) % 101);
        // Results spread over a thousand days, at every second of the day.
        const QByteArray date = QDateTime(QDate(2024, 1, 1).addDays(i % 1000), QTime(0, 0).addSecs(i * 13 % 86400))
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, 1, user.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, result.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO Users (Login, Password, Fam, Imya, Otch, \"Group\") VALUES (?, 'secret', "
                           "'Фамилия', 'Имя', 'Отчество', 'ТК-21')", -1, &st, nullptr);
    for (int i = 0; i < users; ++i) {
        const QByteArray login = "student" + QByteArray::number(i);
        sqlite3_bind_text(st, 1, login.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
