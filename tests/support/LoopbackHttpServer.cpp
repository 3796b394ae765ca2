/*
 * Serves canned HTTP responses from a QTcpServer that lives on m_thread, so answer() and every
 * socket callback run there. The test's thread edits the response table and reads the recorded
 * requests under m_mutex, while m_waiting is touched on the server's thread only. A request is
 * answered once its header is complete. The answer is stalled, trickled, held until release() or
 * sent after a delay, as its Response says.
 */
#include "LoopbackHttpServer.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");
}

LoopbackHttpServer::LoopbackHttpServer()
    : m_server(new QTcpServer)
{
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // Blocking, so the server listens and m_port is set before the constructor returns.
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            if (!m_server->listen(QHostAddress::LocalHost))
                qFatal("loopback HTTP server: %s", qPrintable(m_server->errorString()));
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* socket = m_server->nextPendingConnection())
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            });
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The sockets are the server's children and go with it, on its thread.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LoopbackHttpServer::set(const QString& path, const Response& response)
{
    const QMutexLocker lock(&m_mutex);
    m_responses.insert(path, response);
}

void LoopbackHttpServer::release(const QString& path)
{
    {
        const QMutexLocker lock(&m_mutex);
        // Later requests get the body at once. If path had no response, operator[] inserts a
        // default one, which answers 200 with an empty body.
        m_responses[path].heldUntilReleased = false;
    }
    // On the server's thread, after any request that still saw the body held has been queued.
    QMetaObject::invokeMethod(
        m_server,
        [this, path] {
            const QByteArray body = [&] {
                const QMutexLocker lock(&m_mutex);
                return m_responses.value(path).body;
            }();
            // Sockets deleted in the meantime read as null through QPointer and are skipped.
            for (const QPointer<QTcpSocket>& socket : m_waiting.values(path)) {
                if (socket)
                    send(socket, body);
            }
            m_waiting.remove(path);
        },
        Qt::BlockingQueuedConnection);
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void LoopbackHttpServer::answer(QTcpSocket* socket)
{
    // Further readyRead signals retry until the header end shows within the first 64 KiB.
    if (!socket->peek(64 * 1024).contains(kHeaderEnd))
        return; // the request's header is not complete yet
    const QByteArray head = socket->readAll();
    QList<QByteArray> lines = head.left(head.indexOf(kHeaderEnd)).split('\n');
    Request request;
    // From "GET /a?b HTTP/1.1" the path is "/a?b", query included, and that is the key looked up
    // in m_responses.
    request.path = QString::fromLatin1(lines.takeFirst().split(' ').value(1));
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        // Lines keep the \r of CRLF until trimmed, so "Host: x\r" becomes host = x.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    Response response;
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        response = m_responses.value(request.path, Response::error(404, "<html>Not Found</html>\r\nline 2\r\n"));
    }
    // Connection: close lets a body without Content-Length end when the socket closes.
    QByteArray reply = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(response.status)
        + QByteArrayLiteral(" Canned\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n");
    if (response.announceLength)
        reply += QByteArrayLiteral("Content-Length: ") + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty())
        reply += QByteArrayLiteral("Location: ") + response.location + QByteArrayLiteral("\r\n");
    reply += QByteArrayLiteral("\r\n");
    socket->write(reply);
    // The modes are checked in this order, so only the first one set applies; a stalled response
    // is never closed by the server.
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    if (response.trickleMs > 0) {
        auto* drip = new QTimer(socket);
        QObject::connect(
            drip, &QTimer::timeout, socket, [socket, drip, body = response.body, sent = qsizetype(0)]() mutable {
                if (sent == body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                    drip->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid(sent++, 1));
            });
        drip->start(response.trickleMs);
        return;
    }
    if (response.heldUntilReleased) {
        m_waiting.insert(request.path, socket);
        return;
    }
    // With the socket as context, the send never runs for a socket already deleted; a delay of 0
    // still sends on a later pass of the event loop.
    QTimer::singleShot(response.delayMs, socket, [socket, body = response.body] { send(socket, body); });
}

void LoopbackHttpServer::send(QTcpSocket* socket, const QByteArray& body)
{
    // disconnectFromHost writes any pending data before closing.
    socket->write(body);
    socket->disconnectFromHost();
}
