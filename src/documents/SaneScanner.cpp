/*
 * Scans pages through a SANE session opened at first use and a device kept open across one
 * document's pages. device() opens the device lazily, acquirePage drops it after a failed page,
 * and endAcquisition drops it when a document ends.
 */
#include "documents/SaneScanner.h"

#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanBusy.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDeviceChoice.h"
#include "documents/scan/ScanDeviceDialog.h"
#include "documents/scan/ScanDialog.h"
#include "documents/scan/ScanWarning.h"

#include <QString>

SaneScanner::SaneScanner() = default;
SaneScanner::~SaneScanner() = default;

void SaneScanner::chooseDevice(QWidget* owner)
{
    // An open device under a name other than the newly remembered one is closed, so the next page
    // opens the new choice; choosing the same device keeps it open.
    if (ScanDeviceDialog::choose(owner) && m_device && m_device->name() != ScanDeviceChoice::remembered())
        m_device.reset();
}

ScanDevice* SaneScanner::device(QWidget* owner)
{
    if (m_device)
        return m_device.get();
    const QString name = ScanDeviceChoice::forScan(owner);
    // An empty name means there is nothing to scan with: nothing is opened and the caller gets
    // nullptr.
    if (name.isEmpty())
        return nullptr;
    try {
        ScanBusy::run(QStringLiteral("Otevírá se skener…"), owner, [&] {
            // The session is opened once and passed to every device opened later.
            if (!m_session)
                m_session = SaneSession::open();
            m_device = std::make_unique<ScanDevice>(m_session, name);
        });
    } catch (const std::exception& e) {
        // A throw leaves m_device empty, so after the warning nullptr is returned; a session
        // opened before the throw is kept.
        ScanWarning::show(QString::fromUtf8(e.what()), owner);
    }
    return m_device.get();
}

bool SaneScanner::acquirePage(const QString& bitmapPath, QWidget* owner)
{
    ScanDevice* scanner = device(owner);
    if (!scanner)
        return false;
    const ScanDialog::Page page = ScanDialog::acquirePage(*scanner, bitmapPath, owner);
    // A device that failed a page is opened anew for the next try: it may have gone or been reset.
    if (page == ScanDialog::Page::Failed)
        m_device.reset();
    return page == ScanDialog::Page::Written;
}

void SaneScanner::endAcquisition()
{
    m_device.reset();
}
