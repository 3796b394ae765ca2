#include "report/designer/DesignCanvas.h"

#include "report/designer/CanvasRuler.h"
#include "report/engine/PagePainter.h"
#include "report/engine/TemplateFile.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

using ReportTemplate::BandKind;

// Room around the paper inside the viewport, in screen pixels.
constexpr qreal kPad = 16;
constexpr qreal kHandle = 7;
// How near to a band's bottom edge a press grabs it, in screen pixels.
constexpr qreal kEdgeReach = 3;
// A press that moves less than this (screen pixels) is a click, not a drag.
constexpr qreal kDragStart = 3;
const QColor kSelection(0, 102, 204);
const QString kWrapper = QStringLiteral("VorlanyObjects");

enum HandleEdge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };
// Clockwise from the top left corner.
constexpr int kHandleEdges[8] = {EdgeLeft | EdgeTop, EdgeTop, EdgeRight | EdgeTop, EdgeRight, EdgeRight | EdgeBottom,
    EdgeBottom, EdgeLeft | EdgeBottom, EdgeLeft};

QPointF handlePoint(const QRectF& r, int handle)
{
    const int edges = kHandleEdges[handle];
    const qreal x = edges & EdgeLeft ? r.left() : edges & EdgeRight ? r.right() : r.center().x();
    const qreal y = edges & EdgeTop ? r.top() : edges & EdgeBottom ? r.bottom() : r.center().y();
    return {x, y};
}

Qt::CursorShape handleCursor(int handle)
{
    switch (kHandleEdges[handle]) {
    case EdgeLeft | EdgeTop:
    case EdgeRight | EdgeBottom:
        return Qt::SizeFDiagCursor;
    case EdgeRight | EdgeTop:
    case EdgeLeft | EdgeBottom:
        return Qt::SizeBDiagCursor;
    case EdgeTop:
    case EdgeBottom:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

QColor bandColor(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return {255, 232, 190};
    case BandKind::PageHeader:
        return {205, 226, 255};
    case BandKind::MasterData:
        return {210, 242, 210};
    case BandKind::PageFooter:
        return {228, 216, 250};
    case BandKind::ReportSummary:
        return {250, 216, 216};
    }
    return Qt::lightGray;
}

QString bandTitle(const ReportTemplate::Band& band)
{
    QString kind;
    switch (band.kind) {
    case BandKind::ReportTitle:
        kind = QStringLiteral("Titulek sestavy");
        break;
    case BandKind::PageHeader:
        kind = QStringLiteral("Záhlaví stránky");
        break;
    case BandKind::MasterData:
        kind = QStringLiteral("Data");
        break;
    case BandKind::PageFooter:
        kind = QStringLiteral("Zápatí stránky");
        break;
    case BandKind::ReportSummary:
        kind = QStringLiteral("Souhrn sestavy");
        break;
    }
    QString title = kind + QStringLiteral(": ") + band.name;
    if (band.kind == BandKind::MasterData && !band.dataSetName.isEmpty())
        title += QStringLiteral(" (%1)").arg(band.dataSetName);
    return title;
}

bool isBandElement(const QString& name)
{
    static const QStringList bands {QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"),
        QStringLiteral("TfrxMasterData"), QStringLiteral("TfrxPageFooter"), QStringLiteral("TfrxReportSummary")};
    return bands.contains(name);
}

// As the files write positions: hundredths at most, no trailing zeros.
QString pixels(qreal value)
{
    return QString::number(std::round(value * 100) / 100, 'g', 12);
}

ReportTemplate::NodePath parentOf(const ReportTemplate::NodePath& path)
{
    return {path.begin(), path.end() - 1};
}

bool startsWith(const ReportTemplate::NodePath& path, const ReportTemplate::NodePath& prefix)
{
    return path.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}

QMimeData* DesignCanvas::fieldMimeData(const QString& expression, const QString& title)
{
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(fieldMimeType), (expression + u'\n' + title).toUtf8());
    mime->setText(expression);
    return mime;
}

DesignCanvas::DesignCanvas(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_topRuler(new CanvasRuler(Qt::Horizontal, this))
    , m_leftRuler(new CanvasRuler(Qt::Vertical, this))
{
    setAccessibleName(QStringLiteral("Návrh stránky"));
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(CanvasRuler::thickness, CanvasRuler::thickness, 0, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    updateAccessibleDescription();
}

DesignCanvas::~DesignCanvas() = default;

void DesignCanvas::setDocument(DesignDocument* document)
{
    closeEditor(false);
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_page = 0;
    m_drag = Drag::None;
    if (m_document)
        connect(m_document, &DesignDocument::changed, this, &DesignCanvas::documentChanged);
    setSelection({});
    documentChanged();
}

void DesignCanvas::setPage(int page)
{
    if (page == m_page)
        return;
    closeEditor(true);
    m_page = page;
    setSelection({});
    documentChanged();
}

void DesignCanvas::setZoom(qreal zoom)
{
    m_mode = ZoomMode::Fixed;
    zoom = std::clamp(zoom, 0.25, 4.0);
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    updateLayout();
    if (changed)
        emit zoomChanged(m_zoom);
}

void DesignCanvas::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    updateLayout();
}

void DesignCanvas::setGrid(qreal step, bool snap)
{
    m_gridStep = step;
    m_snap = snap;
    invalidate();
}

void DesignCanvas::setSelection(std::vector<ReportTemplate::NodePath> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    updateAccessibleDescription();
    viewport()->update();
    emit selectionChanged();
}

QRectF DesignCanvas::viewRect(const ReportTemplate::NodePath& path) const
{
    const std::optional<QRectF> rect = pageRect(path);
    return rect ? geometry().toView(*rect) : QRectF();
}

// Page and parts -----------------------------------------------------------------------------

const ReportTemplate::Page* DesignCanvas::currentPage() const
{
    if (!m_document || m_page < 0 || std::size_t(m_page) >= m_document->report().pages.size())
        return nullptr;
    return &m_document->report().pages[std::size_t(m_page)];
}

const ReportTemplate::Band* DesignCanvas::bandOf(const Path& path) const
{
    const ReportTemplate::Page* page = currentPage();
    if (!page || !startsWith(path, page->path))
        return nullptr;
    if (const ReportTemplate::Band* band = m_document->band(path))
        return band;
    return path.empty() ? nullptr : m_document->band(parentOf(path));
}

bool DesignCanvas::isBand(const Path& path) const
{
    return m_document && m_document->band(path);
}

std::optional<QRectF> DesignCanvas::pageRect(const Path& path) const
{
    const ReportTemplate::Page* page = currentPage();
    const ReportTemplate::Band* band = bandOf(path);
    if (!band)
        return std::nullopt;
    if (band->path == path)
        return CanvasGeometry::bandRect(*page, *band);
    if (const ReportTemplate::Object* object = m_document->object(path))
        return CanvasGeometry::objectRect(*page, *band, *object);
    return std::nullopt;
}

CanvasGeometry DesignCanvas::geometry() const
{
    const ReportTemplate::Page* page = currentPage();
    const QSizeF size
        = (page ? CanvasGeometry::pageSize(*page) : QSizeF(210, 297) * CanvasGeometry::pixelsPerMm) * m_zoom;
    const QSizeF area = viewport()->size();
    const qreal x = size.width() + 2 * kPad <= area.width() ? (area.width() - size.width()) / 2
                                                            : kPad - horizontalScrollBar()->value();
    return CanvasGeometry(QPointF(x, kPad - verticalScrollBar()->value()), m_zoom);
}

std::vector<DesignCanvas::Path> DesignCanvas::objectPaths() const
{
    std::vector<Path> paths;
    if (const ReportTemplate::Page* page = currentPage()) {
        for (const ReportTemplate::Band& band : page->bands) {
            for (const ReportTemplate::Object& object : band.objects)
                paths.push_back(object.path);
        }
    }
    return paths;
}

std::vector<DesignCanvas::Path> DesignCanvas::selectedObjects() const
{
    std::vector<Path> objects;
    for (const Path& path : m_selection) {
        if (m_document && m_document->object(path))
            objects.push_back(path);
    }
    return objects;
}

DesignCanvas::Hit DesignCanvas::hitAt(QPointF view) const
{
    const ReportTemplate::Page* page = currentPage();
    if (!page)
        return {};
    const CanvasGeometry g = geometry();
    for (const Path& path : selectedObjects()) {
        const QRectF rect = viewRect(path);
        for (int handle = 0; handle < 8; ++handle) {
            QRectF box(0, 0, kHandle + 2, kHandle + 2);
            box.moveCenter(handlePoint(rect, handle));
            if (box.contains(view))
                return {Hit::Kind::Handle, path, handle};
        }
    }
    for (const ReportTemplate::Band& band : page->bands) {
        const QRectF area = g.toView(CanvasGeometry::bandRect(*page, band));
        if (view.x() >= area.left() && view.x() <= area.right() && std::abs(view.y() - area.bottom()) <= kEdgeReach)
            return {Hit::Kind::BandEdge, band.path};
    }
    // The last drawn lies on top.
    const qreal reach = kEdgeReach / m_zoom;
    const QPointF point = g.toPage(view);
    for (auto band = page->bands.rbegin(); band != page->bands.rend(); ++band) {
        for (auto object = band->objects.rbegin(); object != band->objects.rend(); ++object) {
            QRectF rect = CanvasGeometry::objectRect(*page, *band, *object);
            if (object->kind == ReportTemplate::Object::Kind::Line)
                rect = rect.normalized().adjusted(-reach, -reach, reach, reach);
            if (rect.contains(point))
                return {Hit::Kind::Object, object->path};
        }
    }
    for (const ReportTemplate::Band& band : page->bands) {
        if (CanvasGeometry::stripRect(*page, band).contains(point))
            return {Hit::Kind::Strip, band.path};
        if (CanvasGeometry::bandRect(*page, band).contains(point))
            return {Hit::Kind::BandArea, band.path};
    }
    return {};
}

std::optional<DesignCanvas::Path> DesignCanvas::bandAt(QPointF view) const
{
    const ReportTemplate::Page* page = currentPage();
    if (!page)
        return std::nullopt;
    const QPointF point = geometry().toPage(view);
    for (const ReportTemplate::Band& band : page->bands) {
        if (CanvasGeometry::bandRect(*page, band).united(CanvasGeometry::stripRect(*page, band)).contains(point))
            return band.path;
    }
    return std::nullopt;
}

// Layout -------------------------------------------------------------------------------------

void DesignCanvas::documentChanged()
{
    m_design.reset();
    std::vector<Path> kept;
    for (const Path& path : m_selection) {
        if (pageRect(path))
            kept.push_back(path);
    }
    if (m_editor && !pageRect(m_editPath))
        closeEditor(false);
    updateLayout();
    setSelection(std::move(kept));
    updateAccessibleDescription();
}

qreal DesignCanvas::fitZoom(ZoomMode mode) const
{
    const ReportTemplate::Page* page = currentPage();
    const QSizeF size = page ? CanvasGeometry::pageSize(*page) : QSizeF(210, 297) * CanvasGeometry::pixelsPerMm;
    const QSizeF area = QSizeF(viewport()->size()) - QSizeF(2 * kPad, 2 * kPad);
    qreal zoom = area.width() / size.width();
    if (mode == ZoomMode::WholePage)
        zoom = std::min(zoom, area.height() / size.height());
    return std::clamp(zoom, 0.25, 4.0);
}

void DesignCanvas::updateLayout()
{
    const qreal zoom = m_mode == ZoomMode::Fixed ? m_zoom : fitZoom(m_mode);
    const bool zoomed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;

    const ReportTemplate::Page* page = currentPage();
    const QSizeF size
        = (page ? CanvasGeometry::pageSize(*page) : QSizeF(210, 297) * CanvasGeometry::pixelsPerMm) * m_zoom;
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width() + 2 * kPad)) - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height() + 2 * kPad)) - area.height()));
    verticalScrollBar()->setPageStep(area.height());

    const QRect frame = viewport()->geometry();
    m_topRuler->setGeometry(frame.left(), frame.top() - CanvasRuler::thickness, frame.width(), CanvasRuler::thickness);
    m_leftRuler->setGeometry(
        frame.left() - CanvasRuler::thickness, frame.top(), CanvasRuler::thickness, frame.height());
    const CanvasGeometry g = geometry();
    const QPointF zero = g.toView(page ? CanvasGeometry::printableOrigin(*page) : QPointF());
    m_topRuler->setScale(zero.x(), CanvasGeometry::pixelsPerMm * m_zoom);
    m_leftRuler->setScale(zero.y(), CanvasGeometry::pixelsPerMm * m_zoom);

    if (m_editor && pageRect(m_editPath))
        m_editor->setGeometry(viewRect(m_editPath).toAlignedRect());
    invalidate();
    if (zoomed)
        emit zoomChanged(m_zoom);
}

void DesignCanvas::invalidate()
{
    m_cacheValid = false;
    viewport()->update();
}

void DesignCanvas::ensureVisible(const QRectF& view)
{
    const QSizeF area = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (view.right() > area.width())
        h->setValue(h->value() + int(std::ceil(view.right() - area.width() + kPad)));
    if (view.left() < 0)
        h->setValue(h->value() + int(std::floor(view.left() - kPad)));
    if (view.bottom() > area.height())
        v->setValue(v->value() + int(std::ceil(view.bottom() - area.height() + kPad)));
    if (view.top() < 0)
        v->setValue(v->value() + int(std::floor(view.top() - kPad)));
}

void DesignCanvas::scrollContentsBy(int, int)
{
    updateLayout();
}

void DesignCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void DesignCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // The point under the mouse stays where it is.
    const QPointF at = event->position();
    const QPointF page = geometry().toPage(at);
    setZoom(m_zoom * std::pow(1.2, event->angleDelta().y() / 120.0));
    const QPointF shift = geometry().toView(page) - at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::round(shift.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::round(shift.y())));
    event->accept();
}

// Painting -----------------------------------------------------------------------------------

void DesignCanvas::paintEvent(QPaintEvent*)
{
    // The page is drawn once per change and reused, so that a frame of a drag draws only outlines.
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    if (!m_cacheValid || m_cache.size() != size) {
        m_cache = QPixmap(size);
        m_cache.setDevicePixelRatio(ratio);
        QPainter painter(&m_cache);
        paintPage(painter, viewport()->rect());
        m_cacheValid = true;
    }
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, m_cache);
    paintSelection(painter);
}

void DesignCanvas::paintPage(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QColor(150, 150, 150));
    const ReportTemplate::Page* page = currentPage();
    if (!page)
        return;
    const CanvasGeometry g = geometry();
    const QRectF paper = g.toView(QRectF(QPointF(), CanvasGeometry::pageSize(*page)));
    painter.fillRect(paper.translated(4, 4), QColor(90, 90, 90));
    painter.fillRect(paper, Qt::white);
    painter.setClipRect(paper);

    const QPointF printable = CanvasGeometry::printableOrigin(*page);
    const QSizeF printableSize(CanvasGeometry::printableWidth(*page),
        CanvasGeometry::pageSize(*page).height() - printable.y()
            - page->marginsMm.bottom() * CanvasGeometry::pixelsPerMm);
    painter.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    painter.drawRect(g.toView(QRectF(printable, printableSize)));

    QFont stripFont = font();
    stripFont.setPixelSize(std::max(7, int(11 * m_zoom)));
    painter.setFont(stripFont);
    qreal gridStep = m_gridStep * m_zoom;
    while (gridStep > 0 && gridStep < 6)
        gridStep *= 2;
    for (const ReportTemplate::Band& band : page->bands) {
        const QColor color = bandColor(band.kind);
        const QRectF bandArea = g.toView(CanvasGeometry::bandRect(*page, band));
        QColor tint = color;
        tint.setAlpha(70);
        painter.fillRect(bandArea, tint);
        const QRectF strip = g.toView(CanvasGeometry::stripRect(*page, band));
        painter.fillRect(strip, color);
        painter.setPen(color.darker(170));
        painter.drawLine(bandArea.bottomLeft(), bandArea.bottomRight());
        if (strip.height() >= 8) {
            painter.setPen(Qt::black);
            painter.drawText(
                strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, bandTitle(band));
        }
        if (gridStep > 0) {
            std::vector<QPointF> dots;
            for (qreal y = bandArea.top(); y <= bandArea.bottom(); y += gridStep) {
                for (qreal x = bandArea.left(); x <= bandArea.right(); x += gridStep)
                    dots.emplace_back(x, y);
            }
            painter.setPen(QPen(QColor(120, 120, 120), 1));
            painter.drawPoints(dots.data(), int(dots.size()));
        }
        // Memos without a frame would be invisible when empty.
        painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
        for (const ReportTemplate::Object& object : band.objects) {
            if (object.kind != ReportTemplate::Object::Kind::Line)
                painter.drawRect(g.toView(CanvasGeometry::objectRect(*page, band, object)));
        }
    }

    if (!m_design)
        m_design = m_document->designPage(m_page);
    if (!m_design->report.pages.empty()) {
        painter.save();
        painter.translate(g.origin());
        painter.scale(m_zoom, m_zoom);
        painter.setRenderHint(QPainter::Antialiasing);
        PagePainter::paint(painter, m_design->report, 0);
        painter.restore();
    }
}

void DesignCanvas::paintSelection(QPainter& painter)
{
    const CanvasGeometry g = geometry();
    const ReportTemplate::Page* page = currentPage();
    if (!page)
        return;
    const bool dragging
        = m_drag == Drag::Move || m_drag == Drag::Resize || m_drag == Drag::BandMove || m_drag == Drag::BandResize;
    if (dragging) {
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (const auto& [path, rect] : draggedGeometry()) {
            const ReportTemplate::Band* band = bandOf(path);
            if (!band)
                continue;
            const QPointF printable = CanvasGeometry::printableOrigin(*page);
            const QRectF onPage = band->path == path
                ? QRectF(printable.x(), printable.y() + rect.top(), rect.width(), rect.height())
                : rect.translated(CanvasGeometry::bandRect(*page, *band).topLeft());
            painter.drawRect(g.toView(onPage));
        }
    } else {
        for (const Path& path : m_selection) {
            const ReportTemplate::Band* band = bandOf(path);
            if (!band)
                continue;
            if (band->path == path) {
                painter.setPen(QPen(kSelection, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(g.toView(CanvasGeometry::stripRect(*page, *band)));
                painter.setPen(QPen(kSelection, 1, Qt::DashLine));
                painter.drawRect(g.toView(CanvasGeometry::bandRect(*page, *band)));
                continue;
            }
            const QRectF rect = viewRect(path);
            painter.setPen(QPen(kSelection, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            painter.setBrush(Qt::white);
            for (int handle = 0; handle < 8; ++handle) {
                QRectF box(0, 0, kHandle, kHandle);
                box.moveCenter(handlePoint(rect, handle));
                painter.drawRect(box);
            }
        }
    }
    if (m_drag == Drag::Rubber || m_drag == Drag::Insert) {
        QColor fill = kSelection;
        fill.setAlpha(40);
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(m_drag == Drag::Rubber ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.drawRect(QRectF(m_pressView, m_currentView).normalized());
    }
}

// Dragging -----------------------------------------------------------------------------------

DesignCanvas::Geometry DesignCanvas::draggedGeometry() const
{
    Geometry geometry;
    const ReportTemplate::Page* page = currentPage();
    const QPointF moved = m_currentView - m_pressView;
    if (!page || moved.manhattanLength() < kDragStart)
        return geometry;
    const QPointF delta = moved / m_zoom;
    const qreal step = m_snap && !m_freeDrag ? m_gridStep : 0;

    if (m_drag == Drag::BandMove || m_drag == Drag::BandResize) {
        const ReportTemplate::Band* band = m_document->band(m_grabbed);
        if (!band)
            return geometry;
        if (m_drag == Drag::BandResize)
            return bandHeight(m_grabbed, std::max(0.0, CanvasGeometry::snap(band->height + delta.y(), step)));
        const qreal top = std::max(0.0, CanvasGeometry::snap(band->top + delta.y(), step));
        geometry.emplace_back(m_grabbed, QRectF(0, top, CanvasGeometry::printableWidth(*page), band->height));
        return geometry;
    }

    const ReportTemplate::Object* grabbed = m_document->object(m_grabbed);
    if (!grabbed)
        return geometry;
    const QRectF start = grabbed->rect;
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (m_drag == Drag::Move) {
        const QPointF to = CanvasGeometry::snap(start.topLeft() + delta, step);
        left = right = to.x() - start.left();
        top = bottom = to.y() - start.top();
    } else if (m_drag == Drag::Resize) {
        const int edges = kHandleEdges[m_handle];
        if (edges & EdgeLeft)
            left = CanvasGeometry::snap(start.left() + delta.x(), step) - start.left();
        if (edges & EdgeRight)
            right = CanvasGeometry::snap(start.right() + delta.x(), step) - start.right();
        if (edges & EdgeTop)
            top = CanvasGeometry::snap(start.top() + delta.y(), step) - start.top();
        if (edges & EdgeBottom)
            bottom = CanvasGeometry::snap(start.bottom() + delta.y(), step) - start.bottom();
    } else {
        return geometry;
    }
    for (const Path& path : selectedObjects()) {
        const QRectF r = m_document->object(path)->rect;
        geometry.emplace_back(path,
            QRectF(QPointF(r.left() + left, r.top() + top), QPointF(r.right() + right, r.bottom() + bottom))
                .normalized());
    }
    return geometry;
}

DesignCanvas::Geometry DesignCanvas::bandHeight(const Path& path, qreal height) const
{
    Geometry geometry;
    const ReportTemplate::Page* page = currentPage();
    const ReportTemplate::Band* band = m_document ? m_document->band(path) : nullptr;
    if (!page || !band)
        return geometry;
    const qreal width = CanvasGeometry::printableWidth(*page);
    geometry.emplace_back(path, QRectF(0, band->top, width, height));
    // The bands below keep their distance, so that a taller band does not run into the next one.
    const qreal shift = height - band->height;
    if (shift != 0) {
        for (const ReportTemplate::Band& other : page->bands) {
            if (&other != band && other.top >= band->top + band->height - 0.01)
                geometry.emplace_back(other.path, QRectF(0, other.top + shift, width, other.height));
        }
    }
    return geometry;
}

void DesignCanvas::commitDrag()
{
    const Geometry geometry = draggedGeometry();
    if (geometry.empty())
        return;
    bool moved = false;
    for (const auto& [path, rect] : geometry) {
        const ReportTemplate::Band* band = m_document->band(path);
        if (band)
            moved = moved || rect.top() != band->top || rect.height() != band->height;
        else if (const ReportTemplate::Object* object = m_document->object(path))
            moved = moved || rect != object->rect;
    }
    if (!moved)
        return;
    QString name;
    switch (m_drag) {
    case Drag::Move:
        name = QStringLiteral("Přesunout");
        break;
    case Drag::Resize:
        name = QStringLiteral("Změnit velikost");
        break;
    case Drag::BandMove:
        name = QStringLiteral("Přesunout pás");
        break;
    default:
        name = QStringLiteral("Výška pásu");
        break;
    }
    m_document->setGeometry(geometry, name);
}

// Mouse and keys -----------------------------------------------------------------------------

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    closeEditor(true);
    if (event->button() != Qt::LeftButton || !currentPage())
        return;
    m_pressView = m_currentView = event->position();
    m_freeDrag = event->modifiers() & Qt::AltModifier;
    if (m_insert) {
        if (const std::optional<Path> band = bandAt(m_pressView)) {
            m_insertBand = *band;
            m_drag = Drag::Insert;
        }
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const Hit hit = hitAt(m_pressView);
    m_grabbed = hit.path;
    switch (hit.kind) {
    case Hit::Kind::Handle:
        m_handle = hit.handle;
        m_drag = Drag::Resize;
        break;
    case Hit::Kind::Object: {
        std::vector<Path> selection = selectedObjects();
        const auto found = std::find(selection.begin(), selection.end(), hit.path);
        if (shift && found != selection.end()) {
            selection.erase(found);
            setSelection(std::move(selection));
            return;
        }
        if (found == selection.end()) {
            if (!shift)
                selection.clear();
            selection.push_back(hit.path);
            setSelection(std::move(selection));
        }
        m_drag = Drag::Move;
        break;
    }
    case Hit::Kind::BandEdge:
        setSelection({hit.path});
        m_drag = Drag::BandResize;
        break;
    case Hit::Kind::Strip:
        setSelection({hit.path});
        m_drag = Drag::BandMove;
        break;
    case Hit::Kind::BandArea:
    case Hit::Kind::None:
        m_selectionBeforeRubber = shift ? selectedObjects() : std::vector<Path>();
        setSelection(m_selectionBeforeRubber);
        m_drag = Drag::Rubber;
        break;
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None) {
        if (m_insert) {
            viewport()->setCursor(Qt::CrossCursor);
            return;
        }
        const Hit hit = hitAt(event->position());
        switch (hit.kind) {
        case Hit::Kind::Handle:
            viewport()->setCursor(handleCursor(hit.handle));
            break;
        case Hit::Kind::BandEdge:
            viewport()->setCursor(Qt::SizeVerCursor);
            break;
        case Hit::Kind::Object:
        case Hit::Kind::Strip:
            viewport()->setCursor(Qt::SizeAllCursor);
            break;
        default:
            viewport()->unsetCursor();
            break;
        }
        return;
    }
    m_currentView = event->position();
    m_freeDrag = event->modifiers() & Qt::AltModifier;
    if (m_drag == Drag::Rubber) {
        const ReportTemplate::Page* page = currentPage();
        const QRectF area = QRectF(geometry().toPage(m_pressView), geometry().toPage(m_currentView)).normalized();
        std::vector<Path> selection = m_selectionBeforeRubber;
        for (const ReportTemplate::Band& band : page->bands) {
            for (const ReportTemplate::Object& object : band.objects) {
                // Lines have no area; their normalized rect touches the rubber band all the same.
                const QRectF rect
                    = CanvasGeometry::objectRect(*page, band, object).normalized().adjusted(0, 0, 0.01, 0.01);
                if (rect.intersects(area)
                    && std::find(selection.begin(), selection.end(), object.path) == selection.end())
                    selection.push_back(object.path);
            }
        }
        setSelection(std::move(selection));
    }
    viewport()->update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    m_currentView = event->position();
    m_freeDrag = event->modifiers() & Qt::AltModifier;
    const Drag drag = m_drag;
    if (drag == Drag::Insert) {
        const Insert kind = *m_insert;
        m_insert.reset();
        viewport()->unsetCursor();
        m_drag = Drag::None;
        const ReportTemplate::Page* page = currentPage();
        const ReportTemplate::Band* band = m_document->band(m_insertBand);
        if (!page || !band)
            return;
        const CanvasGeometry g = geometry();
        const QPointF origin = CanvasGeometry::bandRect(*page, *band).topLeft();
        const qreal step = m_snap && !m_freeDrag ? m_gridStep : 0;
        const QPointF from = CanvasGeometry::snap(g.toPage(m_pressView) - origin, step);
        QRectF rect;
        if ((m_currentView - m_pressView).manhattanLength() < kDragStart) {
            const QSizeF size = kind == Insert::Memo ? QSizeF(100, 20)
                : kind == Insert::Line               ? QSizeF(100, 0)
                                                     : QSizeF(100, 100);
            rect = QRectF(from, size);
        } else {
            const QPointF to = CanvasGeometry::snap(g.toPage(m_currentView) - origin, step);
            rect = QRectF(from, to).normalized();
        }
        insertObject(m_insertBand, rect, kind);
        return;
    }
    if (drag != Drag::Rubber)
        commitDrag();
    m_drag = Drag::None;
    viewport()->update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position());
    if (hit.kind != Hit::Kind::Object && hit.kind != Hit::Kind::Handle)
        return;
    m_drag = Drag::None;
    setSelection({hit.path});
    editText();
}

bool DesignCanvas::event(QEvent* event)
{
    // Tab walks through the objects so that a keyboard user reaches every one; Ctrl+Tab leaves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (key->modifiers() & Qt::ControlModifier) {
                focusNextPrevChild(forward);
                return true;
            }
            if (!objectPaths().empty()) {
                selectNext(forward);
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!m_document) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_Escape) {
        // Taken even when there is nothing to cancel, so that Esc never closes the designer.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            viewport()->update();
        } else if (m_insert) {
            m_insert.reset();
            viewport()->unsetCursor();
        } else {
            setSelection({});
        }
        return;
    }
    if (event->matches(QKeySequence::Copy))
        return copySelection();
    if (event->matches(QKeySequence::Cut))
        return cutSelection();
    if (event->matches(QKeySequence::Paste))
        return paste();
    switch (event->key()) {
    case Qt::Key_Delete:
        return deleteSelection();
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // Enter is taken even without a memo: it must not press the window's default button.
        return editText();
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_selection.empty())
            break;
        const qreal step = modifiers & Qt::ShiftModifier ? 1 : m_gridStep;
        const qreal dx = event->key() == Qt::Key_Left ? -step : event->key() == Qt::Key_Right ? step : 0;
        const qreal dy = event->key() == Qt::Key_Up ? -step : event->key() == Qt::Key_Down ? step : 0;
        if (modifiers & Qt::ControlModifier)
            resizeSelection(QSizeF(dx, dy));
        else
            moveSelection(QPointF(dx, dy));
        return;
    }
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DesignCanvas::selectNext(bool forward)
{
    const std::vector<Path> paths = objectPaths();
    const auto n = std::ptrdiff_t(paths.size());
    std::ptrdiff_t next = forward ? 0 : n - 1;
    if (!m_selection.empty()) {
        const auto found = std::find(paths.begin(), paths.end(), m_selection.front());
        if (found != paths.end())
            next = ((found - paths.begin()) + (forward ? 1 : -1) + n) % n;
    }
    setSelection({paths[std::size_t(next)]});
    ensureVisible(viewRect(m_selection.front()));
}

// Commands -----------------------------------------------------------------------------------

void DesignCanvas::moveSelection(QPointF delta)
{
    const ReportTemplate::Page* page = currentPage();
    if (!page || m_selection.empty())
        return;
    Geometry geometry;
    for (const Path& path : m_selection) {
        if (const ReportTemplate::Band* band = m_document->band(path)) {
            const qreal top = std::max(0.0, band->top + delta.y());
            geometry.emplace_back(path, QRectF(0, top, CanvasGeometry::printableWidth(*page), band->height));
        } else if (const ReportTemplate::Object* object = m_document->object(path)) {
            geometry.emplace_back(path, object->rect.translated(delta));
        }
    }
    m_document->setGeometry(geometry, QStringLiteral("Přesunout"));
}

void DesignCanvas::resizeSelection(QSizeF delta)
{
    if (!currentPage() || m_selection.empty())
        return;
    if (m_selection.size() == 1 && isBand(m_selection.front())) {
        const ReportTemplate::Band* band = m_document->band(m_selection.front());
        m_document->setGeometry(
            bandHeight(band->path, std::max(0.0, band->height + delta.height())), QStringLiteral("Změnit velikost"));
        return;
    }
    Geometry geometry;
    for (const Path& path : selectedObjects()) {
        QRectF rect = m_document->object(path)->rect;
        rect.setWidth(std::max(0.0, rect.width() + delta.width()));
        rect.setHeight(std::max(0.0, rect.height() + delta.height()));
        geometry.emplace_back(path, rect);
    }
    if (!geometry.empty())
        m_document->setGeometry(geometry, QStringLiteral("Změnit velikost"));
}

void DesignCanvas::alignSelection(Qt::Alignment alignment)
{
    const std::vector<Path> objects = selectedObjects();
    if (objects.size() < 2)
        return;
    const QRectF first = *pageRect(objects.front());
    Geometry geometry;
    for (const Path& path : objects) {
        QRectF rect = *pageRect(path);
        if (alignment & Qt::AlignLeft)
            rect.moveLeft(first.left());
        if (alignment & Qt::AlignRight)
            rect.moveRight(first.right());
        if (alignment & Qt::AlignHCenter)
            rect.moveCenter(QPointF(first.center().x(), rect.center().y()));
        if (alignment & Qt::AlignTop)
            rect.moveTop(first.top());
        if (alignment & Qt::AlignBottom)
            rect.moveBottom(first.bottom());
        if (alignment & Qt::AlignVCenter)
            rect.moveCenter(QPointF(rect.center().x(), first.center().y()));
        const QPointF band = pageRect(parentOf(path)).value_or(QRectF()).topLeft();
        geometry.emplace_back(path, rect.translated(-band));
    }
    m_document->setGeometry(geometry, QStringLiteral("Zarovnat"));
}

void DesignCanvas::sameSize(Qt::Orientations orientations)
{
    const std::vector<Path> objects = selectedObjects();
    if (objects.size() < 2)
        return;
    const QSizeF size = m_document->object(objects.front())->rect.size();
    Geometry geometry;
    for (const Path& path : objects) {
        QRectF rect = m_document->object(path)->rect;
        if (orientations & Qt::Horizontal)
            rect.setWidth(size.width());
        if (orientations & Qt::Vertical)
            rect.setHeight(size.height());
        geometry.emplace_back(path, rect);
    }
    m_document->setGeometry(geometry, QStringLiteral("Stejná velikost"));
}

void DesignCanvas::deleteSelection()
{
    if (!m_document || m_selection.empty())
        return;
    std::vector<Path> doomed = std::exchange(m_selection, {});
    emit selectionChanged();
    m_document->remove(std::move(doomed), QStringLiteral("Odstranit"));
}

void DesignCanvas::copySelection()
{
    if (!m_document || m_selection.empty())
        return;
    TemplateNode wrapper;
    wrapper.name = kWrapper;
    for (const Path& path : m_selection) {
        if (const TemplateNode* node = m_document->node(path))
            wrapper.children.push_back(*node);
    }
    const QByteArray xml = TemplateFile::serialize(wrapper);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(objectsMimeType), xml);
    mime->setText(QString::fromUtf8(xml));
    QApplication::clipboard()->setMimeData(mime);
}

void DesignCanvas::cutSelection()
{
    if (!m_document || m_selection.empty())
        return;
    copySelection();
    std::vector<Path> doomed = std::exchange(m_selection, {});
    emit selectionChanged();
    m_document->remove(std::move(doomed), QStringLiteral("Vyjmout"));
}

void DesignCanvas::paste()
{
    const ReportTemplate::Page* page = currentPage();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!page || !mime || !mime->hasFormat(QLatin1String(objectsMimeType)))
        return;
    const TemplateFile::ReadResult read
        = TemplateFile::parse(mime->data(QLatin1String(objectsMimeType)), QStringLiteral("schránka"));
    if (!read.root) {
        ErrorBox::show(QStringLiteral("Obsah schránky nelze vložit: %1").arg(read.error.reason), this);
        return;
    }
    std::vector<TemplateNode> bands;
    std::vector<TemplateNode> objects;
    qreal bandTop = CanvasGeometry::stripHeight;
    for (const ReportTemplate::Band& band : page->bands)
        bandTop = std::max(bandTop, band.top + band.height + CanvasGeometry::stripHeight);
    for (TemplateNode node : read.root->children) {
        if (isBandElement(node.name)) {
            node.setAttribute(QStringLiteral("Top"), pixels(bandTop));
            bandTop += node.attribute(u"Height").toDouble() + CanvasGeometry::stripHeight;
            bands.push_back(std::move(node));
        } else {
            // Beside the original, so that the copy is seen.
            node.setAttribute(QStringLiteral("Left"), pixels(node.attribute(u"Left").toDouble() + m_gridStep));
            node.setAttribute(QStringLiteral("Top"), pixels(node.attribute(u"Top").toDouble() + m_gridStep));
            objects.push_back(std::move(node));
        }
    }
    Path target;
    if (!m_selection.empty())
        target = isBand(m_selection.front()) ? m_selection.front() : parentOf(m_selection.front());
    else if (!page->bands.empty())
        target = page->bands.front().path;
    if (!objects.empty() && !m_document->band(target)) {
        ErrorBox::show(QStringLiteral("Na stránce není žádný pás, do kterého by šlo vložit objekty."), this);
        return;
    }
    const Path pagePath = page->path;
    QUndoStack& undo = m_document->undoStack();
    undo.beginMacro(QStringLiteral("Vložit"));
    std::vector<Path> pastedBands;
    if (!bands.empty())
        pastedBands = m_document->insert(pagePath, std::move(bands), QStringLiteral("Vložit"));
    // Bands go after the last band, so the target band's path still holds.
    std::vector<Path> pasted;
    if (!objects.empty())
        pasted = m_document->insert(target, std::move(objects), QStringLiteral("Vložit"));
    undo.endMacro();
    if (pasted.empty() && !pastedBands.empty())
        pasted = {pastedBands.front()};
    setSelection(std::move(pasted));
}

void DesignCanvas::startInsert(Insert kind)
{
    closeEditor(true);
    m_insert = kind;
    viewport()->setCursor(Qt::CrossCursor);
    setFocus(Qt::OtherFocusReason);
}

void DesignCanvas::insertObject(const Path& band, const QRectF& rect, Insert kind)
{
    TemplateNode node;
    QString name;
    switch (kind) {
    case Insert::Memo:
        node = DesignDocument::newMemo(rect, QString());
        name = QStringLiteral("Vložit text");
        break;
    case Insert::Line:
        node = DesignDocument::newLine(rect);
        name = QStringLiteral("Vložit čáru");
        break;
    case Insert::Picture:
        node = DesignDocument::newPicture(rect);
        name = QStringLiteral("Vložit obrázek");
        break;
    }
    std::vector<TemplateNode> nodes;
    nodes.push_back(std::move(node));
    setSelection(m_document->insert(band, std::move(nodes), name));
}

void DesignCanvas::insertBand(ReportTemplate::BandKind kind)
{
    const ReportTemplate::Page* page = currentPage();
    if (!page)
        return;
    qreal top = CanvasGeometry::stripHeight;
    for (const ReportTemplate::Band& band : page->bands)
        top = std::max(top, band.top + band.height + CanvasGeometry::stripHeight);
    std::vector<TemplateNode> nodes;
    nodes.push_back(DesignDocument::newBand(kind, top, kind == BandKind::MasterData ? 20 : 40));
    std::vector<Path> inserted = m_document->insert(page->path, std::move(nodes), QStringLiteral("Vložit pás"));
    setSelection(std::move(inserted));
    if (!m_selection.empty())
        ensureVisible(viewRect(m_selection.front()));
}

// Drops from the data tree -------------------------------------------------------------------

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_document && event->mimeData()->hasFormat(QLatin1String(fieldMimeType)))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(fieldMimeType)) && bandAt(event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(fieldMimeType)) || !bandAt(event->position())) {
        event->ignore();
        return;
    }
    const QString payload = QString::fromUtf8(event->mimeData()->data(QLatin1String(fieldMimeType)));
    const qsizetype split = payload.indexOf(u'\n');
    const QString expression = split < 0 ? payload : payload.left(split);
    const QString title = split < 0 ? QString() : payload.mid(split + 1);
    insertField(event->position(), expression, title, event->modifiers() & Qt::ControlModifier);
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

void DesignCanvas::insertField(QPointF view, const QString& expression, const QString& title, bool withTitle)
{
    const ReportTemplate::Page* page = currentPage();
    const std::optional<Path> bandPath = bandAt(view);
    if (!page || !bandPath)
        return;
    const ReportTemplate::Band* band = m_document->band(*bandPath);
    const qreal step = m_snap ? m_gridStep : 0;
    const QPointF at
        = CanvasGeometry::snap(geometry().toPage(view) - CanvasGeometry::bandRect(*page, *band).topLeft(), step);
    const ReportTemplate::Band* header = nullptr;
    for (const ReportTemplate::Band& candidate : page->bands) {
        if (candidate.kind == BandKind::PageHeader) {
            header = &candidate;
            break;
        }
    }
    withTitle = withTitle && header && header != band && !title.isEmpty();
    const Path headerPath = withTitle ? header->path : Path();
    const Path target = *bandPath;

    QUndoStack& undo = m_document->undoStack();
    undo.beginMacro(QStringLiteral("Vložit pole"));
    std::vector<TemplateNode> field;
    field.push_back(DesignDocument::newMemo(QRectF(at, QSizeF(100, 20)), expression));
    std::vector<Path> inserted = m_document->insert(target, std::move(field), QStringLiteral("Vložit pole"));
    if (withTitle) {
        // Inserting into another band leaves the field's path as it is.
        std::vector<TemplateNode> caption;
        caption.push_back(DesignDocument::newMemo(QRectF(at.x(), 0, 100, 20), title));
        m_document->insert(headerPath, std::move(caption), QStringLiteral("Vložit pole"));
    }
    undo.endMacro();
    setSelection(std::move(inserted));
}

// In-place text ------------------------------------------------------------------------------

void DesignCanvas::editText()
{
    if (!m_document || m_selection.size() != 1)
        return;
    const ReportTemplate::Object* object = m_document->object(m_selection.front());
    if (!object || object->kind != ReportTemplate::Object::Kind::Memo)
        return;
    closeEditor(true);
    m_editPath = m_selection.front();
    ensureVisible(viewRect(m_editPath));
    m_editor = new QPlainTextEdit(viewport());
    m_editor->setObjectName(QStringLiteral("inPlaceEditor"));
    m_editor->setAccessibleName(QStringLiteral("Text objektu %1").arg(object->name));
    QFont font(object->font.family);
    font.setPixelSize(std::max(6, int(std::round(object->font.pixelHeight * m_zoom))));
    m_editor->setFont(font);
    m_editor->setFrameShape(QFrame::Box);
    m_editor->setPlainText(object->text);
    QRect rect = viewRect(m_editPath).toAlignedRect();
    rect.setSize(rect.size().expandedTo(QSize(80, 24)));
    m_editor->setGeometry(rect);
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

bool DesignCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                closeEditor(false);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & Qt::ControlModifier)) {
                closeEditor(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            closeEditor(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void DesignCanvas::closeEditor(bool commit)
{
    if (!m_editor)
        return;
    QPlainTextEdit* editor = std::exchange(m_editor, nullptr);
    editor->removeEventFilter(this);
    const QString text = editor->toPlainText();
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    editor->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    const ReportTemplate::Object* object = m_document ? m_document->object(m_editPath) : nullptr;
    if (commit && object && text != object->text)
        m_document->change({{m_editPath, QStringLiteral("Text"), text}}, QStringLiteral("Text"));
}

void DesignCanvas::updateAccessibleDescription()
{
    QStringList names;
    for (const Path& path : m_selection) {
        if (!m_document)
            break;
        if (const ReportTemplate::Band* band = m_document->band(path))
            names << band->name;
        else if (const ReportTemplate::Object* object = m_document->object(path))
            names << object->name;
    }
    setAccessibleDescription(names.isEmpty() ? QStringLiteral("Nic není vybráno")
                                             : QStringLiteral("Vybráno: %1").arg(names.join(QStringLiteral(", "))));
}
