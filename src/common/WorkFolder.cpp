#include "common/WorkFolder.h"

#include "common/AppDir.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace {
QString& madeFolder()
{
    static QString folder;
    return folder;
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
        // A fresh name per process, made with owner-only permissions.
        QTemporaryDir made(AppDir::appendSeparator(base) + AppDir::programName() + QStringLiteral("-XXXXXX"));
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
