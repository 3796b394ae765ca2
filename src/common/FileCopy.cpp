#include "common/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {
QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

QString lastSystemError()
{
    return QString::fromStdString(std::error_code(errno, std::generic_category()).message());
}

// Opening with NewOnly creates the file itself and refuses whatever stands at the name, a planted
// link included. A short fixed name, because the destination's own may already be at the limit.
bool createBeside(QFile& file, const QString& destination)
{
    const QString folder = QFileInfo(destination).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(folder
            + QStringLiteral("/.vorlany-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo(file.fileName()).exists() && !QFileInfo(file.fileName()).isSymLink())
            return false;
    }
    return false;
}

// The rename must not reach the disk before the data: after a power cut the destination would be
// empty.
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
}

FileCopy::Result FileCopy::copyKeepingDate(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(quoted(source), in.errorString())};

    const QFileInfo target(destination);
    const bool replacing = target.exists() || target.isSymLink();
    const auto failure = [&](const QString& text) {
        return Result {replacing ? text + QStringLiteral(" Původní soubor zůstal beze změny.") : text};
    };

    QFile out;
    if (!createBeside(out, destination))
        return failure(QStringLiteral("Do adresáře %1 nelze zapisovat: %2.")
                           .arg(quoted(target.absolutePath()), out.errorString()));
    auto removeTemporary = qScopeGuard([&out] { out.remove(); });
    const auto writeFailure = [&](const QString& reason) {
        return failure(QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(quoted(destination), reason));
    };

    constexpr qint64 blockSize = 65536;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), blockSize);
        if (read < 0)
            return failure(QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(quoted(source), in.errorString()));
        if (read == 0)
            break;
        // A write cut short by a full disk reports no error; only the next one says why.
        for (qint64 written = 0; written < read;) {
            const qint64 step = out.write(block.constData() + written, read - written);
            if (step <= 0)
                return writeFailure(out.errorString());
            written += step;
        }
    }
    // Unbuffered, so every byte has reached the system here and the time set now stays. A share
    // that refuses times still gets the whole copy.
    out.setFileTime(QFileInfo(in).lastModified(), QFileDevice::FileModificationTime);
    if (!syncToDisk(out))
        return writeFailure(lastSystemError());
    out.close();

    // A rename replaces a link at the destination with the file and leaves what it pointed at.
    std::error_code error;
    std::filesystem::rename(QFileInfo(out.fileName()).filesystemFilePath(), target.filesystemFilePath(), error);
    if (error)
        return failure(QStringLiteral("Soubor %1 nelze nahradit: %2.")
                           .arg(quoted(destination), QString::fromStdString(error.message())));
    removeTemporary.dismiss();
    return {};
}
