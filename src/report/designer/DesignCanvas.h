#pragma once

#include "report/designer/CanvasGeometry.h"
#include "report/designer/DesignDocument.h"
#include "report/engine/ReportTemplate.h"

#include <QAbstractScrollArea>
#include <QPixmap>

#include <optional>
#include <vector>

class CanvasRuler;
class QMimeData;
class QPlainTextEdit;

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

    // A drag from the data tree: the UTF-8 text of the expression a dropped memo shows, a line
    // break, then the field's title. See fieldMimeData().
    static constexpr const char* fieldMimeType = "application/x-vorlany-report-field";
    // Copied parts: the XML of a wrapper element whose children are the copied nodes.
    static constexpr const char* objectsMimeType = "application/x-vorlany-report-objects";

    // What the data tree puts into a drag of a field or a system value: the expression a dropped
    // memo shows ("[frxDBDataset1."ZAKAZKA"]") and the title that Ctrl puts into the page header
    // ("ZAKAZKA"). Plain text is the expression, so that other editors take it too.
    static QMimeData* fieldMimeData(const QString& expression, const QString& title);

    explicit DesignCanvas(QWidget* parent = nullptr);
    ~DesignCanvas() override;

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
    bool snapsToGrid() const { return m_snap; }

    // Objects, or one band alone.
    const std::vector<ReportTemplate::NodePath>& selection() const { return m_selection; }
    void setSelection(std::vector<ReportTemplate::NodePath> selection);

    // Where an object or a band's area (below its title strip) is drawn, in viewport
    // coordinates; empty when the path is no part of the current page.
    QRectF viewRect(const ReportTemplate::NodePath& path) const;
    bool isInserting() const { return m_insert.has_value(); }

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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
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
    using Path = ReportTemplate::NodePath;
    using Geometry = std::vector<std::pair<Path, QRectF>>;
    enum class Drag { None, Rubber, Move, Resize, BandMove, BandResize, Insert };
    // What lies under a point: a handle of a selected object, an object, a band's bottom edge,
    // its strip or its area.
    struct Hit {
        enum class Kind { None, Handle, Object, BandEdge, Strip, BandArea } kind = Kind::None;
        Path path;
        int handle = -1;
    };

    const ReportTemplate::Page* currentPage() const;
    const ReportTemplate::Band* bandOf(const Path& path) const;
    std::optional<QRectF> pageRect(const Path& path) const;
    CanvasGeometry geometry() const;
    Hit hitAt(QPointF view) const;
    std::optional<Path> bandAt(QPointF view) const;
    std::vector<Path> objectPaths() const;
    std::vector<Path> selectedObjects() const;
    bool isBand(const Path& path) const;

    void documentChanged();
    void updateLayout();
    void applyZoom(qreal zoom);
    qreal fitZoom(ZoomMode mode) const;
    void ensureVisible(const QRectF& view);
    void invalidate();

    void paintPage(QPainter& painter, const QRect& area);
    void paintSelection(QPainter& painter);

    // Where each selected object or band would be if the running drag ended here.
    Geometry draggedGeometry() const;
    // The band's new height and every band below it moved by the difference.
    Geometry bandHeight(const Path& band, qreal height) const;
    void commitDrag();
    void insertObject(const Path& band, const QRectF& rect, Insert kind);
    void insertField(QPointF view, const QString& expression, const QString& title, bool withTitle);
    void selectNext(bool forward);
    void closeEditor(bool commit);
    void updateAccessibleDescription();

    DesignDocument* m_document = nullptr;
    int m_page = 0;
    qreal m_zoom = 1;
    ZoomMode m_mode = ZoomMode::PageWidth;
    qreal m_gridStep = ReportTemplate::pixels(4);
    bool m_snap = true;
    std::vector<ReportTemplate::NodePath> m_selection;

    CanvasRuler* m_topRuler = nullptr;
    CanvasRuler* m_leftRuler = nullptr;
    // Drawn on every change of the document and reused for each frame of a drag.
    std::optional<DesignDocument::DesignPage> m_design;
    QPixmap m_cache;
    bool m_cacheValid = false;

    Drag m_drag = Drag::None;
    QPointF m_pressView;
    QPointF m_currentView;
    bool m_freeDrag = false; // Alt: no snapping
    Path m_grabbed;
    int m_handle = -1;
    std::vector<Path> m_selectionBeforeRubber;
    std::optional<Insert> m_insert;
    Path m_insertBand;

    QPlainTextEdit* m_editor = nullptr;
    Path m_editPath;
};
