/*
 * Builds the payload a field drag carries and keeps the canvas's settings: the document pointer,
 * page index, zoom, zoom mode, grid step with its snap flag, and the selected paths, each stored
 * as given.
 */
#include "report/designer/DesignCanvas.h"

#include "report/designer/DesignDocument.h"

#include <QMimeData>

DesignCanvas::DesignCanvas(QWidget* parent)
    : QAbstractScrollArea(parent)
{
}

DesignCanvas::~DesignCanvas() = default;

QMimeData* DesignCanvas::fieldMimeData(const QString& expression, const QString& title)
{
    auto* data = new QMimeData;
    // The expression, a newline, then the title, UTF-8 encoded; [frxDBDataset1."ICO"] with title
    // ICO becomes one two-line byte string. The type string is the one DataTree::mimeTypes offers,
    // and the object is newly allocated for the caller.
    data->setData(QStringLiteral("application/x-vorlany-report-field"), (expression + u'\n' + title).toUtf8());
    return data;
}

void DesignCanvas::setDocument(DesignDocument* document)
{
    m_document = document;
}

void DesignCanvas::setPage(int page)
{
    m_page = page;
}

void DesignCanvas::setZoom(qreal zoom)
{
    m_zoom = zoom;
}

void DesignCanvas::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
}

void DesignCanvas::setGrid(qreal step, bool snap)
{
    m_gridStep = step;
    m_snap = snap;
}

void DesignCanvas::setSelection(std::vector<ReportTemplate::NodePath> selection)
{
    // Taken by value and moved in, so a temporary passes without a copy.
    m_selection = std::move(selection);
}

void DesignCanvas::moveSelection(QPointF) { }
void DesignCanvas::resizeSelection(QSizeF) { }
void DesignCanvas::alignSelection(Qt::Alignment) { }
void DesignCanvas::sameSize(Qt::Orientations) { }
void DesignCanvas::deleteSelection() { }
void DesignCanvas::copySelection() { }
void DesignCanvas::cutSelection() { }
void DesignCanvas::paste() { }
void DesignCanvas::startInsert(Insert) { }
void DesignCanvas::insertBand(ReportTemplate::BandKind) { }
void DesignCanvas::editText() { }
void DesignCanvas::paintEvent(QPaintEvent*) { }
void DesignCanvas::resizeEvent(QResizeEvent*) { }
void DesignCanvas::wheelEvent(QWheelEvent*) { }
void DesignCanvas::mousePressEvent(QMouseEvent*) { }
void DesignCanvas::mouseMoveEvent(QMouseEvent*) { }
void DesignCanvas::mouseReleaseEvent(QMouseEvent*) { }
void DesignCanvas::mouseDoubleClickEvent(QMouseEvent*) { }
void DesignCanvas::keyPressEvent(QKeyEvent*) { }
void DesignCanvas::dragEnterEvent(QDragEnterEvent*) { }
void DesignCanvas::dragMoveEvent(QDragMoveEvent*) { }
void DesignCanvas::dropEvent(QDropEvent*) { }
