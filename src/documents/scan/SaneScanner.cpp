#include "documents/scan/SaneScanner.h"

#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDeviceChoice.h"
#include "documents/scan/ScanDeviceDialog.h"
#include "documents/scan/ScanDialog.h"

#include <QString>

SaneScanner::SaneScanner() = default;
SaneScanner::~SaneScanner() = default;

// If SaneSession::open throws, m_session stays empty, so the next call tries to start SANE again.
void SaneScanner::start()
{
    if (!m_session)
        m_session = SaneSession::open();
}

void SaneScanner::chooseDevice(QWidget* owner)
{
    start();
    ScanDeviceDialog::choose(owner);
}

bool SaneScanner::acquirePage(const QString& bitmapPath, QWidget* owner)
{
    start();
    const QString device = ScanDeviceChoice::forScan(owner);
    // An empty name means no device was chosen, so no scan dialog opens and false comes back.
    return !device.isEmpty() && ScanDialog::acquirePage(device, bitmapPath, owner);
}
