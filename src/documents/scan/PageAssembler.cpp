/*
 * Builds a BMP from SANE frames as they arrive: beginFrame() for each frame, addData() with bytes
 * in any chunking, then finish(). A gray or RGB page is written straight to the device row by row.
 * Its header is written at the first frame and rewritten at the end when the line count differs. A
 * page sent as separate red, green and blue frames is buffered as three 8-bit planes, which
 * finish() interleaves. Samples are reduced to 8 bits, except line art, which stays at 1 bit with
 * a two-entry palette. fileBytes() and memoryBytes() estimate the space and memory a page needs.
 */
#include "documents/scan/PageAssembler.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {
// The BMP file header and the info header, in bytes.
constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;

[[noreturn]] void unsupported(const QString& what)
{
    throw std::runtime_error(
        QStringLiteral("Skener poslal obraz, který program neumí převzít (%1).").arg(what).toStdString());
}

// Sample i of a line scaled to 0..255. 16-bit samples come in the machine's byte order.
uchar sampleAt(const uchar* line, int i, int depth)
{
    if (depth == 8)
        return line[i];
    quint16 sample;
    std::memcpy(&sample, line + 2 * i, sizeof sample);
    // Only the high byte is kept: 0xABCD becomes 0xAB.
    return uchar(sample >> 8);
}

bool lineArt(const SANE_Parameters& p)
{
    return p.format == SANE_FRAME_GRAY && p.depth == 1;
}

int bitsPerPixel(const SANE_Parameters& p)
{
    // 1 bit for line art, 8 for gray through a palette, 24 for colour.
    return lineArt(p) ? 1 : p.format == SANE_FRAME_GRAY ? 8 : 24;
}

int paletteEntries(const SANE_Parameters& p)
{
    return lineArt(p) ? 2 : p.format == SANE_FRAME_GRAY ? 256 : 0;
}

// BMP rows are padded to four bytes.
qint64 rowBytes(const SANE_Parameters& p)
{
    // For example, 2550 line-art pixels give (2550 + 31) / 32 × 4 = 320 bytes.
    return (qint64(p.pixels_per_line) * bitsPerPixel(p) + 31) / 32 * 4;
}

template <typename T> void put(char* at, T value)
{
    qToLittleEndian(value, at);
}
}

PageAssembler::PageAssembler(QIODevice& bitmap)
    : m_out(bitmap)
{
}

qint64 PageAssembler::fileBytes(const SANE_Parameters& parameters)
{
    // An unknown length (negative lines) counts as no rows. A gray 2480 × 3508 page needs 54 +
    // 1024 + 8,699,840 bytes.
    return kFileHeader + kInfoHeader + 4 * paletteEntries(parameters)
        + rowBytes(parameters) * qMax(parameters.lines, 0);
}

qint64 PageAssembler::memoryBytes(const SANE_Parameters& parameters)
{
    // Separate colour frames keep three planes of width × lines bytes in memory; other pages keep
    // only single lines.
    const bool oneOfThree = parameters.format >= SANE_FRAME_RED && parameters.format <= SANE_FRAME_BLUE;
    const qint64 lines = oneOfThree ? 3 * qint64(qMax(parameters.lines, 0)) : 1;
    return lines * parameters.pixels_per_line + 2 * qint64(parameters.bytes_per_line) + rowBytes(parameters);
}

bool PageAssembler::threeFrames() const
{
    // Decided by the first frame for the whole page.
    return m_first.format >= SANE_FRAME_RED && m_first.format <= SANE_FRAME_BLUE;
}

void PageAssembler::beginFrame(const SANE_Parameters& parameters)
{
    const int depth = parameters.depth;
    if (depth != 1 && depth != 8 && depth != 16)
        unsupported(QStringLiteral("%1 bitů na vzorek").arg(depth));
    if (parameters.format > SANE_FRAME_BLUE)
        unsupported(QStringLiteral("druh snímku %1").arg(int(parameters.format)));
    if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0)
        unsupported(QStringLiteral("prázdný řádek"));
    const int channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
    // For example, 100 RGB pixels at 8 bits need 2400 bits, so 299 bytes a line are refused.
    if (qint64(parameters.pixels_per_line) * channels * depth > qint64(parameters.bytes_per_line) * 8)
        unsupported(QStringLiteral("řádek kratší než jeho body"));
    const bool oneOfThree = parameters.format >= SANE_FRAME_RED && parameters.format <= SANE_FRAME_BLUE;
    if (oneOfThree && depth == 1)
        unsupported(QStringLiteral("barevný snímek po 1 bitu"));

    // A partial line left from the previous frame is dropped.
    m_partial.clear();
    m_frame = parameters;
    // The first frame fixes the layout. When its length is unknown, the header announces 0 rows
    // until finish() corrects it.
    if (m_frames++ == 0) {
        m_first = parameters;
        m_lines = 0;
        m_row = QByteArray(rowBytes(parameters), '\0');
        if (!threeFrames())
            writeHeader(qMax(parameters.lines, 0));
        m_skipFrame = false;
        return;
    }
    // A gray or RGB page is whole in its first frame; anything after it is not part of the picture.
    m_skipFrame = !threeFrames();
    // Later frames of a three-frame page must each be one colour of the first frame's width.
    if (!m_skipFrame && (!oneOfThree || parameters.pixels_per_line != m_first.pixels_per_line))
        unsupported(QStringLiteral("barevné snímky k sobě nepasují"));
}

void PageAssembler::addData(const uchar* data, qsizetype length)
{
    if (m_skipFrame)
        return;
    const qsizetype lineBytes = m_frame.bytes_per_line;
    if (!m_partial.isEmpty()) {
        // For example, with 300-byte lines, 120 bytes pending and a 500-byte chunk: 180 bytes
        // complete the pending line, one full line follows, and 20 bytes wait.
        const qsizetype wanted = std::min<qsizetype>(lineBytes - m_partial.size(), length);
        m_partial.append(reinterpret_cast<const char*>(data), wanted);
        data += wanted;
        length -= wanted;
        if (m_partial.size() < lineBytes)
            return;
        takeLine(reinterpret_cast<const uchar*>(m_partial.constData()));
        m_partial.clear();
    }
    for (; length >= lineBytes; data += lineBytes, length -= lineBytes)
        takeLine(data);
    // A last partial line of a page of unknown length is dropped at the end.
    m_partial.append(reinterpret_cast<const char*>(data), length);
}

void PageAssembler::takeLine(const uchar* line)
{
    const SANE_Parameters& p = m_frame;
    const int width = p.pixels_per_line;
    if (threeFrames()) {
        // A device that sends more lines than it announced: the first frame's count holds.
        QByteArray& plane = m_planes[std::size_t(p.format - SANE_FRAME_RED)];
        // Lines beyond the first frame's announced count are dropped.
        if (m_first.lines > 0 && plane.size() >= qsizetype(m_first.lines) * width)
            return;
        const qsizetype at = plane.size();
        plane.resize(at + width);
        auto* out = reinterpret_cast<uchar*>(plane.data()) + at;
        for (int x = 0; x < width; ++x)
            out[x] = sampleAt(line, x, p.depth);
        return;
    }
    if (m_first.lines > 0 && m_lines >= m_first.lines)
        return;
    // The row is reused. Bytes past the pixels stay zero from its creation, as BMP padding.
    auto* out = reinterpret_cast<uchar*>(m_row.data());
    if (lineArt(p)) {
        // SANE's line art and the BMP's 1-bit rows both put the leftmost pixel in the high bit.
        std::memcpy(out, line, std::size_t((width + 7) / 8));
    } else if (p.format == SANE_FRAME_GRAY) {
        for (int x = 0; x < width; ++x)
            out[x] = sampleAt(line, x, p.depth);
    } else {
        for (int x = 0; x < width; ++x) {
            // BMP stores blue, green, red, so the outer samples are swapped.
            out[3 * x] = sampleAt(line, 3 * x + 2, p.depth);
            out[3 * x + 1] = sampleAt(line, 3 * x + 1, p.depth);
            out[3 * x + 2] = sampleAt(line, 3 * x, p.depth);
        }
    }
    write(m_row.constData(), m_row.size());
    ++m_lines;
}

void PageAssembler::finish()
{
    if (m_frames == 0)
        unsupported(QStringLiteral("žádná data"));
    if (threeFrames()) {
        const int width = m_first.pixels_per_line;
        // With an unknown length, the red plane sets the height: 1,000,000 bytes at width 1000
        // give 1000 rows.
        const int height = m_first.lines > 0 ? m_first.lines : int(m_planes[0].size() / width);
        for (const QByteArray& plane : m_planes) {
            if (plane.isEmpty())
                unsupported(QStringLiteral("chybí barevný snímek"));
            // Every plane must hold height full rows.
            if (plane.size() < qsizetype(height) * width)
                unsupported(QStringLiteral("barevné snímky k sobě nepasují"));
        }
        if (height == 0)
            unsupported(QStringLiteral("prázdná stránka"));
        writeHeader(height);
        auto* out = reinterpret_cast<uchar*>(m_row.data());
        for (int y = 0; y < height; ++y) {
            const qsizetype at = qsizetype(y) * width;
            for (int x = 0; x < width; ++x) {
                // Blue comes first in BMP order.
                out[3 * x] = uchar(m_planes[2].at(at + x));
                out[3 * x + 1] = uchar(m_planes[1].at(at + x));
                out[3 * x + 2] = uchar(m_planes[0].at(at + x));
            }
            write(m_row.constData(), m_row.size());
        }
        return;
    }
    if (m_lines == 0)
        unsupported(QStringLiteral("prázdná stránka"));
    // Rewriting the header in place needs a device that can seek back. For example, an unknown
    // length (−1) with 3000 lines received is rewritten as 3000 rows.
    if (m_lines != m_first.lines) {
        // The device did not know the length beforehand, or sent fewer lines than it announced.
        const qint64 end = m_out.pos();
        if (!m_out.seek(0))
            throw std::runtime_error(m_out.errorString().toStdString());
        writeHeader(m_lines);
        if (!m_out.seek(end))
            throw std::runtime_error(m_out.errorString().toStdString());
    }
}

void PageAssembler::writeHeader(int height)
{
    const SANE_Parameters& p = m_first;
    const int palette = paletteEntries(p);
    const qint64 offset = kFileHeader + kInfoHeader + 4 * qint64(palette);
    const qint64 image = rowBytes(p) * height;
    // The BMP size fields hold 32 bits.
    if (offset + image > std::numeric_limits<quint32>::max())
        unsupported(QStringLiteral("stránka větší než 4 GB"));
    // Zero-filled, so the fields not set below, compression among them, stay 0.
    QByteArray header(offset, '\0');
    char* h = header.data();
    h[0] = 'B';
    h[1] = 'M';
    put<quint32>(h + 2, quint32(offset + image));
    put<quint32>(h + 10, quint32(offset));
    put<quint32>(h + 14, kInfoHeader);
    put<qint32>(h + 18, p.pixels_per_line);
    // Negative: the rows are stored top-down, as the device sends them.
    put<qint32>(h + 22, -height);
    // One colour plane.
    put<quint16>(h + 26, 1);
    put<quint16>(h + 28, quint16(bitsPerPixel(p)));
    put<quint32>(h + 34, quint32(image));
    put<quint32>(h + 46, quint32(palette));
    for (int i = 0; i < palette; ++i) {
        // Line art: index 1 is black, as SANE's set bit.
        const uchar level = palette == 2 ? uchar(i ? 0 : 255) : uchar(i);
        char* entry = h + kFileHeader + kInfoHeader + 4 * i;
        // The fourth byte of each entry stays zero.
        entry[0] = entry[1] = entry[2] = char(level);
    }
    write(header.constData(), header.size());
}

void PageAssembler::write(const char* data, qint64 length)
{
    // A short write throws with the device's error text.
    if (m_out.write(data, length) != length)
        throw std::runtime_error(m_out.errorString().toStdString());
}
