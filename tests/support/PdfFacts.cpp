/*
 * Opens a PDF with libqpdf and gathers what a test checks: page sizes, the properties and
 * stored-byte digest of a page's only image, and the document info. Any warning or exception marks
 * the document invalid, and the first message is kept as the error.
 */
#include "PdfFacts.h"

#include <QCryptographicHash>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace {
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}
}

PdfFacts PdfFacts::read(const QString& path)
{
    PdfFacts facts;
    try {
        QPDF pdf;
        // Warnings are still collected, only not printed; with recovery off, damage is reported
        // instead of repaired.
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false);
        pdf.processFile(QFile::encodeName(path).constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            Page seen;
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            seen.size = QSizeF(box.urx - box.llx, box.ury - box.lly);
            // The content stream is decoded only to check it; its data is dropped.
            page.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized);
            const auto images = page.getImages();
            // Pages with no image or with several keep the zero image fields.
            if (images.size() == 1) {
                QPDFObjectHandle image = images.begin()->second;
                QPDFObjectHandle dict = image.getDict();
                seen.imageWidth = dict.getKey("/Width").getIntValueAsInt();
                seen.imageHeight = dict.getKey("/Height").getIntValueAsInt();
                // An array of filters leaves filter empty.
                if (dict.getKey("/Filter").isName())
                    seen.filter = text(dict.getKey("/Filter").getName());
                seen.colourSpace = text(dict.getKey("/ColorSpace").getName());
                seen.bitsPerComponent = dict.getKey("/BitsPerComponent").getIntValueAsInt();
                // Decoding proves lossless data complete; libqpdf leaves JPEG to the reader.
                if (seen.filter != QLatin1String("/DCTDecode"))
                    image.getStreamData(qpdf_dl_generalized);
                // The digest covers the stored bytes, so two images compare equal only when they
                // are encoded identically.
                const std::shared_ptr<Buffer> raw = image.getRawStreamData();
                seen.imageDigest = QCryptographicHash::hash(
                    QByteArrayView(raw->getBuffer(), qsizetype(raw->getSize())), QCryptographicHash::Sha1);
            }
            facts.pages << seen;
        }
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            // Keys keep their leading slash, e.g. /Title.
            for (const std::string& key : info.getKeys())
                facts.info.insert(text(key), text(info.getKey(key).getUTF8Value()));
        }
        facts.valid = !pdf.anyWarnings();
        if (!facts.valid)
            facts.error = text(pdf.getWarnings().front().what());
    } catch (const std::exception& e) {
        facts.valid = false;
        facts.error = QString::fromLocal8Bit(e.what());
    }
    return facts;
}
