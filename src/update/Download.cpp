#include "update/Download.h"

#include "update/Cancellation.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <thread>

namespace {
// The network thread pauses when this much waits unread, so each step of storing is short and
// the user-interface thread keeps its pace.
constexpr qint64 kReadBufferSize = 256 * 1024;

// The proxy the desktop is configured with (environment or system settings), for this manager
// alone rather than for the whole application.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

QNetworkRequest requestFor(const QUrl& url, std::chrono::milliseconds stallLimit)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Kolbrin"));
    // Always the server's current copy: neither a cache of ours nor one on the way may answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    request.setRawHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(stallLimit.count()));
    return request;
}

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// The stall limit ends a transfer as an abort of its own.
bool isTimeout(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

// Putting an installer's megabytes on the disk can take longer than a step of the busy bar, so
// it runs beside the event loop.
bool commitBesideTheEventLoop(QSaveFile& file)
{
    QEventLoop loop;
    bool committed = false;
    std::thread worker([&] {
        committed = file.commit();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return committed;
}
}

Download::Status Download::fetch(
    const QUrl& url, const QString& destination, const Limits& limits, const Cancellation* cancel)
{
    if (cancel && cancel->isCancelled())
        return Status::Cancelled;
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return Status::NotWritable;

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkReply* reply = manager.get(requestFor(url, limits.stall));
    reply->setReadBufferSize(kReadBufferSize);
    // Why the transfer was broken off by us; Stored while it was not.
    Status brokenOff = Status::Stored;
    auto breakOff = [&brokenOff, reply](Status why) {
        if (brokenOff == Status::Stored)
            brokenOff = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, breakOff](const QUrl& target) {
        // An installer must not come over a connection anyone on the way can rewrite.
        if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            emit reply->redirectAllowed();
        else
            breakOff(Status::Failed);
    });
    // Refused as soon as the size is announced, before any of the body is stored.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, breakOff, &limits] {
        if (isSuccess(statusOf(*reply))
            && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits.maxBytes)
            breakOff(Status::TooLarge);
    });
    // The body goes to the file as it arrives, so an installer is never held in memory whole; a
    // server that sends no length, or more than it announced, is stopped at the limit all the same.
    qint64 received = 0;
    auto storeAvailable = [&file, &received, &limits, breakOff, reply] {
        const QByteArray data = reply->readAll();
        received += data.size();
        if (received > limits.maxBytes)
            breakOff(Status::TooLarge);
        else if (file.write(data) != data.size())
            breakOff(Status::NotWritable);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [storeAvailable, reply, breakOff] {
        const int status = statusOf(*reply);
        if (isSuccess(status)) {
            storeAvailable();
        } else if (isRedirect(status)) {
            reply->readAll(); // the body of a redirect is not the file
        } else {
            breakOff(Status::Failed); // an error page is never stored
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [breakOff] { breakOff(Status::TimedOut); });
    deadline.start(limits.deadline);
    if (cancel)
        QObject::connect(cancel, &Cancellation::cancelled, reply, [breakOff] { breakOff(Status::Cancelled); });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the application quits meanwhile.
    if (!reply->isFinished())
        breakOff(Status::Cancelled);

    if (brokenOff == Status::Stored && reply->error() == QNetworkReply::NoError && isSuccess(statusOf(*reply)))
        storeAvailable();
    Status status = brokenOff;
    if (status == Status::Stored && reply->error() != QNetworkReply::NoError)
        status = isTimeout(reply->error()) ? Status::TimedOut : Status::Failed;
    else if (status == Status::Stored && !isSuccess(statusOf(*reply)))
        status = Status::Failed;
    delete reply;
    if (status != Status::Stored) {
        file.cancelWriting();
        return status;
    }
    return commitBesideTheEventLoop(file) ? Status::Stored : Status::NotWritable;
}
