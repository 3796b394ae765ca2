/*
 * Decides whether the server has a newer release by comparing a timestamp in a downloaded version
 * file with the modification time of a local program. run fetches the version file into the
 * application directory, takes its second line, cuts the timestamp out with serverTimestamp,
 * checks it with comparableTimestamp and compares it as text with localTimestamp; only then is the
 * installer fetched. Both timestamps share one fixed-width format, so text order is time order.
 * The results are also written to verze.log on every comparison, and a failure to write it throws.
 */
#include "update/VersionCheck.h"

#include "common/AppDir.h"
#include "update/Download.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace {
const QString kTimestampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Blanks and control characters off both ends.
QString trimmedOfControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to the space counts, so tabs, CR and other controls are stripped as well
    // as blanks.
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isLoopback(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Nullopt when the file has fewer than two lines. A line break at the very end starts no line.
std::optional<QString> secondLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most the default version-file limit (64 KiB), not the limit handed to run; a longer
    // file is read only in part.
    QStringList lines = QString::fromUtf8(file.read(VersionCheck::Limits().versionFile.maxBytes))
                            .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // "a\nb\n" splits into "a", "b", "", and dropping the empty last item leaves two lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        return std::nullopt;
    return lines.at(1);
}

void writeLog(const QString& local, const QString& server)
{
    const QString path = AppDir::file(QStringLiteral("verze.log"));
    QSaveFile log(path);
    if (log.open(QIODevice::WriteOnly)) {
        log.write(QStringLiteral("Verze programu: %1\r\nVerze internet: %2\r\n").arg(local, server).toUtf8());
        if (log.commit())
            return;
    }
    throw std::runtime_error(QStringLiteral("Cannot create file \"%1\"").arg(path).toStdString());
}
}

QUrl VersionCheck::baseAddress()
{
    // An address from the environment must be https, or plain http only to localhost or a loopback
    // IP; anything else throws rather than falling back.
    const QString configured = qEnvironmentVariable("VORLANY_UPDATE_URL");
    if (configured.isEmpty())
        return QUrl(QStringLiteral(VORLANY_UPDATE_URL_BASE));
    const QUrl url(configured);
    const bool allowed = url.isValid()
        && (url.scheme() == QLatin1String("https")
            || (url.scheme() == QLatin1String("http") && isLoopback(url.host())));
    if (!allowed)
        throw std::runtime_error(
            QStringLiteral("Adresa serveru aktualizací VORLANY_UPDATE_URL=%1 není povolena: je třeba https://, "
                           "http:// jen na adrese tohoto počítače")
                .arg(configured)
                .toStdString());
    return url;
}

QString VersionCheck::serverTimestamp(const QString& line, const QString& programFile)
{
    QString marked = line;
    // "sorbik.exe 2015-03-27 08:00:56.000" becomes "| 2015-03-27 08:00:56|", whose second piece,
    // trimmed, is the timestamp; with no mark there is one piece and value(1) gives an empty
    // string.
    marked.replace(programFile, QStringLiteral("|"), Qt::CaseInsensitive);
    marked.replace(QStringLiteral(".000"), QStringLiteral("|"), Qt::CaseInsensitive);
    return trimmedOfControls(marked.split(u'|').value(1));
}

std::optional<QString> VersionCheck::comparableTimestamp(const QString& text)
{
    // ASCII digits only: an error page's text must not pass for a date, whatever its script.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&match](int field) { return match.capturedView(field).toInt(); };
    // QDate and QTime reject values such as month 13 or hour 25, so a string that only looks like
    // a date is refused.
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The local side counts in steps of two seconds, so an odd server second would be newer for ever.
    return QDateTime(date, time.addSecs(-(time.second() % 2))).toString(kTimestampFormat);
}

QString VersionCheck::localTimestamp(const QString& path)
{
    const QFileInfo info(path);
    // This string sorts below any server timestamp after it, so a missing program always looks out
    // of date.
    if (!info.exists())
        return QStringLiteral("1899-12-30 00:00:00");
    // File dates count in steps of two seconds.
    const QDateTime modified = info.lastModified();
    return modified.addSecs(-(modified.time().second() % 2)).toString(kTimestampFormat);
}

VersionCheck::Outcome VersionCheck::run(const QString& updateKey, const QString& programFile, bool fetchInstaller,
    const Limits& limits, const Cancellation* cancel)
{
    const QUrl base = baseAddress();
    const QString versionName = updateKey + QStringLiteral(".ver");
    const QString installerName = updateKey + QStringLiteral(".exe");

    // Because fetch leaves the destination untouched on failure, removing the old file first lets
    // the existence check below tell a failed download apart.
    QFile::remove(AppDir::file(versionName)); // one that resists is read as if just downloaded
    const Download::Status versionTransfer
        = Download::fetch(QUrl(base.toString() + versionName), AppDir::file(versionName), limits.versionFile, cancel);
    if (versionTransfer == Download::Status::Cancelled)
        return {Result::Cancelled, versionTransfer};
    const QString versionFile = AppDir::file(versionName);
    if (!QFileInfo::exists(versionFile))
        return {Result::VersionFileMissing, versionTransfer};

    const std::optional<QString> line = secondLine(versionFile);
    const QString server = line ? serverTimestamp(*line, programFile) : QString();
    const QString local = localTimestamp(AppDir::file(programFile));
    // An absent or malformed server timestamp gives nullopt, which is then read as no new version.
    const std::optional<QString> comparable = comparableTimestamp(server);
    // The log is written before the decision, whatever the outcome of the comparison, and its
    // exception stops run before any installer is fetched.
    writeLog(local, server);
    // Text order equals time order here, e.g. "2015-03-27 08:00:56" > "2015-03-27 08:00:54"; an
    // equal timestamp is not newer.
    if (!comparable || QString::compare(*comparable, local) <= 0)
        return {Result::NoNewVersion};
    if (!fetchInstaller)
        return {Result::NewVersion};

    const Download::Status installerTransfer
        = Download::fetch(QUrl(base.toString() + installerName), AppDir::file(installerName), limits.installer, cancel);
    // A cancel during either download returns Cancelled with the status, so callers can keep
    // silent about it.
    switch (installerTransfer) {
    case Download::Status::Stored:
        return {Result::NewVersion};
    case Download::Status::Cancelled:
        return {Result::Cancelled, installerTransfer};
    default:
        return {Result::InstallerMissing, installerTransfer};
    }
}
