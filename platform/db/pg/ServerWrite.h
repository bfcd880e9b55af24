#pragma once
// A write on the server whose outcome is known even when the reply to its
// COMMIT is lost. begin() notes the transaction's id; should the connection
// drop during commit(), the server is asked, once it answers, whether that
// transaction committed. If it answers at once, commit() returns or throws
// by the answer. If not, commit() throws, the write is "in doubt", and
// before the session's next statement the answer is fetched (settle()): if
// it committed, the write is taken back by the statements noted for it,
// so that what is stored is what the user was told, and the store tried
// again stores once. Each store notes its own undo: a new row is deleted,
// an edit set back where it still holds this write's values, a deleted row
// put back, a copied course's tables dropped.
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class PgConnection;

class ServerWrite {
public:
    explicit ServerWrite(PgConnection& connection) : c_(connection) {}

    void begin(const QString& what);
    void commit(const QString& what);
    void rollback() noexcept;
    // A statement that takes back a part of the open write.
    void noteUndo(const QString& sql, const QVariantList& params);
    // Learns what became of a write in doubt, taking it back if it
    // committed; false while the server cannot say.
    bool settle();
    bool inDoubt() const { return inDoubt_.has_value(); }

private:
    enum class Outcome { Committed, Aborted, Unknown };
    struct Undo {
        QString sql;
        QVariantList params;
    };
    struct Write {
        quint64 xid = 0;
        int backend = 0;
        QList<Undo> undo;
    };
    Outcome ask(bool takeBack);

    PgConnection& c_;
    Write open_;
    std::optional<Write> inDoubt_;
};
