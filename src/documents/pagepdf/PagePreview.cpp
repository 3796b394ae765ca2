/*
 * Shows a PDF in a modal QPdfView dialog, fitted to the window at first. The constructor loads the
 * document before building the UI, so an unreadable file throws before anything is shown. Zooming
 * switches the view to a custom factor derived from shownZoom(), so it continues from what is on
 * screen. print() renders each chosen page to an image of at most 600 dpi and draws it centred and
 * fitted on the printer.
 */
#include "documents/pagepdf/PagePreview.h"

#include "ui_PagePreview.h"

#include "widgets/BusyCursor.h"
#include "widgets/Guarded.h"

#include <QPainter>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <stdexcept>

namespace {
// Each zoom step multiplies or divides by 1.25, within 0.1 to 8.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
// Scans hold no detail beyond this; a finer raster would only cost memory.
constexpr int kMaxPrintDpi = 600;
}

void PagePreview::showFile(const QString& pdfPath, QWidget* owner)
{
    // exec() blocks until the dialog closes; the dialog then goes out of scope.
    PagePreview preview(pdfPath, owner);
    preview.exec();
}

PagePreview::PagePreview(const QString& pdfPath, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::PagePreview>())
{
    // A document that loads but has no pages is refused like an unreadable one.
    if (m_document.load(pdfPath) != QPdfDocument::Error::None || m_document.pageCount() == 0)
        throw std::runtime_error(
            QStringLiteral("Náhled nelze zobrazit: %1 není čitelné PDF.").arg(pdfPath).toStdString());
    m_ui->setupUi(this);
    // The view refers to the member m_document, which lives as long as the dialog.
    m_ui->pdfView->setDocument(&m_document);
    m_ui->pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::FitInView);

    connect(m_ui->zoomInButton, &QPushButton::clicked, this, [this] { zoomBy(kZoomStep); });
    connect(m_ui->zoomOutButton, &QPushButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, [this] { zoomBy(kZoomStep); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, [this] { zoomBy(1 / kZoomStep); });
    connect(m_ui->fitWidthButton, &QPushButton::clicked, this, &PagePreview::fitWidth);
    connect(m_ui->fitPageButton, &QPushButton::clicked, this, &PagePreview::fitPage);
    // print() is run through guarded(), so its exceptions do not leave the slot.
    connect(m_ui->printButton, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(Qt::WindowMaximized);
}

PagePreview::~PagePreview() = default;

double PagePreview::shownZoom() const
{
    const QPdfView& view = *m_ui->pdfView;
    if (view.zoomMode() == QPdfView::ZoomMode::Custom)
        return view.zoomFactor();
    // QPdfView keeps its zoom factor while it fits; the factor shown follows from the viewport as
    // the view lays the first page out.
    const QSizeF points = m_document.pagePointSize(0);
    const double pixelsPerPoint = screen()->logicalDotsPerInch() / 72.0;
    const QMargins margins = view.documentMargins();
    const QSize viewport = view.viewport()->size();
    const double toWidth = (viewport.width() - margins.left() - margins.right()) / (points.width() * pixelsPerPoint);
    if (view.zoomMode() == QPdfView::ZoomMode::FitToWidth)
        return toWidth;
    const double toHeight = (viewport.height() - margins.top() - margins.bottom()) / (points.height() * pixelsPerPoint);
    // Fitting in view takes the smaller factor, so that the whole page fits.
    return std::min(toWidth, toHeight);
}

void PagePreview::zoomBy(double factor)
{
    // Starting from the shown factor avoids a jump on the first click: for example, a fit at 0.9
    // becomes 1.125.
    const double zoom = std::clamp(shownZoom() * factor, kMinZoom, kMaxZoom);
    // Without Custom mode, the view would keep fitting and ignore the factor.
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
    m_ui->pdfView->setZoomFactor(zoom);
}

void PagePreview::fitWidth()
{
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void PagePreview::fitPage()
{
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::FitInView);
}

void PagePreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Limits the range the dialog offers to the document's pages.
    printer.setFromTo(1, m_document.pageCount());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    BusyCursor busy;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Tisk se nepodařilo zahájit.");
    // A page number of 0 means no range was chosen. Page numbers are 1-based, while the document's
    // pages are 0-based.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : m_document.pageCount() - 1;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // For example, at 1200 dpi the page is rendered at half size and then stretched onto the
    // target; at 300 dpi it is rendered at full size.
    const double rasterScale = std::min(1.0, double(kMaxPrintDpi) / printer.resolution());
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage())
            throw std::runtime_error("Další stranu nelze vytisknout.");
        // The page fills the printable area with its aspect kept, centred like on paper.
        const QSize pixels = (m_document.pagePointSize(page) * printer.resolution() / 72.0)
                                 .toSize()
                                 .scaled(area.size(), Qt::KeepAspectRatio);
        const QImage image = m_document.render(page, pixels * rasterScale);
        QRect target(QPoint(), pixels);
        // Centred in a rectangle of the area's size placed at the painter's origin.
        target.moveCenter(QRect(QPoint(), area.size()).center());
        painter.drawImage(target, image);
    }
    if (!painter.end())
        throw std::runtime_error("Tisk se nepodařil.");
}
