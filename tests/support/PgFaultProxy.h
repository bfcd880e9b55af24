#pragma once
// A relay on 127.0.0.1 between the program and the test cluster that fails
// as networks and servers do, at the moment a test chooses: the connection
// cut just after the server sent its reply to a COMMIT (the write done, the
// reply lost), cut as a given statement goes out (it never arrives), or
// new connections refused (the server unreachable). It runs in a thread of
// its own, since the program blocks in the server's client library.
#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

class PgFaultProxy {
public:
    explicit PgFaultProxy(int serverPort);
    ~PgFaultProxy();
    PgFaultProxy(const PgFaultProxy&) = delete;
    PgFaultProxy& operator=(const PgFaultProxy&) = delete;

    int port() const { return port_; }

    // One shot: the next server reply holding the completion of a COMMIT is
    // swallowed and every relayed connection cut; `thenRefuse` keeps the
    // server unreachable from then on, until setRefusing(false).
    void cutAfterCommitReply(bool thenRefuse = false);
    // One shot: the next client message holding `text` is swallowed and
    // every relayed connection cut.
    void cutBefore(const QByteArray& text);
    // While on, relayed connections are cut and new ones closed at once.
    void setRefusing(bool on);
    // How many cuts the one-shot faults made.
    int cuts() const { return cuts_; }

private:
    void loop();

    int serverPort_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<int> cuts_{0};
    std::mutex mutex_;
    bool cutCommit_ = false;
    bool refuseAfterCut_ = false;
    QByteArray cutText_;
    std::thread thread_;
};
