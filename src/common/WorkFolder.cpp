#include "common/WorkFolder.h"

#include "common/AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <signal.h>

#include <stdexcept>

namespace {
QString& madeFolder()
{
    static QString folder;
    return folder;
}

// The folders of this program on this machine are named "<program>-<host>-<pid>-XXXXXX"; the cache
// folder may be a network home that several machines share.
QString ownPrefix()
{
    return AppDir::programName() + u'-' + QSysInfo::machineHostName() + u'-';
}

// A program that crashed or was killed could not remove its folder, which may hold copies of
// documents deleted since; the next start does it.
void removeFoldersOfEndedPrograms(const QString& base)
{
    const QString prefix = ownPrefix();
    const QDir dir(base);
    for (const QString& name : dir.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(dir.filePath(name)).removeRecursively();
    }
}

QString baseFolder()
{
    // The runtime folder is the user's own and emptied at logout; the cache folder is the next
    // best place that is not shared with other users.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QDir::tempPath() : base;
}
}

QString WorkFolder::path()
{
    QString& folder = madeFolder();
    if (folder.isEmpty()) {
        const QString base = baseFolder();
        QDir().mkpath(base);
        removeFoldersOfEndedPrograms(base);
        // A fresh name per process, made with owner-only permissions.
        QTemporaryDir made(AppDir::appendSeparator(base) + ownPrefix()
            + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
        if (!made.isValid())
            throw std::runtime_error(QStringLiteral("Pracovní složku programu nelze vytvořit v %1: %2")
                                         .arg(QDir::toNativeSeparators(base), made.errorString())
                                         .toStdString());
        made.setAutoRemove(false);
        folder = made.path();
    }
    return AppDir::appendSeparator(folder);
}

QString WorkFolder::file(const QString& name)
{
    return path() + name;
}

void WorkFolder::remove()
{
    QString& folder = madeFolder();
    if (folder.isEmpty())
        return;
    QDir(folder).removeRecursively();
    folder.clear();
}
