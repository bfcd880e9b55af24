#include "tests/support/PgFaultProxy.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// CommandComplete carrying the tag "COMMIT".
const QByteArray kCommitDone = QByteArray("C\0\0\0\x0b" "COMMIT\0", 12);

struct Pair {
    int client;
    int server;
};

// Returns a socket connected to the server on loopback, or -1, closing the socket if connect
// fails.
int connectToServer(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return s;
    if (s >= 0)
        ::close(s);
    return -1;
}

void closePair(Pair& p)
{
    ::close(p.client);
    ::close(p.server);
}

} // namespace

PgFaultProxy::PgFaultProxy(int serverPort) : serverPort_(serverPort)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 in a lets the system choose a free port, which getsockname then reads back for port_.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        qFatal("the fault relay cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
}

PgFaultProxy::~PgFaultProxy()
{
    // loop checks stop_ after each poll of at most 20 ms, so join returns soon after.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void PgFaultProxy::cutAfterCommitReply(bool thenRefuse)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cutCommit_ = true;
    refuseAfterCut_ = thenRefuse;
}

void PgFaultProxy::cutBefore(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cutText_ = text;
}

void PgFaultProxy::setRefusing(bool on)
{
    refusing_ = on;
}

void PgFaultProxy::loop()
{
    std::vector<Pair> pairs;
    char buffer[65536];
    while (!stop_) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 20) < 0)
            continue;
        // Read after the wait: a connection made once refusing stopped is
        // relayed.
        const bool refusing = refusing_;
        // While refusing, every open pair is closed this round, so no connection outlives one
        // poll.
        bool cutAll = refusing;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = client >= 0 && !refusing ? connectToServer(serverPort_) : -1;
            // The new pair's entries get no events, so fds keeps the layout read below; its data
            // is first read next round.
            if (server >= 0) {
                pairs.push_back({client, server});
                fds.push_back({client, 0, 0});  // nothing to read yet
                fds.push_back({server, 0, 0});
            }
            else if (client >= 0)
                ::close(client);
        }
        std::vector<bool> dead(pairs.size(), false);
        for (size_t i = 0; i < pairs.size() && !cutAll; ++i) {
            for (int side = 0; side < 2; ++side) {
                // fds[0] is the listener; pair i's client and server sit at 1+2i and 2+2i.
                const pollfd& f = fds[1 + 2 * i + size_t(side)];
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = side == 0 ? pairs[i].client : pairs[i].server;
                const int to = side == 0 ? pairs[i].server : pairs[i].client;
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                // Zero means the peer closed and negative an error; the pair's other side is then
                // not read this round.
                if (n <= 0) {
                    dead[i] = true;
                    break;
                }
                const QByteArray chunk = QByteArray::fromRawData(buffer, qsizetype(n));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Side 1 is server to client. Only one recv chunk is searched, so a pattern
                    // split across two reads is not found.
                    const bool hit = side == 1 ? cutCommit_ && chunk.contains(kCommitDone)
                                               : !cutText_.isEmpty() && chunk.contains(cutText_);
                    // Clearing the trigger here makes each cut fire once per arming.
                    if (hit) {
                        if (side == 1) {
                            cutCommit_ = false;
                            if (refuseAfterCut_)
                                refusing_ = true;
                        } else {
                            cutText_.clear();
                        }
                        ++cuts_;
                        cutAll = true;
                        break;
                    }
                }
                if (::send(to, buffer, size_t(n), MSG_NOSIGNAL) != n)
                    dead[i] = true;
            }
        }
        // Counting down keeps the indices of pairs not yet visited valid after erase.
        for (size_t i = pairs.size(); i-- > 0;) {
            if (cutAll || dead[i]) {
                closePair(pairs[i]);
                pairs.erase(pairs.begin() + qsizetype(i));
            }
        }
    }
    for (Pair& p : pairs)
        closePair(p);
}
