#pragma once

#include "report/engine/ReportTemplate.h"

#include <QAbstractScrollArea>

#include <vector>

class DesignDocument;
class QMimeData;

// The page being designed at its paper size and margins, with millimetre rulers on the top and
// left, a snapping grid, the bands stacked as on paper (each with its name on a title strip) and
// every object drawn by the engine's painter. Objects are selected with a click or a rubber band
// (Shift adds), moved and resized with the mouse and the arrow keys (grid steps, pixel steps
// with Shift); every change goes through the document's undo stack as one step.
class DesignCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomMode { Fixed, PageWidth, WholePage };
    // Czech names of the things that can be inserted.
    enum class Insert { Memo, Line, Picture };

    explicit DesignCanvas(QWidget* parent = nullptr);
    ~DesignCanvas() override;

    // What the data tree drags: the expression of a field or a system value and its title, as
    // UTF-8 lines under "application/x-vorlany-report-field". The caller owns the result.
    static QMimeData* fieldMimeData(const QString& expression, const QString& title);

    // The document outlives the canvas, or is set to nullptr first.
    void setDocument(DesignDocument* document);
    void setPage(int page);
    int page() const { return m_page; }

    void setZoom(qreal zoom); // 0.25 … 4
    void setZoomMode(ZoomMode mode);
    qreal zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }

    // Grid step in 96-dpi pixels (default 4 mm); snapping moves and sizes to it.
    void setGrid(qreal step, bool snap);
    qreal gridStep() const { return m_gridStep; }

    // Objects, or one band alone.
    const std::vector<ReportTemplate::NodePath>& selection() const { return m_selection; }
    void setSelection(std::vector<ReportTemplate::NodePath> selection);

    // Commands on the selection (each one undo step).
    void moveSelection(QPointF delta);
    void resizeSelection(QSizeF delta);
    // Left, right, top, bottom edges or centres to the first selected object.
    void alignSelection(Qt::Alignment alignment);
    void sameSize(Qt::Orientations orientations);
    void deleteSelection();
    void copySelection();
    void cutSelection();
    // Onto the selected object's band, else the first band; the pasted objects become the selection.
    void paste();
    // The next click (or drag) on a band places the object; Esc cancels.
    void startInsert(Insert kind);
    // A band of the kind below the page's last band.
    void insertBand(ReportTemplate::BandKind kind);
    // Opens the in-place editor on the selected memo (also a double click).
    void editText();

signals:
    void selectionChanged();
    void zoomChanged(qreal zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DesignDocument* m_document = nullptr;
    int m_page = 0;
    qreal m_zoom = 1;
    ZoomMode m_mode = ZoomMode::PageWidth;
    qreal m_gridStep = 96 / 25.4 * 4;
    bool m_snap = true;
    std::vector<ReportTemplate::NodePath> m_selection;
};
