#pragma once

#include <QAbstractScrollArea>
#include <QRectF>

#include <vector>

struct PreparedReport;

// One prepared page on white paper with a shadow, drawn by the page painter at the chosen zoom,
// with find hits highlighted. Ctrl+wheel zooms.
class PageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomMode { Fixed, PageWidth, WholePage };

    explicit PageView(QWidget* parent = nullptr);

    // The report outlives the view; nullptr or a report without pages shows nothing.
    void setReport(const PreparedReport* report);
    void setPage(int page);
    int page() const { return m_page; }

    void setZoomMode(ZoomMode mode);
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    ZoomMode zoomMode() const { return m_mode; }
    // Screen pixels per 96-dpi pixel of the page.
    qreal zoom() const { return m_zoom; }

    // Rects on the current page, in its 96-dpi pixels; the current hit is also framed and scrolled
    // into view.
    void setHighlights(std::vector<QRectF> highlights, const QRectF& current);
    const std::vector<QRectF>& highlights() const { return m_highlights; }
    // Where the paper lies in the viewport.
    QRectF paperRect() const;

signals:
    void zoomChanged(qreal zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pageSize() const;
    void applyZoom(qreal zoom);
    void updateScrollBars();
    void scrollTo(const QRectF& pageRect);

    const PreparedReport* m_report = nullptr;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    qreal m_zoom = 1;
    std::vector<QRectF> m_highlights;
    QRectF m_current;
};
