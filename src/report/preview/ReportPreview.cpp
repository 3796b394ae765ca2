/*
 * Builds the preview dialog around a PreparedReport it owns; the page view and thumbnails keep
 * pointers to that member. Every way of moving (actions, page box, thumbnails, find) ends in
 * showPage, which clamps the index, syncs view and thumbnails, rebuilds the find highlights and
 * refreshes the actions. Find keeps the text, the hit list and the current index between calls, so
 * repeated presses step through the hits. Printing and both exports run through runExport, and one
 * printer is made lazily and kept, so page setup choices carry into printing.
 */
#include "report/preview/ReportPreview.h"

#include "report/engine/PdfExport.h"
#include "report/engine/XlsxExport.h"
#include "report/preview/ReportPrint.h"
#include "widgets/ErrorBox.h"
#include "widgets/Guarded.h"
#include "widgets/ProgressJob.h"

#include "ui_ReportPreview.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

namespace {
const QString kSuggestedName = QStringLiteral("Seznam zakázek");
}

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportPreview>())
    , m_report(std::move(report))
{
    // Must come first: every later line reaches widgets that setupUi creates.
    m_ui->setupUi(this);
    // A page wants room: the preview takes most of the screen it opens on.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    m_ui->noticeLabel->hide();
    // Extra width on resize goes to the page pane, not the 170-pixel thumbnail column.
    m_ui->splitter->setStretchFactor(1, 1);
    m_ui->splitter->setSizes({170, width() - 170});

    // Each command is an action of the form that holds its shortcut; its button shows it, and
    // its tooltip names the shortcut.
    const std::pair<QToolButton*, QAction*> commands[]
        = {{m_ui->firstButton, m_ui->firstAction}, {m_ui->previousButton, m_ui->previousAction},
            {m_ui->nextButton, m_ui->nextAction}, {m_ui->lastButton, m_ui->lastAction},
            {m_ui->zoomOutButton, m_ui->zoomOutAction}, {m_ui->zoomInButton, m_ui->zoomInAction},
            {m_ui->actualSizeButton, m_ui->actualSizeAction}, {m_ui->pageWidthButton, m_ui->pageWidthAction},
            {m_ui->wholePageButton, m_ui->wholePageAction}, {m_ui->findPreviousButton, m_ui->findPreviousAction},
            {m_ui->findNextButton, m_ui->findNextAction}, {m_ui->printButton, m_ui->printAction},
            {m_ui->pageSetupButton, m_ui->pageSetupAction}, {m_ui->exportPdfButton, m_ui->exportPdfAction},
            {m_ui->exportXlsxButton, m_ui->exportXlsxAction}, {m_ui->closeButton, m_ui->closeAction}};
    for (const auto& [button, action] : commands) {
        // A tooltip "X" on an action with shortcut Ctrl+P becomes "X (Ctrl+P)"; this runs once, in
        // the constructor.
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(action->toolTip(), action->shortcut().toString(QKeySequence::NativeText)));
        button->setDefaultAction(action);
    }
    // Find has no button, so the action is added to the dialog itself for its shortcut to work
    // anywhere in it.
    addAction(m_ui->findAction);

    m_ui->pageView->setReport(&m_report);
    m_ui->thumbnails->setReport(&m_report);

    connect(m_ui->firstAction, &QAction::triggered, this, [this] { showPage(0); });
    // No bounds check here: showPage clamps, so page 0 minus one stays on 0.
    connect(m_ui->previousAction, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(m_ui->nextAction, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    // With no pages this passes -1, which showPage ignores.
    connect(m_ui->lastAction, &QAction::triggered, this, [this] { showPage(int(m_report.pages.size()) - 1); });
    // The box counts from 1 and the pages from 0; updateActions blocks the box's signals when it
    // sets the value, so this does not fire back.
    connect(m_ui->pageBox, &QSpinBox::valueChanged, this, [this](int number) { showPage(number - 1); });
    connect(m_ui->thumbnails, &PageThumbnails::pageChosen, this, &ReportPreview::showPage);

    connect(m_ui->zoomInAction, &QAction::triggered, m_ui->pageView, &PageView::zoomIn);
    connect(m_ui->zoomOutAction, &QAction::triggered, m_ui->pageView, &PageView::zoomOut);
    connect(m_ui->actualSizeAction, &QAction::triggered, this, [this] { m_ui->pageView->setZoom(1); });
    connect(m_ui->pageWidthAction, &QAction::triggered, this,
        [this] { m_ui->pageView->setZoomMode(PageView::ZoomMode::PageWidth); });
    connect(m_ui->wholePageAction, &QAction::triggered, this,
        [this] { m_ui->pageView->setZoomMode(PageView::ZoomMode::WholePage); });
    // Keeps the percentage label in step with Ctrl+wheel and fit-mode zoom changes.
    connect(m_ui->pageView, &PageView::zoomChanged, this, &ReportPreview::updateActions);

    connect(m_ui->findAction, &QAction::triggered, this, [this] {
        m_ui->findEdit->setFocus(Qt::ShortcutFocusReason);
        m_ui->findEdit->selectAll();
    });
    connect(m_ui->findEdit, &QLineEdit::returnPressed, this, &ReportPreview::findNext);
    // Find next and previous are enabled only while the box holds non-blank text.
    connect(m_ui->findEdit, &QLineEdit::textChanged, this, &ReportPreview::updateActions);
    connect(m_ui->findNextAction, &QAction::triggered, this, &ReportPreview::findNext);
    connect(m_ui->findPreviousAction, &QAction::triggered, this, &ReportPreview::findPrevious);

    connect(m_ui->printAction, &QAction::triggered, this, &ReportPreview::print);
    connect(m_ui->pageSetupAction, &QAction::triggered, this, &ReportPreview::setUpPage);
    connect(m_ui->exportPdfAction, &QAction::triggered, this, &ReportPreview::exportPdf);
    connect(m_ui->exportXlsxAction, &QAction::triggered, this, &ReportPreview::exportXlsx);
    connect(m_ui->closeAction, &QAction::triggered, this, &QDialog::reject);

    m_ui->pageView->setFocus();
    // The constructor does not go through showPage, so the thumbnails are set here.
    m_ui->thumbnails->setCurrentPage(0);
    updateActions();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setNotice(const QString& text)
{
    m_ui->noticeLabel->setText(text);
    // Empty text hides the line entirely.
    m_ui->noticeLabel->setVisible(!text.isEmpty());
}

void ReportPreview::showPage(int page)
{
    // Must come before the clamp, whose upper bound would be -1 on an empty report.
    if (m_report.pages.empty())
        return;
    // With 5 pages, 7 becomes 4 and -1 becomes 0.
    m_page = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    m_ui->pageView->setPage(m_page);
    m_ui->thumbnails->setCurrentPage(m_page);
    // The hits of the page shown stay highlighted; the current one only while on its page.
    std::vector<QRectF> highlights;
    // hit.item indexes this list, as ReportSearch produced it.
    const auto& items = m_report.pages[std::size_t(m_page)].items;
    for (const ReportSearch::Hit& hit : m_hits)
        if (hit.page == m_page)
            highlights.push_back(items[std::size_t(hit.item)].rect);
    // m_hit of -1 means no current hit, so nothing is framed.
    const bool currentHere = m_hit >= 0 && m_hits[std::size_t(m_hit)].page == m_page;
    m_ui->pageView->setHighlights(
        std::move(highlights), currentHere ? items[std::size_t(m_hits[std::size_t(m_hit)].item)].rect : QRectF());
    updateActions();
}

void ReportPreview::findNext()
{
    find(1);
}

void ReportPreview::findPrevious()
{
    find(-1);
}

void ReportPreview::find(int step)
{
    const QString text = m_ui->findEdit->text().trimmed();
    if (text.isEmpty() || m_report.pages.empty())
        return;
    if (text != m_findText) {
        m_findText = text;
        m_hits = ReportSearch::findAll(m_report, text);
        m_hit = -1;
        if (m_hits.empty()) {
            // Called with an empty hit list so highlights left from an earlier search are cleared.
            showPage(m_page);
            ErrorBox::message(
                ErrorBox::Icon::Information, windowTitle(), QStringLiteral("Text „%1“ nebyl nalezen.").arg(text), this);
            return;
        }
        // The search starts from the page shown.
        const auto first = std::find_if(m_hits.begin(), m_hits.end(),
            [this, step](const ReportSearch::Hit& hit) { return step > 0 ? hit.page >= m_page : hit.page > m_page; });
        // Forward takes the first hit on or after the shown page; backward takes the one before
        // the first hit past it, i.e. the last on or before the shown page. If none qualify,
        // forward gets count and backward -1, which the wrap below turns into the first and the
        // last hit.
        m_hit = int(first - m_hits.begin()) - (step > 0 ? 0 : 1);
    } else if (m_hits.empty()) {
        ErrorBox::message(
            ErrorBox::Icon::Information, windowTitle(), QStringLiteral("Text „%1“ nebyl nalezen.").arg(text), this);
        return;
    } else {
        m_hit += step;
    }
    // Past the last hit the search goes round to the first.
    const int count = int(m_hits.size());
    // The double modulo keeps negatives in range: with 3 hits, -1 becomes ((-1 % 3) + 3) % 3 = 2,
    // and 3 becomes 0.
    m_hit = ((m_hit % count) + count) % count;
    showPage(m_hits[std::size_t(m_hit)].page);
}

void ReportPreview::print()
{
    guarded([&] {
        // The same printer as page setup uses, so its paper and orientation apply here.
        QPrinter& device = printer();
        QPrintDialog dialog(&device, this);
        dialog.setWindowTitle(QStringLiteral("Tisk"));
        // The dialog numbers pages from 1.
        dialog.setMinMax(1, int(m_report.pages.size()));
        dialog.setFromTo(1, int(m_report.pages.size()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
        if (dialog.exec() != QDialog::Accepted)
            return;
        int first = 0;
        int last = int(m_report.pages.size()) - 1;
        if (device.printRange() == QPrinter::PageRange) {
            // Back to 0-based; ReportPrint clamps the range again.
            first = device.fromPage() - 1;
            last = device.toPage() - 1;
        } else if (device.printRange() == QPrinter::CurrentPage) {
            first = last = m_page;
        }
        runExport(QStringLiteral("Tisk"), [&](const ExportProgress& progress) {
            return ReportPrint::print(m_report, device, first, last, progress);
        });
    });
}

void ReportPreview::setUpPage()
{
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void ReportPreview::exportPdf()
{
    const QString path = chooseExportFile(
        QStringLiteral("Export do PDF"), QStringLiteral("pdf"), QStringLiteral("Dokument PDF (*.pdf)"), true);
    if (!path.isEmpty())
        runExport(QStringLiteral("Export do PDF"),
            [&](const ExportProgress& progress) { return PdfExport::write(m_report, path, progress); });
}

void ReportPreview::exportXlsx()
{
    // An existing workbook is replaced without a question.
    const QString path = chooseExportFile(
        QStringLiteral("Export do XLSX"), QStringLiteral("xlsx"), QStringLiteral("Sešit Excel (*.xlsx)"), false);
    if (!path.isEmpty())
        runExport(QStringLiteral("Export do XLSX"),
            [&](const ExportProgress& progress) { return XlsxExport::write(m_report, path, progress); });
}

QString ReportPreview::chooseExportFile(
    const QString& title, const QString& suffix, const QString& filter, bool confirmOverwrite)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the fixed report name with the suffix in the user's documents folder.
    QFileDialog dialog(this, title, folder + u'/' + kSuggestedName + u'.' + suffix, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // A cancelled dialog yields an empty path, which both exports take as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ReportPreview::runExport(const QString& label, const std::function<QString(const ExportProgress&)>& work)
{
    QString error;
    ProgressJob::run(this, label, [&](ProgressJob::Progress& progress) {
        // Adapts the engine's progress callback to ProgressJob's reporter; the work's returned
        // text is kept as the error.
        error = work([&progress](int done, int count) { return progress.report(done, count); });
    });
    if (!error.isEmpty())
        ErrorBox::show(error, this);
}

QPrinter& ReportPreview::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(kSuggestedName);
        // The pages bring their own margins; the printer's paper starts as the report's.
        if (!m_report.pages.empty()) {
            const QPageLayout paper = m_report.pages.front().layout();
            m_printer->setPageSize(paper.pageSize());
            m_printer->setPageOrientation(paper.orientation());
        }
        // Zero margins make the paint rect the whole sheet, which ReportPrint uses as the room to
        // fit into.
        m_printer->setPageMargins({}, QPageLayout::Millimeter);
    }
    return *m_printer;
}

void ReportPreview::updateActions()
{
    const int count = int(m_report.pages.size());
    const bool any = count > 0;
    // On an empty report, m_page is 0 and count - 1 is -1, so all four are disabled.
    m_ui->firstAction->setEnabled(m_page > 0);
    m_ui->previousAction->setEnabled(m_page > 0);
    m_ui->nextAction->setEnabled(m_page < count - 1);
    m_ui->lastAction->setEnabled(m_page < count - 1);
    {
        // Without the blocker, setting the value would emit valueChanged and re-enter showPage.
        const QSignalBlocker quiet(m_ui->pageBox);
        // An empty report shows 0 in a 0..0 range.
        m_ui->pageBox->setRange(any ? 1 : 0, count);
        m_ui->pageBox->setValue(any ? m_page + 1 : 0);
    }
    m_ui->pageBox->setEnabled(count > 1);
    m_ui->pageCountLabel->setText(QStringLiteral("z %1").arg(count));
    // A zoom of 1.25 reads "125 %".
    m_ui->zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_ui->pageView->zoom() * 100)));
    for (QAction* needsPages :
        {m_ui->zoomInAction, m_ui->zoomOutAction, m_ui->actualSizeAction, m_ui->pageWidthAction, m_ui->wholePageAction,
            m_ui->findAction, m_ui->printAction, m_ui->pageSetupAction, m_ui->exportPdfAction, m_ui->exportXlsxAction})
        needsPages->setEnabled(any);
    m_ui->findEdit->setEnabled(any);
    const bool findable = any && !m_ui->findEdit->text().trimmed().isEmpty();
    m_ui->findNextAction->setEnabled(findable);
    m_ui->findPreviousAction->setEnabled(findable);
}

QString ReportPreview::notice() const
{
    // Reads the label back, so it returns what setNotice last stored.
    return m_ui->noticeLabel->text();
}
