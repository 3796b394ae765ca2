/*
 * Gives writers a fresh hidden file beside their target, flushes it to disk on request, and shapes
 * paths and errno into text for messages.
 */
#include "common/BesideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace BesideFile {

bool create(QFile& file, const QString& target, QIODevice::OpenMode extraMode)
{
    // A short fixed name, because the target's own may already be at the length limit.
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Eight hex digits, zero-padded, so a draw of 0x3f2a gives ".vorlany-00003f2a.tmp".
        file.setFileName(folder
            + QStringLiteral("/.vorlany-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | extraMode))
            return true;
        // Nothing at the name, not even a dangling link, means the open failed because of the
        // folder itself, so another name would not help.
        if (!QFileInfo::exists(file.fileName()) && !QFileInfo(file.fileName()).isSymLink())
            return false;
    }
    return false;
}

bool syncToDisk(QFile& file)
{
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return true;
#endif
}

QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

QString lastSystemError()
{
    return QString::fromStdString(std::error_code(errno, std::generic_category()).message());
}

}
