/*
 * Opens a page picture and hands it out row by row as 8-bit RGB. open() tries the uncompressed-BMP
 * path first: openBmp() checks the headers and the palette, and rgbRow() then seeks to each
 * requested row in the file and expands it. Any other picture is decoded whole by QImageReader,
 * after a free-memory check and a raised allocation limit. rgbRow() then converts it to RGB on
 * white 64 rows at a time. Each call reuses one row buffer or one band.
 */
#include "documents/pagepdf/PageBitmap.h"

#include "common/FreeMemory.h"

#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QtEndian>

#include <limits>
#include <stdexcept>

namespace {
// Rows copied and converted per band in rgbRow() for a decoded picture.
constexpr int kBandRows = 64;
constexpr qint64 kMegabyte = 1024 * 1024;

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Scanners deliver no transparency, but a picture with an alpha channel is shown on white paper.
QImage onWhite(const QImage& image)
{
    // Both branches give 3 bytes a pixel, the same layout the BMP path writes.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    // Filled white first, so that drawing the picture over it blends partly transparent pixels
    // onto white.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}
}

std::unique_ptr<PageBitmap> PageBitmap::open(const QString& path)
{
    std::unique_ptr<PageBitmap> bitmap(new PageBitmap);
    bitmap->m_file.setFileName(path);
    if (!bitmap->m_file.open(QIODevice::ReadOnly))
        return nullptr;
    // peek() leaves the read position at 0. openBmp() returning true with an empty size means a
    // broken BMP, which is refused rather than handed to Qt.
    if (bitmap->m_file.peek(2) == "BM" && bitmap->openBmp())
        return bitmap->m_size.isEmpty() ? nullptr : std::move(bitmap);
    // From here rgbRow() reads from m_image, so the file handle is no longer needed.
    bitmap->m_file.close();
    return bitmap->decode(path) ? std::move(bitmap) : nullptr;
}

// False for a BMP that is not read row by row (compressed, bit fields, the old OS/2 header); its
// size stays empty when it is cut short or broken.
bool PageBitmap::openBmp()
{
    // 54 bytes are the 14-byte file header plus the 40-byte info header. A shorter read leaves the
    // size empty, so open() returns nothing.
    const QByteArray header = m_file.read(54);
    if (header.size() < 54)
        return true;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint32 pixelOffset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes + 14);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const quint16 bits = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    const quint32 colours = qFromLittleEndian<quint32>(bytes + 46);
    constexpr quint32 kRgb = 0;
    if (headerSize < 40 || compression != kRgb || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    // The lowest qint32 height has no positive counterpart, so it is refused along with zero
    // sizes.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return true;
    // Rows are padded to whole 32-bit words. For example, 1001 pixels at 24 bits gives (24024 +
    // 31) / 32 × 4 = 3004 bytes.
    m_stride = (qint64(width) * bits + 31) / 32 * 4;
    m_pixels = pixelOffset;
    m_bits = bits;
    m_topDown = height < 0;
    const qint64 rows = qAbs(qint64(height));
    // Qt's reader would fill the rows of a file cut short with whatever memory held, so that an
    // interrupted scan would pass as a page.
    if (m_pixels + m_stride * rows > m_file.size())
        return true;
    if (bits <= 8) {
        // A colour count of 0, or one above what the depth allows, means the full 2^bits. For
        // example, 8 bits with 0 gives 256 entries.
        const int entries = colours > 0 && colours <= (1u << bits) ? int(colours) : 1 << bits;
        // The palette follows the info header, whose size may exceed 40.
        if (!m_file.seek(14 + headerSize))
            return true;
        const QByteArray table = m_file.read(4 * entries);
        if (table.size() < 4 * entries)
            return true;
        for (int i = 0; i < entries; ++i) {
            const auto* entry = reinterpret_cast<const uchar*>(table.constData()) + 4 * i;
            // Entries are stored blue, green, red, reserved.
            m_palette << qRgb(entry[2], entry[1], entry[0]);
        }
        // Padded with black, so that any index a row holds stays inside the list.
        m_palette.resize(1 << bits, qRgb(0, 0, 0));
    }
    m_raw.resize(m_stride);
    m_rgb.resize(qsizetype(width) * 3);
    // The size is set last: only a BMP that passed every check gets a non-empty size.
    m_size = QSize(width, int(rows));
    return true;
}

bool PageBitmap::decode(const QString& path)
{
    QImageReader reader(path);
    // The size comes from the header without decoding; when it is unknown, the picture is read
    // without the memory check.
    const QSize size = reader.size();
    if (size.isValid()) {
        // Decoded as 32 bits a pixel, and once more for a band: Qt's own limit (128 MB) would
        // refuse a 600 dpi colour page.
        const qint64 needed = qint64(size.width()) * size.height() * 4;
        const qint64 free = FreeMemory::available();
        // A negative value from FreeMemory::available() skips the check.
        if (free >= 0 && needed > free)
            fail(QStringLiteral("Obrázek %1 × %2 bodů potřebuje %3 MB paměti, volných je jen %4 MB.")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(QLocale().toString(needed / kMegabyte + 1), QLocale().toString(free / kMegabyte)));
        const int megabytes = int(std::min<qint64>(needed / kMegabyte + 1, std::numeric_limits<int>::max()));
        // The limit is the process's; it is only ever raised here, for a reader on another thread.
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(megabytes);
    }
    m_image = reader.read();
    // A failed read gives a null image, and open() then returns nothing.
    if (m_image.isNull())
        return false;
    m_size = m_image.size();
    return true;
}

const uchar* PageBitmap::rgbRow(int y)
{
    if (!m_image.isNull()) {
        if (m_bandTop < 0 || y < m_bandTop || y >= m_bandTop + m_band.height()) {
            // For example, y = 130 loads the band starting at 128. With 1000 rows, y = 990 loads
            // 40 rows starting at 960.
            m_bandTop = y - y % kBandRows;
            m_band
                = onWhite(m_image.copy(0, m_bandTop, m_size.width(), std::min(kBandRows, m_size.height() - m_bandTop)));
        }
        return m_band.constScanLine(y - m_bandTop);
    }

    // Bottom-up files store the top row last: with 100 rows, y = 0 reads file row 99.
    const qint64 row = m_topDown ? y : m_size.height() - 1 - y;
    // Every row is sought, so rows may be requested in any order. A short read throws instead of
    // returning stale bytes.
    if (!m_file.seek(m_pixels + row * m_stride) || m_file.read(m_raw.data(), m_stride) != m_stride)
        fail(QStringLiteral("Soubor stránky „%1“ nelze přečíst: %2").arg(m_file.fileName(), m_file.errorString()));
    const auto* in = reinterpret_cast<const uchar*>(m_raw.constData());
    auto* out = reinterpret_cast<uchar*>(m_rgb.data());
    const int width = m_size.width();
    const auto putRgb = [out](int x, QRgb colour) {
        out[3 * x] = uchar(qRed(colour));
        out[3 * x + 1] = uchar(qGreen(colour));
        out[3 * x + 2] = uchar(qBlue(colour));
    };
    switch (m_bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            putRgb(x, m_palette[(in[x >> 3] >> (7 - (x & 7))) & 1]);
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            putRgb(x, m_palette[(in[x >> 1] >> (x & 1 ? 0 : 4)) & 0xf]);
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            putRgb(x, m_palette[in[x]]);
        break;
    default: {
        // Only 24 or 32 bits reach this branch. Pixels are stored blue, green, red, and a fourth
        // byte is skipped.
        const int step = m_bits / 8;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[step * x + 2];
            out[3 * x + 1] = in[step * x + 1];
            out[3 * x + 2] = in[step * x];
        }
    }
    }
    // m_rgb is overwritten by the next call.
    return out;
}
