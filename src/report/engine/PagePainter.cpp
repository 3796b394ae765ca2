#include "report/engine/PagePainter.h"

#include "report/engine/PreparedReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TextMeasure.h"

#include <QFontMetricsF>
#include <QPainter>

#include <optional>

namespace PagePainter {

namespace {

    const QColor kHighlight(255, 226, 64);

    struct FontFacts {
        qreal lineHeight = 0;
        qreal ascent = 0;
        std::optional<QFontMetricsF> metrics;
    };

    class ItemPainter {
    public:
        ItemPainter(QPainter& painter, const PreparedReport& report)
            : m_painter(painter)
            , m_report(report)
            , m_fonts(report.fonts.size())
        {
        }

        void paintText(const PreparedItem& item, const std::vector<QRectF>& highlights)
        {
            if (item.fill.isValid())
                m_painter.fillRect(item.rect, item.fill);
            for (const QRectF& highlight : highlights) {
                const QRectF hit = highlight.intersected(item.rect);
                if (!hit.isEmpty())
                    m_painter.fillRect(hit, kHighlight);
            }
            if (!item.text.isEmpty() && item.font >= 0 && std::size_t(item.font) < m_fonts.size())
                paintLines(item);
            paintFrame(item);
        }

        void paintLine(const PreparedItem& item)
        {
            m_painter.setPen(QPen(item.color.isValid() ? item.color : QColor(Qt::black), item.frameWidth));
            m_painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        }

        void paintImage(const PreparedItem& item)
        {
            if (item.image >= 0 && std::size_t(item.image) < m_report.images.size()) {
                const QImage& image = m_report.images[item.image];
                QSizeF fitted = QSizeF(image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), fitted);
                target.moveCenter(item.rect.center());
                m_painter.drawImage(target, image);
            }
            paintFrame(item);
        }

    private:
        const FontFacts& factsOf(int font)
        {
            FontFacts& facts = m_fonts[font];
            if (!facts.metrics) {
                facts.metrics.emplace(m_report.fonts[font]);
                facts.lineHeight = TextMeasure::lineHeight(m_report.fonts[font]);
                facts.ascent = facts.metrics->ascent();
            }
            return facts;
        }

        void paintLines(const PreparedItem& item)
        {
            const FontFacts& facts = factsOf(item.font);
            const qsizetype lineCount = item.text.count(u'\n') + 1;
            const qreal block = lineCount * facts.lineHeight;
            const QRectF inner
                = item.rect.adjusted(TextMeasure::gapX, TextMeasure::gapY, -TextMeasure::gapX, -TextMeasure::gapY);
            qreal top = inner.top();
            if (item.alignment & Qt::AlignBottom)
                top = inner.bottom() - block;
            else if (item.alignment & Qt::AlignVCenter)
                top = inner.top() + (inner.height() - block) / 2;

            m_painter.save();
            m_painter.setClipRect(item.rect, Qt::IntersectClip);
            m_painter.setFont(m_report.fonts[item.font]);
            m_painter.setPen(item.color.isValid() ? item.color : QColor(Qt::black));
            qreal baseline = top + facts.ascent;
            for (const QStringView line : QStringView(item.text).tokenize(u'\n')) {
                if (!line.isEmpty()) {
                    qreal x = inner.left();
                    if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                        const qreal width = facts.metrics->horizontalAdvance(line.toString());
                        x = item.alignment & Qt::AlignRight ? inner.right() - width
                                                            : inner.left() + (inner.width() - width) / 2;
                    }
                    m_painter.drawText(QPointF(x, baseline), line.toString());
                }
                baseline += facts.lineHeight;
            }
            m_painter.restore();
        }

        void paintFrame(const PreparedItem& item)
        {
            if (item.frameLines == 0)
                return;
            QPen pen(item.frameColor.isValid() ? item.frameColor : QColor(Qt::black), item.frameWidth);
            pen.setCapStyle(Qt::SquareCap);
            m_painter.setPen(pen);
            const QRectF& r = item.rect;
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
        std::vector<FontFacts> m_fonts;
    };

}

void paint(QPainter& painter, const PreparedReport& report, int page, const std::vector<QRectF>& highlights)
{
    if (page < 0 || std::size_t(page) >= report.pages.size())
        return;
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
