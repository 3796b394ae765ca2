#pragma once

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>

// What a reader finds in a PDF, read with libqpdf: whether it is sound, its pages with their one
// image each, and the document info.
struct PdfFacts {
    struct Page {
        QSizeF size; // MediaBox, points
        int imageWidth = 0;
        int imageHeight = 0;
        QString filter; // "/DCTDecode", "/FlateDecode", "" when none
        QString colourSpace;
        int bitsPerComponent = 0;
        QByteArray imageDigest; // of the stored (still encoded) image bytes
    };

    // Opened without recovery, every stream decodable, no warning; else the reason in error.
    bool valid = false;
    QString error;
    QList<Page> pages;
    QMap<QString, QString> info;

    static PdfFacts read(const QString& path);
};
