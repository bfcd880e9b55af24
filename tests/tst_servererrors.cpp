// The server's failures, by SQLSTATE, as the user reads them: each kind
// recognised, the server and the table named, and the wording of lost
// changes or of a failed read.
#include "platform/db/pg/PgErrors.h"
#include <QTest>

Q_DECLARE_METATYPE(DatabaseError::Kind)

class ServerErrorsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a SQLSTATE, the server's message and the writing flag, and expects a kind and
    // the whole text. The context in mapsEachState names the server "db:5432/course", the role
    // "teacher", 1500 and the table "Rezult", and every expected text is built from those.
    void mapsEachState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<DatabaseError::Kind>("kind");
        QTest::addColumn<QString>("text");
        using K = DatabaseError::Kind;
        // This is the tail for a failed write. Rows with writing true end in it, and rows with
        // writing false end in unread instead, so the flag alone chooses the ending.
        const QString lost = "изменения в «Rezult» не сохранены";
        const QString unread = "«Rezult» прочитать не удалось";
        // The 1500 from the context reads here as "1.5 с". The lock-timeout, deadlock and
        // serialization rows share this prefix and kind Locked, and differ only in their tail.
        const QString busy = "База данных «db:5432/course» занята другим пользователем дольше 1.5 с: ";
        QTest::newRow("lock wait timed out") << "55P03" << "canceling statement due to lock timeout" << true
                                             << K::Locked << busy + lost;
        QTest::newRow("deadlock") << "40P01" << "deadlock detected" << true << K::Locked << busy + lost;
        // The same serialization failure during a read shows that a Locked state is not tied to
        // writing: the prefix stays and the read tail follows.
        QTest::newRow("serialization") << "40001" << "could not serialize" << false << K::Locked << busy + unread;
        // Connection states (08006, 08003, 57P01, 57P03) all give kind Connection and put the
        // server's own message in parentheses between the prefix and the tail.
        QTest::newRow("connection lost") << "08006" << "server closed the connection" << true << K::Connection
                                         << "Нет связи с сервером базы данных «db:5432/course» (server closed the "
                                            "connection): " + lost;
        QTest::newRow("no connection") << "08003" << "нет соединения" << false << K::Connection
                                       << "Нет связи с сервером базы данных «db:5432/course» (нет соединения): " + unread;
        QTest::newRow("administrator shutdown") << "57P01" << "terminating connection" << true << K::Connection
                                                << "Нет связи с сервером базы данных «db:5432/course» (terminating "
                                                   "connection): " + lost;
        QTest::newRow("server starting") << "57P03" << "the database system is starting up" << false
                                         << K::Connection
                                         << "Нет связи с сервером базы данных «db:5432/course» (the database system "
                                            "is starting up): " + unread;
        // Schema rows carry no tail. A missing table quotes only the server's message, while a
        // missing field also names «Rezult» from the context.
        QTest::newRow("no table") << "42P01" << "relation \"Rezult\" does not exist" << false << K::Schema
                                  << "В базе данных «db:5432/course» нет таблицы: relation \"Rezult\" does not exist";
        QTest::newRow("no field") << "42703" << "column \"user\" does not exist" << false << K::Schema
                                  << "В базе данных «db:5432/course» нет поля (в «Rezult»): column \"user\" does not "
                                     "exist";
        // This is the only row where the role "teacher" from the context appears. The tail goes in
        // parentheses after the server's message, and the kind stays Other.
        QTest::newRow("access refused") << "42501" << "permission denied for table Rezult" << true << K::Other
                                        << "Сервер базы данных «db:5432/course» отказал роли «teacher» в доступе: "
                                           "permission denied for table Rezult (" + lost + ")";
        QTest::newRow("read-only") << "25006" << "cannot execute INSERT in a read-only transaction" << true
                                   << K::ReadOnly << "База данных «db:5432/course» доступна только для чтения: " + lost;
        QTest::newRow("disk full") << "53100" << "could not extend file" << true << K::DiskFull
                                   << "Нет места на диске сервера базы данных «db:5432/course»: " + lost;
        // BadValue rows, here 22001 and 23505, place the tail in parentheses after the server's
        // message, as the access row does.
        QTest::newRow("value too long") << "22001" << "value too long for type character varying(50)" << true
                                        << K::BadValue
                                        << "База данных «db:5432/course» не приняла значение: value too long for type "
                                           "character varying(50) (" + lost + ")";
        QTest::newRow("constraint") << "23505" << "duplicate key value" << true << K::BadValue
                                    << "База данных «db:5432/course» не приняла значение: duplicate key value (" + lost
                                           + ")";
        // CInt's own refusal reads as the function's message, not as a
        // value the database refused.
        QTest::newRow("CInt mismatch") << "22P02" << "CInt: несоответствие типов: «abc» не является числом" << false
                                       << K::Other
                                       << "Ошибка базы данных «db:5432/course» в «Rezult»: CInt: несоответствие типов: "
                                          "«abc» не является числом";
        // A state matched by no rule falls to Other, with a generic prefix that names the server
        // and the table.
        QTest::newRow("anything else") << "XX000" << "internal error" << false << K::Other
                                       << "Ошибка базы данных «db:5432/course» в «Rezult»: internal error";
    }
    void mapsEachState()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        QFETCH(bool, writing);
        QFETCH(DatabaseError::Kind, kind);
        QFETCH(QString, text);
        // The same context is used for every row; only writing varies, and it comes from the row.
        const DatabaseError e = serverError({"db:5432/course", "teacher", 1500, "Rezult", writing}, state, message);
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.message(), text);
    }
};

QTEST_GUILESS_MAIN(ServerErrorsTest)
#include "tst_servererrors.moc"
