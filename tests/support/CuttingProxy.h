#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A TCP relay on loopback between the program and a server that can cut the program's connection
// at the next command it sends: before passing it on (the server never sees it) or after the
// server has answered it (the server did it, the program never hears). New connections are
// relayed as usual afterwards, so the program can connect again and look.
class CuttingProxy {
public:
    enum class Cut { None, BeforeNextCommand, AfterNextAnswer };

    CuttingProxy(const QString& host, int port);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return m_port; }
    // Arms the cut for the next bytes any relayed connection sends that hold the marker (any bytes
    // when it is empty). A short command such as COMMIT travels uncompressed even on a
    // compressed connection, so its text can serve as the marker.
    void cutAt(Cut cut, const QByteArray& marker = {});
    // Refuses new connections until allowed again (the server is unreachable).
    void setReachable(bool reachable) { m_reachable = reachable; }

private:
    void run();

    QString m_host;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    // Takes the armed cut when the bytes hold its marker.
    Cut takeCut(const char* data, qsizetype size);

    std::mutex m_armed;
    Cut m_cut = Cut::None;
    QByteArray m_marker;
    std::atomic_bool m_reachable = true;
    std::thread m_thread;
};
