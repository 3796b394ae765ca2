#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

// A page bitmap read row by row as 8-bit RGB. An uncompressed BMP, as the scanner writes it, is
// read straight from its file, so that a large page is never held whole in memory; any other
// picture Qt reads is decoded once, with Qt's allocation limit sized to it.
class PageBitmap {
public:
    // Nothing when the file is missing or no valid picture (also a BMP cut short). Throws
    // std::runtime_error with a Czech message when the picture would not fit in memory.
    static std::unique_ptr<PageBitmap> open(const QString& path);

    QSize size() const { return m_size; }
    // Row y, 0 at the top, as width × 3 bytes of red, green and blue; valid until the next call.
    // Transparent parts lie on white paper. Throws std::runtime_error when the file cannot be read.
    const uchar* rgbRow(int y);

private:
    PageBitmap() = default;
    bool openBmp();
    bool decode(const QString& path);

    QSize m_size;
    QByteArray m_rgb;
    // An uncompressed BMP.
    QFile m_file;
    qint64 m_pixels = 0;
    qint64 m_stride = 0;
    int m_bits = 0;
    bool m_topDown = false;
    QList<QRgb> m_palette;
    QByteArray m_raw;
    // Anything else: the picture, and a band of its rows as RGB.
    QImage m_image;
    QImage m_band;
    int m_bandTop = -1;
};
