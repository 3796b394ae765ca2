#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class Statement;

// A stored document byte for byte: its length and SHA-256, as the server computes them
// (length(obsah), sha2(obsah, 256)) and as the program computes them of a file or of the bytes
// it received, so that the two can be compared.
struct DocumentDigest {
    qint64 size = -1;
    // Lower-case hex.
    QByteArray sha256;

    bool operator==(const DocumentDigest&) const = default;
    QString describe() const;

    // The hex SHA-256 of what is left to read on the device; empty when reading fails. Through
    // qpdf's crypto provider, which uses the processor's SHA instructions: several times faster
    // than QCryptographicHash, and a 300 dpi colour page is a bitmap of 26 MB.
    static QByteArray sha256Hex(QIODevice& device);
    // Of the device from its start; throws when it cannot be read.
    static DocumentDigest of(QIODevice& content);
    // The server's length and SHA2 in two neighbouring columns of the current row.
    static DocumentDigest fromServer(const Statement& row, int sizeColumn);
    // Writes the BLOB of the current row to the device; the server's length and SHA2 follow the
    // BLOB's column. Throws, naming the document, when what arrived is not what the server holds.
    static void readChecked(const Statement& row, int blobColumn, QIODevice& out, const QString& document);
};
