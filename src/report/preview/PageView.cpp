/*
 * Shows one page of a prepared report on a grey ground in a scroll area, at a fixed zoom or at a
 * zoom fitted to the view. setZoomMode computes the fitted zoom, applyZoom clamps it and
 * updateScrollBars sizes the bars to the zoomed page plus its margins; fitted modes are recomputed
 * on every resize and page change. paintEvent places the paper through paperRect from the scroll
 * bar values and scales the painter, so PagePainter and the highlights work in page units.
 */
#include "report/preview/PageView.h"

#include "report/engine/PagePainter.h"
#include "report/engine/PreparedReport.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Grey around the paper, so that its edge shows at every zoom.
constexpr int kMargin = 12;
constexpr int kShadow = 4;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8;
// One zoom step multiplies by 1.25, so two zoomIns from 1 give 1.5625; results are clamped to
// kMinZoom..kMaxZoom.
constexpr qreal kZoomStep = 1.25;
}

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so the automatic background fill is not needed.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PageView::setReport(const PreparedReport* report)
{
    m_report = report;
    m_page = 0;
    m_highlights.clear();
    m_current = {};
    // Reapplying the mode refits or re-ranges the bars for the new first page and repaints.
    setZoomMode(m_mode);
}

void PageView::setPage(int page)
{
    if (!m_report || m_report->pages.empty())
        return;
    page = std::clamp(page, 0, int(m_report->pages.size()) - 1);
    // Choosing the page already shown keeps its highlights.
    if (page == m_page)
        return;
    m_page = page;
    m_highlights.clear();
    m_current = {};
    // Pages may differ in size or orientation; a fitting zoom is fitted again.
    if (m_mode != ZoomMode::Fixed)
        setZoomMode(m_mode);
    else
        updateScrollBars();
    // A new page starts at its top; the horizontal position is kept.
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void PageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    const QSizeF size = pageSize();
    // With no page the size is empty, and the current zoom is simply applied again.
    if (mode == ZoomMode::Fixed || size.isEmpty()) {
        applyZoom(m_zoom);
        return;
    }
    // Room for a scroll bar is left only when the fitted page will need one, so that fitting does
    // not swing between two widths.
    qreal width = viewport()->width() - 2 * kMargin;
    const qreal height = viewport()->height() - 2 * kMargin;
    // Example: an 800×600 viewport gives a width of 776 and a height of 576; an A4 page of 595×842
    // would be 1098 tall at width fit, more than 576, so the scroll bar's width is taken off
    // first.
    if (mode == ZoomMode::PageWidth && !verticalScrollBar()->isVisible()
        && size.height() * width / size.width() > height)
        width -= verticalScrollBar()->sizeHint().width();
    const qreal byWidth = std::max<qreal>(1, width) / size.width();
    // The whole-page fit takes the smaller ratio: min(776/595 ≈ 1.30, 576/842 ≈ 0.68) gives 0.68.
    applyZoom(mode == ZoomMode::PageWidth ? byWidth : std::min(byWidth, std::max<qreal>(1, height) / size.height()));
}

void PageView::setZoom(qreal zoom)
{
    m_mode = ZoomMode::Fixed;
    applyZoom(zoom);
}

void PageView::zoomIn()
{
    setZoom(m_zoom * kZoomStep);
}

void PageView::zoomOut()
{
    setZoom(m_zoom / kZoomStep);
}

void PageView::setHighlights(std::vector<QRectF> highlights, const QRectF& current)
{
    m_highlights = std::move(highlights);
    m_current = current;
    // A null current rectangle means that no match is current, and the view does not scroll.
    if (!current.isNull())
        scrollTo(current);
    viewport()->update();
}

QRectF PageView::paperRect() const
{
    const QSizeF size = pageSize() * m_zoom;
    const qreal room = viewport()->width() - 2 * kMargin;
    // Centred while it is narrower than the view, else scrolled.
    const qreal left
        = size.width() < room ? kMargin + (room - size.width()) / 2 : kMargin - horizontalScrollBar()->value();
    // The paper is measured in viewport pixels. Example: with room 776 and a zoomed width of 400,
    // left = 12 + 188 = 200. Vertically the paper is never centred.
    return {QPointF(left, kMargin - verticalScrollBar()->value()), size};
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (pageSize().isEmpty())
        return;
    const QRectF paper = paperRect();
    painter.fillRect(paper.translated(kShadow, kShadow), QColor(0, 0, 0, 90));
    painter.fillRect(paper, Qt::white);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The clip stops items that reach past the page from painting on the grey.
    painter.setClipRect(paper);
    painter.translate(paper.topLeft());
    painter.scale(m_zoom, m_zoom);
    PagePainter::paint(painter, *m_report, m_page, m_highlights);
    if (!m_current.isNull()) {
        // A pen width of 2 / m_zoom stays 2 screen pixels after scaling, and the rectangle grows
        // by one page unit on each side.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2 / m_zoom));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_current.adjusted(-1, -1, 1, 1));
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Fixed)
        setZoomMode(m_mode);
    else
        updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Each Ctrl+wheel event moves one step, whatever its size; an event with only a horizontal
    // delta is accepted without zooming.
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
}

void PageView::scrollContentsBy(int, int)
{
    // The viewport is not scrolled pixel by pixel; paintEvent recomputes the paper's place from
    // the bar values.
    viewport()->update();
}

QSizeF PageView::pageSize() const
{
    if (!m_report || m_page >= int(m_report->pages.size()))
        return {};
    return m_report->pages[std::size_t(m_page)].size;
}

void PageView::applyZoom(qreal zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // zoomChanged fires only on a real change, so refitting to the same zoom stays silent.
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
    if (changed)
        emit zoomChanged(m_zoom);
}

void PageView::updateScrollBars()
{
    const QSizeF size = pageSize() * m_zoom;
    const QSize room = viewport()->size();
    // A page fitted to the view must not get a scroll bar from rounding alone.
    const auto extent = [](qreal length) { return int(std::ceil(length - 0.01)); };
    // The range is the zoomed page plus both margins minus the view, and never less than 0.
    horizontalScrollBar()->setRange(0, std::max(0, extent(size.width()) + 2 * kMargin - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent(size.height()) + 2 * kMargin - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
}

void PageView::scrollTo(const QRectF& pageRect)
{
    // The rectangle is converted to pixels from the paper's origin. A bar moves only when the
    // rectangle lies outside its window. Example: at zoom 2, top 300 and bottom 320 become
    // 600..640; in a view 500 tall at value 0, 640 + 24 > 500 sets the value to 164.
    const QRectF shown(pageRect.topLeft() * m_zoom, pageRect.size() * m_zoom);
    const auto bring = [](QScrollBar* bar, qreal start, qreal end, int room) {
        if (start < bar->value())
            bar->setValue(int(start));
        else if (end + 2 * kMargin > bar->value() + room)
            bar->setValue(int(std::ceil(end + 2 * kMargin - room)));
    };
    bring(horizontalScrollBar(), shown.left(), shown.right(), viewport()->width());
    bring(verticalScrollBar(), shown.top(), shown.bottom(), viewport()->height());
}
