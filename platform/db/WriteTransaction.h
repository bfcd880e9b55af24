#pragma once
// One write to the course database: begun on construction, so that a
// second writer waits for the first instead of failing half-way; committed
// by commit(); rolled back when left without it, by an error or otherwise.
// Raises DatabaseError, worded for `what`, the table concerned. Whether a
// commit whose reply was lost took effect is the engine's to settle.
#include <QString>
#include <QVariantList>

class DbConnection;
class Engine;

class WriteTransaction {
public:
    WriteTransaction(DbConnection* connection, const QString& what);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // The engine the write runs on.
    Engine& engine() const { return *engine_; }
    void commit();

private:
    Engine* engine_ = nullptr;
    QString what_;
    bool open_ = false;
};
