/*
 * Lists the interrupted acquisitions and lets the user store, preview or throw away the selected
 * one. Each entry pairs a recovery with whether its slot already holds the document whose store
 * was cut short, found once when the dialog is built. File and database work runs through
 * BackgroundJob between setBusy(true) and setBusy(false), which disables every control and makes
 * done() refuse, so no second action and no closing can start meanwhile. An entry dealt with
 * leaves m_entries and the list together, keeping both in the same order, and the last one closes
 * the dialog with accept.
 */
#include "documents/ScanRecoveryDialog.h"

#include "ui_ScanRecoveryDialog.h"

#include "common/BackgroundJob.h"
#include "documents/ScanJournal.h"
#include "documents/ScanRecovery.h"
#include "documents/pagepdf/PagePreview.h"
#include "widgets/ErrorBox.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"

#include <QDir>
#include <QScopeGuard>

ScanRecoveryDialog::ScanRecoveryDialog(
    Connection& connection, std::vector<std::unique_ptr<ScanRecovery>> recoveries, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ScanRecoveryDialog>())
    , m_store(connection)
    , m_question(new QuestionDialog(QStringLiteral("Evidence fa"), this))
{
    m_ui->setupUi(this);
    for (std::unique_ptr<ScanRecovery>& recovery : recoveries) {
        bool storedAlready = false;
        try {
            // A failing query must not keep the other journals from being listed, hence the empty
            // handler below.
            storedAlready = recovery->storedAlready(m_store);
        } catch (const std::exception&) {
            // Unknown then: offered as not stored, and the overwrite question still guards the slot.
        }
        m_ui->journalList->addItem(recovery->summary());
        m_entries.push_back({std::move(recovery), storedAlready});
    }
    connect(m_ui->journalList, &QListWidget::currentRowChanged, this, &ScanRecoveryDialog::showDetails);
    connect(m_ui->storeButton, &QPushButton::clicked, this, &ScanRecoveryDialog::storeSelected);
    connect(m_ui->showButton, &QPushButton::clicked, this, &ScanRecoveryDialog::showSelected);
    connect(m_ui->discardButton, &QPushButton::clicked, this, &ScanRecoveryDialog::discardSelected);
    connect(m_ui->laterButton, &QPushButton::clicked, this, &QDialog::reject);
    // Row 0 is selected at once so the details and buttons match an entry; offer() builds the
    // dialog only with at least one recovery.
    m_ui->journalList->setCurrentRow(0);
    m_ui->journalList->setFocus();
    showDetails();
}

ScanRecoveryDialog::~ScanRecoveryDialog() = default;

// Journals that hold no page file are removed from disk during this scan; the dialog opens only
// when some other journal is left.
void ScanRecoveryDialog::offer(Connection& connection, QWidget* parent)
{
    std::vector<std::unique_ptr<ScanRecovery>> recoveries;
    {
        // Every page file is read to check it: milliseconds for a few pages. It runs right here, so
        // that nothing in the main window can start meanwhile.
        BusyCursor busy;
        for (std::unique_ptr<ScanJournal>& journal : ScanJournal::interrupted()) {
            auto recovery = std::make_unique<ScanRecovery>(std::move(journal));
            if (recovery->empty())
                recovery->discard();
            else
                recoveries.push_back(std::move(recovery));
        }
    }
    if (recoveries.empty())
        return;
    ScanRecoveryDialog dialog(connection, std::move(recoveries), parent);
    dialog.exec();
}

// Guards both ends: currentRow() is -1 with no current row, and the row can only index m_entries
// while the two stay the same length.
ScanRecoveryDialog::Entry* ScanRecoveryDialog::selected()
{
    const int row = m_ui->journalList->currentRow();
    return row >= 0 && std::size_t(row) < m_entries.size() ? &m_entries[std::size_t(row)] : nullptr;
}

// The entry pointer stays valid while the work runs, because the list and buttons are disabled
// while busy and nothing can remove an entry meanwhile.
void ScanRecoveryDialog::storeSelected()
{
    Entry* entry = selected();
    if (!entry || m_busy)
        return;
    guarded([this, entry] {
        ScanRecovery::Questions questions {
            [this] {
                return m_question->ask(QStringLiteral("Pozor - bude přepsán původní dokument!"),
                           {{QStringLiteral("pokračovat"), QuestionDialog::Ok},
                               {QStringLiteral("storno"), QuestionDialog::Cancel}})
                    == QuestionDialog::Ok;
            },
            [this](bool busy) { setBusy(busy); },
        };
        // The row goes only on true; false means the user kept the slot's old document, so the
        // journal stays listed for another choice.
        if (entry->recovery->store(m_store, questions))
            removeSelected();
    });
}

void ScanRecoveryDialog::showSelected()
{
    Entry* entry = selected();
    if (!entry || m_busy)
        return;
    guarded([this, entry] {
        QString merged;
        {
            // Busy ends when this inner scope closes, before the preview opens, so the preview is
            // shown with the dialog's controls usable again.
            setBusy(true);
            const auto idle = qScopeGuard([this] { setBusy(false); });
            BackgroundJob::run([&merged, entry] { merged = entry->recovery->merged(); });
        }
        PagePreview::showFile(merged, this);
    });
}

void ScanRecoveryDialog::discardSelected()
{
    Entry* entry = selected();
    if (!entry || m_busy)
        return;
    guarded([this, entry] {
        const ScanRecovery& recovery = *entry->recovery;
        // A journal whose state file was unreadable has no known order number, so it gets a
        // sentence without one.
        const QString what = recovery.journal().stateProblem().isEmpty()
            ? QStringLiteral("Naskenované strany zakázky %1 budou zahozeny a nepůjde je vrátit zpět.")
                  .arg(recovery.journal().orderNumber())
            : QStringLiteral("Poškozený záznam skenování bude zahozen a nepůjde ho vrátit zpět.");
        if (!ErrorBox::confirm(windowTitle(), what + QStringLiteral(" Zahodit?"), this))
            return;
        entry->recovery->discard();
        removeSelected();
    });
}

// Relies on the current row being the entry just dealt with; e.g. with three rows and row 2
// removed, the new current row is min(2, 1) = 1.
void ScanRecoveryDialog::removeSelected()
{
    const int row = m_ui->journalList->currentRow();
    m_entries.erase(m_entries.begin() + row);
    delete m_ui->journalList->takeItem(row);
    if (m_entries.empty()) {
        accept();
        return;
    }
    m_ui->journalList->setCurrentRow(std::min(row, int(m_entries.size()) - 1));
    m_ui->journalList->setFocus();
    showDetails();
}

// updateActions() runs first so the buttons follow the selection even when no entry is selected
// and the details are cleared.
void ScanRecoveryDialog::showDetails()
{
    updateActions();
    const Entry* entry = selected();
    if (!entry) {
        m_ui->detailsLabel->clear();
        return;
    }
    const ScanRecovery& recovery = *entry->recovery;
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(recovery.journal().folder()));
    if (recovery.damaged()) {
        m_ui->detailsLabel->setText(
            QStringLiteral("Záznam je poškozený, strany z něj nelze uložit: %1. Záznam zůstává beze změny ve "
                           "složce %2.%3")
                .arg(recovery.problems().join(QStringLiteral("; ")), folder,
                    recovery.intactPages() > 0 ? QStringLiteral(" Zobrazit lze jen celé strany.") : QString()));
    } else if (entry->storedAlready) {
        // Reached only for an undamaged journal whose slot already held the document when the
        // dialog opened.
        m_ui->detailsLabel->setText(QStringLiteral("Doklad z těchto stran se do databáze uložil těsně před "
                                                   "přerušením, záznam stačí zahodit."));
    } else {
        m_ui->detailsLabel->setText(QStringLiteral("Všechny strany jsou celé."));
    }
}

void ScanRecoveryDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The cursor lives in the optional, so it shows exactly from busy(true) to busy(false).
    if (busy)
        m_busyCursor.emplace();
    else
        m_busyCursor.reset();
    updateActions();
}

void ScanRecoveryDialog::updateActions()
{
    const Entry* entry = selected();
    m_ui->storeButton->setEnabled(!m_busy && entry && !entry->recovery->damaged());
    // Preview needs only one intact page, so a damaged journal with whole pages can still be shown
    // though not stored.
    m_ui->showButton->setEnabled(!m_busy && entry && entry->recovery->intactPages() > 0);
    m_ui->discardButton->setEnabled(!m_busy && entry);
    m_ui->laterButton->setEnabled(!m_busy);
    m_ui->journalList->setEnabled(!m_busy);
}

// accept() and reject() both end here, so the later button and closing the window are refused
// while busy too.
void ScanRecoveryDialog::done(int result)
{
    // Not half-way into a store.
    if (m_busy)
        return;
    QDialog::done(result);
}
