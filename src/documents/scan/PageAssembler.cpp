#include "documents/scan/PageAssembler.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {
[[noreturn]] void unsupported(const QString& what)
{
    throw std::runtime_error(
        QStringLiteral("Skener poslal obraz, který program neumí převzít (%1).").arg(what).toStdString());
}

// Sample i of a line scaled to 0..255. 16-bit samples come in the machine's byte order.
int sampleAt(const uchar* line, int i, int depth)
{
    switch (depth) {
    case 1:
        return (line[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
    case 8:
        return line[i];
    default:
        quint16 sample;
        std::memcpy(&sample, line + 2 * i, sizeof sample);
        return sample >> 8;
    }
}

QImage blankImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("Na stránku %1 × %2 bodů nestačí paměť.").arg(width).arg(height).toStdString());
    return image;
}

QImage grayImage(int width, int height)
{
    QImage image = blankImage(width, height, QImage::Format_Indexed8);
    QList<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = qRgb(i, i, i);
    image.setColorTable(palette);
    return image;
}
}

void PageAssembler::addFrame(const SANE_Parameters& parameters, QByteArray data)
{
    const int depth = parameters.depth;
    if (depth != 1 && depth != 8 && depth != 16)
        unsupported(QStringLiteral("%1 bitů na vzorek").arg(depth));
    if (parameters.format > SANE_FRAME_BLUE)
        unsupported(QStringLiteral("druh snímku %1").arg(int(parameters.format)));
    if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0)
        unsupported(QStringLiteral("prázdný řádek"));
    const int channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
    if (qint64(parameters.pixels_per_line) * channels * depth > qint64(parameters.bytes_per_line) * 8)
        unsupported(QStringLiteral("řádek kratší než jeho body"));
    // A page of unknown length ends where the data ends; a last partial line is dropped.
    const int lines = int(data.size() / parameters.bytes_per_line);
    m_frames.append({parameters, std::move(data), lines});
}

QImage PageAssembler::image() const
{
    if (m_frames.isEmpty())
        unsupported(QStringLiteral("žádná data"));
    const Frame& first = m_frames.first();
    const SANE_Parameters& p = first.parameters;
    const int width = p.pixels_per_line;
    const int height = first.lines;
    if (height == 0)
        unsupported(QStringLiteral("prázdná stránka"));

    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // SANE's line art and Qt's 1-bit format both put the leftmost pixel in the high bit.
        QImage image = blankImage(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        const int bytes = std::min<int>(int(image.bytesPerLine()), p.bytes_per_line);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), first.data.constData() + qsizetype(y) * p.bytes_per_line, bytes);
        return image;
    }
    if (p.format == SANE_FRAME_GRAY) {
        QImage image = grayImage(width, height);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(first.data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sampleAt(line, x, p.depth));
        }
        return image;
    }

    QImage image = blankImage(width, height, QImage::Format_RGB888);
    if (p.format == SANE_FRAME_RGB) {
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(first.data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar* out = image.scanLine(y);
            if (p.depth == 8) {
                std::memcpy(out, line, std::size_t(width) * 3);
                continue;
            }
            for (int i = 0; i < width * 3; ++i)
                out[i] = uchar(sampleAt(line, i, p.depth));
        }
        return image;
    }

    // A red, a green and a blue frame, in whatever order the device sent them.
    std::array<const Frame*, 3> channels {};
    for (const Frame& frame : m_frames) {
        const int c = frame.parameters.format - SANE_FRAME_RED;
        if (c < 0 || c > 2 || frame.parameters.pixels_per_line != width || frame.lines < height)
            unsupported(QStringLiteral("barevné snímky k sobě nepasují"));
        channels[std::size_t(c)] = &frame;
    }
    for (const Frame* frame : channels) {
        if (!frame)
            unsupported(QStringLiteral("chybí barevný snímek"));
    }
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        for (int c = 0; c < 3; ++c) {
            const Frame& frame = *channels[std::size_t(c)];
            const auto* line = reinterpret_cast<const uchar*>(frame.data.constData())
                + qsizetype(y) * frame.parameters.bytes_per_line;
            for (int x = 0; x < width; ++x)
                out[3 * x + c] = uchar(sampleAt(line, x, frame.parameters.depth));
        }
    }
    return image;
}
