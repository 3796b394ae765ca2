/*
 * Computes a document's length and lower-case hex SHA-256 so that local bytes and server bytes can
 * be compared. A device is hashed in 1 MiB chunks through qpdf's crypto provider. A received BLOB
 * is hashed as it streams out and then checked against the length and sha2 columns that follow it
 * in the row.
 */
#include "documents/DocumentDigest.h"

#include "db/Statement.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>

#include <memory>

#include <stdexcept>

QString DocumentDigest::describe() const
{
    return QStringLiteral("%1 bajtů, SHA-256 %2").arg(size).arg(QString::fromLatin1(sha256));
}

QByteArray DocumentDigest::sha256Hex(QIODevice& device)
{
    const std::shared_ptr<QPDFCryptoImpl> hash = QPDFCryptoProvider::getImpl();
    hash->SHA2_init(256);
    // One reused 1 MiB buffer keeps memory flat whatever the document's size.
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = device.read(chunk.data(), chunk.size());
        // A read error gives an empty result, which of() turns into an exception. An empty device
        // still yields the hash of zero bytes, never an empty string.
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash->SHA2_update(reinterpret_cast<const unsigned char*>(chunk.constData()), size_t(read));
    }
    hash->SHA2_finalize();
    const std::string digest = hash->SHA2_digest();
    return QByteArray(digest.data(), qsizetype(digest.size())).toHex();
}

DocumentDigest DocumentDigest::of(QIODevice& content)
{
    // Seeking to 0 makes the digest cover the whole device even after earlier reads. A failed seek
    // ends in the same exception.
    const QByteArray hash = content.seek(0) ? sha256Hex(content) : QByteArray();
    if (hash.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Soubor dokladu nelze přečíst: %1").arg(content.errorString()).toStdString());
    return {content.size(), hash};
}

DocumentDigest DocumentDigest::fromServer(const Statement& row, int sizeColumn)
{
    const QVariant size = row.value(sizeColumn);
    // A NULL length becomes -1. The hash is lower-cased to match toHex(), which writes lower case.
    return {size.isNull() ? -1 : size.toLongLong(), row.value(sizeColumn + 1).toString().toLatin1().toLower()};
}

void DocumentDigest::readChecked(const Statement& row, int blobColumn, QIODevice& out, const QString& document)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The length is taken as the change in position, so out may already hold bytes before the
    // BLOB.
    const qint64 start = out.pos();
    row.readBlob(blobColumn, out, &hash);
    // A NULL document has no bytes to compare.
    if (row.value(blobColumn + 1).isNull())
        return;
    const DocumentDigest arrived {out.pos() - start, hash.result().toHex()};
    const DocumentDigest stored = fromServer(row, blobColumn + 1);
    if (!(arrived == stored))
        throw std::runtime_error(
            QStringLiteral("Doklad %1 nedorazil ze serveru v pořádku (přijato: %2; na serveru: %3). "
                           "Nic se neotevřelo; zkuste to prosím znovu.")
                .arg(document, arrived.describe(), stored.describe())
                .toStdString());
}
