#include "update/Download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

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

bool Download::fetch(const QUrl& url, const QString& destination, std::chrono::milliseconds stallLimit)
{
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkReply* reply = manager.get(requestFor(url, stallLimit));
    reply->setReadBufferSize(kReadBufferSize);
    bool written = true;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        // An installer must not come over a connection anyone on the way can rewrite.
        if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The body goes to the file as it arrives, so an installer is never held in memory whole.
    auto store = [&file, &written, reply] {
        const QByteArray data = reply->readAll();
        if (file.write(data) != data.size()) {
            written = false;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [store, reply] {
        const int status = statusOf(*reply);
        if (isSuccess(status)) {
            store();
        } else if (isRedirect(status)) {
            reply->readAll(); // the body of a redirect is not the file
        } else {
            reply->abort(); // an error page is never stored
        }
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Input waits until the check is over; painting and timers go on.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits meanwhile.
    if (!reply->isFinished())
        reply->abort();

    if (reply->error() == QNetworkReply::NoError && isSuccess(statusOf(*reply)))
        store();
    const bool complete = written && reply->error() == QNetworkReply::NoError && isSuccess(statusOf(*reply));
    delete reply;
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    return commitBesideTheEventLoop(file);
}
