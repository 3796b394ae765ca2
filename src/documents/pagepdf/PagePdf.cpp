#include "documents/scan/PagePdf.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace {
// A4 portrait in points, as PDF producers round it.
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
// Where JPEG artefacts around text stay invisible at scan resolutions.
constexpr int kJpegQuality = 88;
constexpr char kAuthor[] = "zAvivure";

enum class Kind { LineArt, Grey, Colour };

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Qt's BMP reader accepts a file cut short and fills the missing rows with whatever memory held,
// so an interrupted scan would pass as a page. Uncompressed bitmaps must hold all their rows.
bool bmpComplete(const QByteArray& data)
{
    if (!data.startsWith("BM"))
        return true;
    if (data.size() < 26)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 pixelOffset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitCount = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(bytes + 18);
        height = qFromLittleEndian<quint16>(bytes + 20);
        bitCount = qFromLittleEndian<quint16>(bytes + 24);
    } else {
        if (data.size() < 34)
            return false;
        width = qFromLittleEndian<qint32>(bytes + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(bytes + 22)));
        bitCount = qFromLittleEndian<quint16>(bytes + 28);
        compression = qFromLittleEndian<quint32>(bytes + 30);
    }
    constexpr quint32 kRgb = 0;
    constexpr quint32 kBitFields = 3;
    if (compression != kRgb && compression != kBitFields)
        return pixelOffset < quint32(data.size());
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return pixelOffset + stride * height <= data.size();
}

// Scanners deliver no transparency, but a bitmap with an alpha channel is shown on white paper.
QImage flattened(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

// Decided from the pixels, not the bitmap's depth: scanners often deliver line art in 8 or 24 bits.
Kind kindOf(const QImage& rgb)
{
    bool blackAndWhite = true;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int red = qRed(line[x]);
            if (red != qGreen(line[x]) || red != qBlue(line[x]))
                return Kind::Colour;
            if (red != 0 && red != 255)
                blackAndWhite = false;
        }
    }
    return blackAndWhite ? Kind::LineArt : Kind::Grey;
}

std::string jpeg(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        fail(QStringLiteral("Stranu nelze zakódovat jako JPEG: %1").arg(writer.errorString()));
    return buffer.data().toStdString();
}

// Rows of one bit per pixel, 1 for white as DeviceGray reads it; QPDFWriter compresses them.
std::string packedBits(const QImage& rgb)
{
    const int rowBytes = (rgb.width() + 7) / 8;
    std::string bits(std::size_t(rowBytes) * std::size_t(rgb.height()), '\0');
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* row = reinterpret_cast<uchar*>(bits.data()) + std::size_t(y) * std::size_t(rowBytes);
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]))
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return bits;
}

QPDFObjectHandle imageStream(QPDF& pdf, const QImage& rgb)
{
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(rgb.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(rgb.height()));
    const auto dct = QPDFObjectHandle::newName("/DCTDecode");
    const auto none = QPDFObjectHandle::newNull();
    switch (kindOf(rgb)) {
    case Kind::LineArt:
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
        image.replaceStreamData(packedBits(rgb), none, none);
        break;
    case Kind::Grey:
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        image.replaceStreamData(jpeg(rgb.convertToFormat(QImage::Format_Grayscale8)), dct, none);
        break;
    case Kind::Colour:
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        image.replaceStreamData(jpeg(rgb.convertToFormat(QImage::Format_RGB888)), dct, none);
        break;
    }
    return image;
}

// The image fills the page in one dimension and is centred in the other.
std::string placement(const QSize& size)
{
    const double scale = std::min(kPageWidth / size.width(), kPageHeight / size.height());
    const double width = size.width() * scale;
    const double height = size.height() * scale;
    const auto number = [](double value) { return QString::number(value, 'f', 3); };
    return QStringLiteral("q %1 0 0 %2 %3 %4 cm /Im0 Do Q\n")
        .arg(number(width), number(height), number((kPageWidth - width) / 2), number((kPageHeight - height) / 2))
        .toStdString();
}

QByteArray pdfBytes(const QImage& rgb)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", imageStream(pdf, rgb));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey(
        "/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, kPageWidth, kPageHeight)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(placement(rgb.size())));
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);

    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    for (const char* key : {"/Author", "/Subject", "/Creator"})
        info.replaceKey(key, QPDFObjectHandle::newUnicodeString(kAuthor));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}
}

bool PagePdf::write(const QString& bitmapPath, const QString& pdfPath)
{
    // A page PDF left from an earlier page must not pass for this one.
    if (QFile::exists(pdfPath) && !QFile::remove(pdfPath))
        fail(QStringLiteral("Starý soubor strany %1 nelze smazat.").arg(pdfPath));

    QFile bitmapFile(bitmapPath);
    if (!bitmapFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = bitmapFile.readAll();
    if (!bmpComplete(data))
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = QImageReader(&buffer).read();
    if (image.isNull())
        return false;

    QByteArray bytes;
    try {
        bytes = pdfBytes(flattened(image));
    } catch (const std::exception& e) {
        fail(QStringLiteral("PDF strany nelze vytvořit: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("PDF strany nelze zapsat do %1: %2").arg(pdfPath, file.errorString()));
    return true;
}
