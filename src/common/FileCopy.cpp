#include "common/FileCopy.h"

#include "common/BesideFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <filesystem>
#include <system_error>

FileCopy::Result FileCopy::copyKeepingDate(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(BesideFile::quoted(source), in.errorString())};

    const QFileInfo target(destination);
    const bool replacing = target.exists() || target.isSymLink();
    const auto failure = [&](const QString& text) {
        return Result {replacing ? text + QStringLiteral(" Původní soubor zůstal beze změny.") : text};
    };

    QFile out;
    if (!BesideFile::create(out, destination, QIODevice::Unbuffered))
        return failure(QStringLiteral("Do adresáře %1 nelze zapisovat: %2.")
                           .arg(BesideFile::quoted(target.absolutePath()), out.errorString()));
    auto removeTemporary = qScopeGuard([&out] { out.remove(); });
    const auto writeFailure = [&](const QString& reason) {
        return failure(QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(BesideFile::quoted(destination), reason));
    };

    constexpr qint64 blockSize = 65536;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), blockSize);
        if (read < 0)
            return failure(
                QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(BesideFile::quoted(source), in.errorString()));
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
    if (!BesideFile::syncToDisk(out))
        return writeFailure(BesideFile::lastSystemError());
    out.close();

    // A rename replaces a link at the destination with the file and leaves what it pointed at.
    std::error_code error;
    std::filesystem::rename(QFileInfo(out.fileName()).filesystemFilePath(), target.filesystemFilePath(), error);
    if (error)
        return failure(QStringLiteral("Soubor %1 nelze nahradit: %2.")
                           .arg(BesideFile::quoted(destination), QString::fromStdString(error.message())));
    removeTemporary.dismiss();
    return {};
}
