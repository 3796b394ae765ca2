/*
 * Relays TCP connections from a loopback listener to one fixed server on a background thread, and
 * drops a relayed connection where an armed cut says. The constructor opens the listener and a
 * wake pipe before it starts run(). run() polls the pipe, the listener and both ends of every
 * pair. cutAt() arms a cut under m_armed from the test's thread, and run() takes it through
 * takeCut(); the destructor wakes run() through the pipe before joining it.
 */
#include "CuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {
struct Pair {
    int client;
    int server;
};

// Returns the connected socket or -1; host must be localhost or a dotted IPv4 address, since
// inet_pton reads no host names.
int connectTo(const QString& host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    ::inet_pton(
        AF_INET, host == QLatin1String("localhost") ? "127.0.0.1" : host.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the buffer; MSG_NOSIGNAL turns a closed peer into a
// failed send rather than SIGPIPE.
bool sendAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, std::size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}
}

CuttingProxy::CuttingProxy(const QString& host, int port)
    : m_host(host)
    , m_serverPort(port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back into
    // address.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(m_wake) != 0)
        throw std::runtime_error("the relay cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

CuttingProxy::~CuttingProxy()
{
    // Any byte on the pipe ends run()'s loop, so the join that follows cannot wait forever.
    const char stop = 0;
    (void)::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CuttingProxy::cutAt(Cut cut, const QByteArray& marker)
{
    const std::lock_guard lock(m_armed);
    m_cut = cut;
    m_marker = marker;
}

CuttingProxy::Cut CuttingProxy::takeCut(const char* data, qsizetype size)
{
    const std::lock_guard lock(m_armed);
    // The marker is searched one received chunk at a time, so it must arrive within a single recv.
    // Exchanging with None disarms the cut, so each cutAt() cuts at most one command.
    if (m_cut == Cut::None || (!m_marker.isEmpty() && !QByteArrayView(data, size).contains(m_marker)))
        return Cut::None;
    return std::exchange(m_cut, Cut::None);
}

void CuttingProxy::run()
{
    std::vector<Pair> pairs;
    const auto drop = [&pairs](std::size_t i) {
        ::close(pairs[i].client);
        ::close(pairs[i].server);
        pairs.erase(pairs.begin() + std::ptrdiff_t(i));
    };
    // The connection whose command is under way when the cut comes after the answer.
    int awaitingAnswer = -1;
    char buffer[65536];
    for (;;) {
        // Pair i's client sits at index 2 + 2i and its server at 3 + 2i, e.g. entries 4 and 5 for
        // the second pair.
        std::vector<pollfd> fds {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            // While unreachable, each client is accepted and then closed at once.
            const int server = m_reachable ? connectTo(m_host, m_serverPort) : -1;
            if (server < 0)
                ::close(client);
            else
                pairs.push_back({client, server});
            continue;
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const pollfd& fromClient = fds[2 + 2 * i];
            const pollfd& fromServer = fds[3 + 2 * i];
            if (fromClient.revents) {
                const ssize_t got = ::recv(pairs[i].client, buffer, sizeof buffer, 0);
                const Cut cut = got > 0 ? takeCut(buffer, got) : Cut::None;
                if (got <= 0 || cut == Cut::BeforeNextCommand) {
                    // A drop shifts the later pairs down, so fds no longer matches them; the
                    // remaining pairs wait for the next poll.
                    drop(i);
                    break;
                }
                if (cut == Cut::AfterNextAnswer)
                    awaitingAnswer = pairs[i].client;
                if (!sendAll(pairs[i].server, buffer, got)) {
                    drop(i);
                    break;
                }
            }
            if (fromServer.revents) {
                const ssize_t got = ::recv(pairs[i].server, buffer, sizeof buffer, 0);
                if (got <= 0 || awaitingAnswer == pairs[i].client) {
                    // The server has done the command; its answer goes nowhere.
                    awaitingAnswer = -1;
                    drop(i);
                    break;
                }
                if (!sendAll(pairs[i].client, buffer, got)) {
                    drop(i);
                    break;
                }
            }
        }
    }
    while (!pairs.empty())
        drop(0);
}
