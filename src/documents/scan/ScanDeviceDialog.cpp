/*
 * Shows SANE's devices as vendor, model and name rows and reports the name of the current row.
 * choose() fetches the list through ScanDeviceChoice and preselects what pick() would use. It then
 * runs the dialog modally and passes the result to remember() only after the dialog was accepted.
 */
#include "documents/scan/ScanDeviceDialog.h"

#include "ui_ScanDeviceDialog.h"

#include "documents/scan/ScanDeviceChoice.h"

#include <QPointer>

namespace {
// The name is the third text given to each row in the constructor, after vendor and model.
constexpr int kNameColumn = 2;
}

ScanDeviceDialog::ScanDeviceDialog(const QList<ScanDeviceInfo>& devices, const QString& current, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ScanDeviceDialog>())
{
    m_ui->setupUi(this);
    for (const ScanDeviceInfo& device : devices) {
        auto* item = new QTreeWidgetItem(m_ui->devicesView, {device.vendor, device.model, device.name});
        // The first row becomes current until the row matching current arrives, so without a match
        // the first device stays selected.
        if (device.name == current || !m_ui->devicesView->currentItem())
            m_ui->devicesView->setCurrentItem(item);
    }
    for (int column = 0; column < m_ui->devicesView->columnCount(); ++column)
        m_ui->devicesView->resizeColumnToContents(column);
    // With no devices nothing is current, and chosenDevice() would give "".
    m_ui->chooseButton->setEnabled(!devices.isEmpty());
    connect(m_ui->chooseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->backButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->devicesView, &QTreeWidget::itemActivated, this, &QDialog::accept);
}

ScanDeviceDialog::~ScanDeviceDialog() = default;

QString ScanDeviceDialog::chosenDevice() const
{
    const QTreeWidgetItem* item = m_ui->devicesView->currentItem();
    return item ? item->text(kNameColumn) : QString();
}

bool ScanDeviceDialog::choose(QWidget* owner)
{
    const QList<ScanDeviceInfo> devices = ScanDeviceChoice::available(owner);
    if (devices.isEmpty())
        return false;
    // The owner may close while the chooser is open and take the chooser with it.
    QPointer<ScanDeviceDialog> dialog = new ScanDeviceDialog(devices, ScanDeviceChoice::pick(devices), owner);
    // The QPointer is tested after exec() because the owner's closing can delete the dialog during
    // the modal loop. A null dialog counts as not chosen.
    const bool chosen = dialog->exec() == QDialog::Accepted && dialog;
    const QString device = chosen ? dialog->chosenDevice() : QString();
    // The name is copied out before the delete. Deleting before remember() keeps a throw from
    // remember() from leaking the dialog, and deleting a null pointer does nothing.
    delete dialog;
    if (chosen)
        ScanDeviceChoice::remember(device);
    return chosen;
}
