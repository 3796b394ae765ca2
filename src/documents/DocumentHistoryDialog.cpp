/*
 * Lists the earlier versions of one order's document slot, one row per version, and hands viewing
 * and restoring to the Actions its owner supplies. Each row keeps its version id under
 * Qt::UserRole in the When column, and currentVersion() and showPages() find rows by that id.
 * reload() removes expired versions, records in m_seen what the slot holds now, then fills the
 * rows. Page counts the server does not know yet show an ellipsis until a VersionPageCounter
 * reports them through showPages(). A restore that succeeds reloads everything, so m_seen matches
 * the list on screen again.
 */
#include "documents/DocumentHistoryDialog.h"

#include "ui_DocumentHistoryDialog.h"

#include "documents/VersionPageCounter.h"
#include "widgets/Guarded.h"

#include <QLocale>
#include <QScopeGuard>

namespace {
// reload() resizes the columns by looping from When to Pages, so Pages has to stay the last
// column.
enum Column { When, What, Workstation, User, Size, Pages };

QString sizeText(qint64 bytes)
{
    // The traditional format counts in powers of 1024 with one decimal, so 1536 bytes shows as
    // about 1.5 KB.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
}

DocumentHistoryDialog::DocumentHistoryDialog(Connection& connection, const QString& orderNumber, int type,
    const QString& slotName, Actions actions, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::DocumentHistoryDialog>())
    , m_connection(connection)
    , m_history(connection)
    , m_store(connection)
    , m_orderNumber(orderNumber)
    , m_type(type)
    , m_actions(std::move(actions))
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Historie dokladu „%1“ zakázky %2").arg(slotName, orderNumber));
    m_ui->versionsView->setAccessibleName(QStringLiteral("Dřívější verze"));
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->viewButton, &QPushButton::clicked, this, [this] {
        if (const auto version = currentVersion())
            m_actions.view(*version);
    });
    // Enter on a version shows it; restoring always takes its own button and a question.
    connect(m_ui->versionsView, &QTreeWidget::itemActivated, m_ui->viewButton, &QPushButton::click);
    connect(m_ui->restoreButton, &QPushButton::clicked, this, &DocumentHistoryDialog::restoreCurrent);
    connect(m_ui->versionsView, &QTreeWidget::currentItemChanged, this, &DocumentHistoryDialog::updateActions);
}

DocumentHistoryDialog::~DocumentHistoryDialog() = default;

void DocumentHistoryDialog::reload()
{
    // The previous counter is dropped before the rows are cleared. A new one is made only if this
    // read leaves versions uncounted.
    m_counter.reset();
    m_ui->versionsView->clear();
    // The buttons are updated however reload() ends, including when a query throws halfway
    // through.
    const auto done = qScopeGuard([this] { updateActions(); });
    // keepDays() is read only once, so the removal and the label below use the same number.
    const std::optional<int> days = m_history.keepDays();
    m_history.removeExpired(days);
    m_ui->keepLabel->setText(days ? QStringLiteral("Dřívější verze se uchovávají %1 dní.").arg(*days)
                                  : QStringLiteral("Dřívější verze se uchovávají bez omezení."));
    // This is read before the versions. Restore compares it with the slot inside its own
    // transaction, which catches a document another workstation stores after this point.
    m_seen = SlotSeen {m_store.currentId(m_orderNumber, m_type)};
    const QList<DocumentHistory::Version> versions = m_history.versions(m_orderNumber, m_type);
    QList<qint64> uncounted;
    const QLocale locale;
    for (const DocumentHistory::Version& v : versions) {
        auto* item = new QTreeWidgetItem(m_ui->versionsView);
        // The id is the only link from a row back to the database.
        item->setData(When, Qt::UserRole, v.id);
        item->setText(When, locale.toString(v.changed, QStringLiteral("d.M.yyyy H:mm:ss")));
        item->setText(What, v.deleted ? QStringLiteral("smazán") : QStringLiteral("nahrazen"));
        item->setText(Workstation, v.workstation.isEmpty() ? QStringLiteral("neznámá stanice") : v.workstation);
        item->setText(User, v.user);
        item->setText(Size, sizeText(v.size));
        item->setTextAlignment(Size, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(Pages, Qt::AlignRight | Qt::AlignVCenter);
        if (v.pages) {
            item->setText(Pages, QString::number(*v.pages));
        } else {
            item->setText(Pages, QStringLiteral("…"));
            // The ellipsis stays until showPages() replaces it with the number, or with a question
            // mark when counting failed.
            uncounted << v.id;
        }
    }
    if (versions.isEmpty()) {
        // This is put in front of the keep-days text set above.
        m_ui->keepLabel->setText(
            QStringLiteral("Tento doklad zatím nemá žádné dřívější verze. ") + m_ui->keepLabel->text());
    }
    // The newest version is selected. On an empty list topLevelItem(0) is null, nothing is
    // current, and both buttons stay disabled.
    m_ui->versionsView->setCurrentItem(m_ui->versionsView->topLevelItem(0));
    for (int c = When; c <= Pages; ++c)
        m_ui->versionsView->resizeColumnToContents(c);
    if (!uncounted.isEmpty()) {
        m_counter = std::make_unique<VersionPageCounter>(m_connection, uncounted, this,
            [this](qint64 version, std::optional<int> pages) { showPages(version, pages); });
    }
}

void DocumentHistoryDialog::showPages(qint64 version, std::optional<int> pages)
{
    // A version that is no longer listed matches no row and is ignored.
    for (int i = 0; i < m_ui->versionsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_ui->versionsView->topLevelItem(i);
        if (item->data(When, Qt::UserRole).toLongLong() == version)
            item->setText(Pages, pages ? QString::number(*pages) : QStringLiteral("?"));
    }
}

void DocumentHistoryDialog::updateActions()
{
    const bool chosen = currentVersion().has_value();
    m_ui->viewButton->setEnabled(chosen);
    m_ui->restoreButton->setEnabled(chosen);
}

std::optional<qint64> DocumentHistoryDialog::currentVersion() const
{
    const QTreeWidgetItem* item = m_ui->versionsView->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(When, Qt::UserRole).toLongLong();
}

void DocumentHistoryDialog::restoreCurrent()
{
    const std::optional<qint64> version = currentVersion();
    // When the owner declines or fails the restore, nothing is reloaded, so the list and m_seen
    // stay as they were.
    if (!version || !m_actions.restore(*version, m_seen))
        return;
    // Reading again shows the document that was replaced as a version, and it refreshes m_seen
    // with the slot's new id.
    guarded([this] { reload(); });
    m_ui->versionsView->setFocus();
}
