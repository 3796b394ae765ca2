/*
 * Draws one prepared page by walking its items in order, so later items cover earlier ones, and
 * handing each to ItemPainter by kind. ItemPainter lazily creates a TextMeasure and an ascent for
 * each font on first use. It also remembers the font and pen last set, so runs of similar items
 * skip redundant QPainter state changes. Text is not re-wrapped here: the lines the layout broke
 * are placed one per line height, aligned with the same measure, and clipped only when they would
 * overflow.
 */
#include "report/engine/PagePainter.h"

#include "report/engine/PreparedReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TextMeasure.h"

#include <QFontMetricsF>
#include <QPainter>

#include <memory>
#include <utility>

namespace PagePainter {

namespace {

    const QColor kHighlight(255, 226, 64);
    // Text that overshoots its memo by less than this is not clipped: rounding, not overflow.
    constexpr qreal kSlack = 0.5;

    class ItemPainter {
    public:
        // One empty slot per report font; slots are filled only when a text item first uses that
        // font.
        ItemPainter(QPainter& painter, const PreparedReport& report)
            : m_painter(painter)
            , m_report(report)
            , m_measures(report.fonts.size())
            , m_ascents(report.fonts.size())
        {
        }

        void paintText(const PreparedItem& item, const std::vector<QRectF>& highlights)
        {
            // Fill first, then highlights, then text, then frame, so a find hit sits under the
            // text and the frame stays on top.
            if (item.fill.isValid())
                m_painter.fillRect(item.rect, item.fill);
            for (const QRectF& highlight : highlights) {
                // Each highlight is cut to this item's rect, so a hit that spans several memos
                // shows only inside each of them.
                const QRectF hit = highlight.intersected(item.rect);
                if (!hit.isEmpty())
                    m_painter.fillRect(hit, kHighlight);
            }
            // Text with a font index outside the report's fonts is skipped; its fill and frame are
            // still drawn.
            if (!item.text.isEmpty() && item.font >= 0 && std::size_t(item.font) < m_measures.size())
                paintLines(item);
            paintFrame(item);
        }

        void paintLine(const PreparedItem& item)
        {
            setPen(QPen(item.color.isValid() ? item.color : QColor(Qt::black), item.frameWidth));
            // ItemFactory stores the segment in the rect's corners, so one diagonal draw serves
            // horizontal, vertical and diagonal lines alike.
            m_painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        }

        void paintImage(const PreparedItem& item)
        {
            if (item.image >= 0 && std::size_t(item.image) < m_report.images.size()) {
                const QImage& image = m_report.images[item.image];
                // The image keeps its aspect ratio and is centred: a 200×100 image in a 100×100
                // rect becomes 100×50 with 25 spare above and below.
                QSizeF fitted = QSizeF(image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), fitted);
                target.moveCenter(item.rect.center());
                m_painter.drawImage(target, image);
            }
            paintFrame(item);
        }

    private:
        // The layout's own measure: widths as the lines were broken by, cheap enough to ask for every
        // line.
        TextMeasure& measureOf(int font)
        {
            if (!m_measures[font]) {
                m_measures[font] = std::make_unique<TextMeasure>(m_report.fonts[font]);
                m_ascents[font] = QFontMetricsF(m_report.fonts[font]).ascent();
            }
            return *m_measures[font];
        }

        void setPen(const QPen& pen)
        {
            if (m_painter.pen() != pen)
                m_painter.setPen(pen);
        }

        void paintLines(const PreparedItem& item)
        {
            TextMeasure& measure = measureOf(item.font);
            const qreal lineHeight = measure.lineHeight();
            const QRectF inner
                = item.rect.adjusted(TextMeasure::gapX, TextMeasure::gapY, -TextMeasure::gapX, -TextMeasure::gapY);
            // The text already holds the layout's line breaks, so lines are counted rather than
            // re-broken.
            const qsizetype lineCount = item.text.count(u'\n') + 1;
            const qreal block = lineCount * lineHeight;
            qreal top = inner.top();
            // Bottom alignment ends the block at the inner bottom, centring splits the spare
            // height, and top alignment is the default. A block taller than the memo therefore
            // starts above the inner top when centred.
            if (item.alignment & Qt::AlignBottom)
                top = inner.bottom() - block;
            else if (item.alignment & Qt::AlignVCenter)
                top = inner.top() + (inner.height() - block) / 2;

            // Setting a font resolves it again: only when it changes.
            if (m_font != item.font) {
                m_painter.setFont(m_report.fonts[item.font]);
                m_font = item.font;
            }
            setPen(QPen(item.color.isValid() ? item.color : QColor(Qt::black)));

            // A clip costs as much as the text in a PDF: only for text that would leave its memo.
            bool clip = block > item.rect.height() - TextMeasure::gapY + kSlack;
            const bool aligned = item.alignment & (Qt::AlignRight | Qt::AlignHCenter);
            std::vector<std::pair<QStringView, qreal>> lines;
            lines.reserve(std::size_t(lineCount));
            for (const QStringView line : QStringView(item.text).tokenize(u'\n')) {
                // A width is measured only when alignment needs it or clipping is still undecided;
                // a left-aligned line in text already known to clip keeps 0, which is never used.
                const qreal width = aligned || !clip ? measure.width(line) : 0;
                clip = clip || width > item.rect.width() - TextMeasure::gapX + kSlack;
                lines.emplace_back(line, width);
            }
            if (clip) {
                // The font and pen are set before the save, so the restore brings them back to the
                // values m_font and setPen assume, and the clip ends with this item.
                m_painter.save();
                m_painter.setClipRect(item.rect, Qt::IntersectClip);
            }
            // drawText at a point takes a baseline, so the first baseline sits one ascent below
            // the block's top.
            qreal baseline = top + m_ascents[item.font];
            for (const auto& [line, width] : lines) {
                // Empty lines draw nothing but still advance the baseline, keeping blank lines in
                // the text.
                if (!line.isEmpty()) {
                    qreal x = inner.left();
                    if (item.alignment & Qt::AlignRight)
                        x = inner.right() - width;
                    else if (item.alignment & Qt::AlignHCenter)
                        x = inner.left() + (inner.width() - width) / 2;
                    m_painter.drawText(QPointF(x, baseline), line.toString());
                }
                baseline += lineHeight;
            }
            if (clip)
                m_painter.restore();
        }

        void paintFrame(const PreparedItem& item)
        {
            if (item.frameLines == 0)
                return;
            QPen pen(item.frameColor.isValid() ? item.frameColor : QColor(Qt::black), item.frameWidth);
            // Square caps with mitred joins make separately drawn edges meet cleanly at the
            // corners.
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            setPen(pen);
            const QRectF& r = item.rect;
            const int all = ReportTemplate::FrameLeft | ReportTemplate::FrameRight | ReportTemplate::FrameTop
                | ReportTemplate::FrameBottom;
            if ((item.frameLines & all) == all) {
                // With all four edges the frame is one rectangle; the empty brush keeps drawRect
                // from filling the memo.
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(r);
                return;
            }
            if (item.frameLines & ReportTemplate::FrameLeft)
                m_painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frameLines & ReportTemplate::FrameRight)
                m_painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frameLines & ReportTemplate::FrameTop)
                m_painter.drawLine(r.topLeft(), r.topRight());
            if (item.frameLines & ReportTemplate::FrameBottom)
                m_painter.drawLine(r.bottomLeft(), r.bottomRight());
        }

        QPainter& m_painter;
        const PreparedReport& m_report;
        std::vector<std::unique_ptr<TextMeasure>> m_measures;
        std::vector<qreal> m_ascents;
        int m_font = -1;
    };

}

void paint(QPainter& painter, const PreparedReport& report, int page, const std::vector<QRectF>& highlights)
{
    // A page index outside the report draws nothing.
    if (page < 0 || std::size_t(page) >= report.pages.size())
        return;
    // The caches live for one call, so each page starts without a current font or measures.
    ItemPainter items(painter, report);
    for (const PreparedItem& item : report.pages[page].items) {
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            items.paintText(item, highlights);
            break;
        case PreparedItem::Kind::Line:
            items.paintLine(item);
            break;
        case PreparedItem::Kind::Image:
            items.paintImage(item);
            break;
        }
    }
}

}
