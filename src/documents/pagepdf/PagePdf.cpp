#include "documents/pagepdf/PagePdf.h"

#include "documents/pagepdf/FilePipeline.h"
#include "documents/pagepdf/PageBitmap.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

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

// Decided from the pixels, not the bitmap's depth: scanners often deliver line art in 8 or 24 bits.
Kind kindOf(PageBitmap& bitmap)
{
    bool blackAndWhite = true;
    const QSize size = bitmap.size();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* rgb = bitmap.rgbRow(y);
        for (int x = 0; x < size.width(); ++x, rgb += 3) {
            if (rgb[0] != rgb[1] || rgb[0] != rgb[2])
                return Kind::Colour;
            if (rgb[0] != 0 && rgb[0] != 255)
                blackAndWhite = false;
        }
    }
    return blackAndWhite ? Kind::LineArt : Kind::Grey;
}

// Compressed bytes from libjpeg's memory destination, freed as libjpeg allocated them.
struct Encoded {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~Encoded() { std::free(data); }
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// libjpeg reports errors by a jump back here: nothing in this frame needs a destructor after it.
bool compress(jpeg_compress_struct& info, JpegError& error, PageBitmap& bitmap, bool grey, uchar* row, Encoded& out)
{
    if (setjmp(error.jump))
        return false;
    jpeg_mem_dest(&info, &out.data, &out.size);
    info.image_width = JDIMENSION(bitmap.size().width());
    info.image_height = JDIMENSION(bitmap.size().height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    // Optimised Huffman tables would make libjpeg keep the whole page's coefficients, about the
    // size of the page itself, for a file some 5 % smaller.
    info.optimize_coding = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uchar* rgb = bitmap.rgbRow(int(info.next_scanline));
        JSAMPROW line = const_cast<uchar*>(rgb);
        if (grey) {
            for (JDIMENSION x = 0; x < info.image_width; ++x)
                row[x] = rgb[3 * x];
            line = row;
        }
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// The page compressed row by row as it is read: only the JPEG is held, never the pixels.
std::shared_ptr<Encoded> jpeg(PageBitmap& bitmap, bool grey)
{
    auto out = std::make_shared<Encoded>();
    jpeg_compress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    jpeg_create_compress(&info);
    std::vector<uchar> row(std::size_t(bitmap.size().width()));
    bool done = false;
    try {
        done = compress(info, error, bitmap, grey, row.data(), *out);
    } catch (...) {
        jpeg_destroy_compress(&info);
        throw;
    }
    jpeg_destroy_compress(&info);
    if (!done)
        fail(QStringLiteral("Stranu nelze zakódovat jako JPEG: %1").arg(QString::fromLocal8Bit(error.message)));
    return out;
}

// Rows of one bit per pixel, 1 for white as DeviceGray reads it; QPDFWriter compresses them.
std::shared_ptr<Encoded> packedBits(PageBitmap& bitmap)
{
    const QSize size = bitmap.size();
    const std::size_t rowBytes = std::size_t(size.width() + 7) / 8;
    auto out = std::make_shared<Encoded>();
    out->size = rowBytes * std::size_t(size.height());
    out->data = static_cast<unsigned char*>(std::calloc(out->size, 1));
    if (!out->data)
        fail(QStringLiteral("Na černobílou stranu %1 × %2 bodů nestačí paměť.").arg(size.width()).arg(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const uchar* rgb = bitmap.rgbRow(y);
        uchar* row = out->data + std::size_t(y) * rowBytes;
        for (int x = 0; x < size.width(); ++x) {
            if (rgb[3 * x])
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

// Hands qpdf the encoded picture when it writes it, without a copy of its own.
class EncodedProvider : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit EncodedProvider(std::shared_ptr<Encoded> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override
    {
        pipeline->write(m_bytes->data, m_bytes->size);
        pipeline->finish();
    }

private:
    std::shared_ptr<Encoded> m_bytes;
};

QPDFObjectHandle imageStream(QPDF& pdf, PageBitmap& bitmap)
{
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(bitmap.size().width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(bitmap.size().height()));
    const auto dct = QPDFObjectHandle::newName("/DCTDecode");
    const auto none = QPDFObjectHandle::newNull();
    const Kind kind = kindOf(bitmap);
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(kind == Kind::Colour ? "/DeviceRGB" : "/DeviceGray"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(kind == Kind::LineArt ? 1 : 8));
    if (kind == Kind::LineArt)
        image.replaceStreamData(std::make_shared<EncodedProvider>(packedBits(bitmap)), none, none);
    else
        image.replaceStreamData(std::make_shared<EncodedProvider>(jpeg(bitmap, kind == Kind::Grey)), dct, none);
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

void writePdf(PageBitmap& bitmap, QSaveFile& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", imageStream(pdf, bitmap));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey(
        "/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, kPageWidth, kPageHeight)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(placement(bitmap.size())));
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);

    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    for (const char* key : {"/Author", "/Subject", "/Creator"})
        info.replaceKey(key, QPDFObjectHandle::newUnicodeString(kAuthor));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

    // Straight into the file that replaces the target when complete.
    FilePipeline out(file, "page PDF");
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&out);
    writer.write();
}
}

bool PagePdf::write(const QString& bitmapPath, const QString& pdfPath)
{
    // A page PDF left from an earlier page must not pass for this one.
    if (QFile::exists(pdfPath) && !QFile::remove(pdfPath))
        fail(QStringLiteral("Starý soubor strany %1 nelze smazat.").arg(pdfPath));

    const std::unique_ptr<PageBitmap> bitmap = PageBitmap::open(bitmapPath);
    if (!bitmap)
        return false;
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("PDF strany nelze zapsat do %1: %2").arg(pdfPath, file.errorString()));
    try {
        writePdf(*bitmap, file);
    } catch (const std::exception& e) {
        if (file.error() != QFileDevice::NoError)
            fail(QStringLiteral("PDF strany nelze zapsat do %1: %2").arg(pdfPath, file.errorString()));
        fail(QStringLiteral("PDF strany nelze vytvořit: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (!file.commit())
        fail(QStringLiteral("PDF strany nelze zapsat do %1: %2").arg(pdfPath, file.errorString()));
    return true;
}
