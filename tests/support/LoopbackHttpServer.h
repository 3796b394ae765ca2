#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// An HTTP server on a loopback port answering GET requests from a table of canned responses.
// It runs on a thread of its own, so a client blocking or measuring the test's thread does not
// hold it up. Paths without a response get 404.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Sent as the Location header (for redirects).
        QByteArray location;
        // When not negative: only this many bytes of the body are sent, and the connection stays
        // open without sending more.
        qint64 stallAfter = -1;
        // The body follows the header after this pause.
        int delayMs = 0;
        // When positive: the body goes one byte at a time, one every this many milliseconds.
        int trickleMs = 0;
        // Without a Content-Length the body simply runs until the connection closes.
        bool announceLength = true;
        // The body waits until release() is called for its path.
        bool heldUntilReleased = false;

        static Response ok(const QByteArray& body, int delayMs = 0) { return {200, body, {}, -1, delayMs}; }
        static Response error(int status, const QByteArray& body) { return {status, body, {}, -1, 0}; }
        static Response redirect(const QByteArray& location) { return {302, {}, location, -1, 0}; }
        static Response stalled(const QByteArray& body, qint64 after) { return {200, body, {}, after, 0}; }
        static Response trickled(const QByteArray& body, int everyMs) { return {200, body, {}, -1, 0, everyMs}; }
        static Response unannounced(const QByteArray& body) { return {200, body, {}, -1, 0, 0, false}; }
        static Response held(const QByteArray& body) { return {200, body, {}, -1, 0, 0, true, true}; }
    };
    struct Request {
        QString path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void set(const QString& path, const Response& response);
    // Sends the held body of path to the requests waiting for it, and to later ones at once.
    void release(const QString& path);
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QStringLiteral("/")) const;
    QList<Request> requests() const;

private:
    void answer(QTcpSocket* socket);
    static void send(QTcpSocket* socket, const QByteArray& body);

    QThread m_thread;
    QTcpServer* m_server;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, Response> m_responses;
    QList<Request> m_requests;
    // Requests waiting for a held body, by path; touched on the server's thread only.
    QMultiHash<QString, QPointer<QTcpSocket>> m_waiting;
};
