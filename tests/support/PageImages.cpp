/*
 * Draws reproducible page bitmaps: each image feeds QRandomGenerator a fixed seed, so the same
 * size yields the same strokes. Both pages share drawStrokes() for text-like marks, and photo()
 * adds a noisy colour gradient underneath.
 */
#include "PageImages.h"

#include <QPainter>
#include <QRandomGenerator>

namespace {
// Lines of "words", each word a few strokes of one glyph height, as typed text looks when scanned.
void drawStrokes(QPainter& painter, const QRect& area, quint32 seed)
{
    QRandomGenerator random(seed);
    // Glyph height follows the area. An area 3000 px high gives 50 px glyphs, an 8 px pen, a text
    // line every 100 px and letters 25 to 41 px wide.
    const int glyph = std::max(4, area.height() / 60);
    painter.setPen(QPen(Qt::black, std::max(1, glyph / 6)));
    for (int y = area.top() + glyph; y + glyph < area.bottom(); y += glyph * 2) {
        int x = area.left();
        while (x < area.right() - glyph * 4) {
            // Each word has two to nine letters, and each letter is one of four shapes: a bar, an
            // ellipse, an inverted V or a cross.
            const int letters = 2 + int(random.bounded(8));
            for (int i = 0; i < letters && x < area.right() - glyph; ++i) {
                const int w = glyph / 2 + int(random.bounded(glyph / 3 + 1));
                switch (random.bounded(4)) {
                case 0:
                    painter.drawLine(x, y, x, y + glyph);
                    break;
                case 1:
                    painter.drawEllipse(x, y + glyph / 3, w, glyph * 2 / 3);
                    break;
                case 2:
                    painter.drawLine(x, y + glyph, x + w / 2, y + glyph / 3);
                    painter.drawLine(x + w / 2, y + glyph / 3, x + w, y + glyph);
                    break;
                default:
                    painter.drawLine(x, y + glyph / 3, x + w, y + glyph / 3);
                    painter.drawLine(x + w / 2, y, x + w / 2, y + glyph);
                    break;
                }
                // A quarter glyph separates letters and a whole glyph separates words.
                x += w + glyph / 4;
            }
            x += glyph;
        }
    }
}
}

QImage PageImages::letter(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const int margin = size.width() / 10;
    // Without antialiasing the strokes stay pure black on white; seed 7 fixes the pattern.
    drawStrokes(painter, QRect(QPoint(), size).adjusted(margin, margin, -margin, -margin), 7);
    return page;
}

QImage PageImages::photo(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The same noise of -4 to 4 goes into all three channels of a pixel. Red rises from
            // left to right, green from top to bottom, and blue falls from 160 towards 80.
            const int noise = int(random.bounded(9)) - 4;
            line[x] = qRgb(std::clamp(255 * x / size.width() + noise, 0, 255),
                std::clamp(255 * y / size.height() + noise, 0, 255),
                std::clamp(160 + noise - 80 * x / size.width(), 0, 255));
        }
    }
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = size.width() / 10;
    drawStrokes(painter, QRect(margin, size.height() * 2 / 3, size.width() - 2 * margin, size.height() / 4), 13);
    return page;
}
