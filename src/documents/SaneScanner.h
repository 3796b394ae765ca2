#pragma once

#include "documents/Scanner.h"

#include <memory>

class SaneSession;
class ScanDevice;

// Scanning through SANE: the device chosen in the chooser (or the first one SANE finds), each
// page read in the scan dialog. The device is opened at a document's first page and kept open
// for its further pages, until the acquisition ends, a page fails or the scanner goes. SANE
// starts at the first use and runs until the program ends.
class SaneScanner : public Scanner {
public:
    SaneScanner();
    ~SaneScanner() override;

    void chooseDevice(QWidget* owner) override;
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override;
    void endAcquisition() override;

private:
    // The open device, opened now when none is; nullptr after a warning.
    ScanDevice* device(QWidget* owner);

    std::shared_ptr<SaneSession> m_session;
    // Declared after the session: closed before it ends.
    std::unique_ptr<ScanDevice> m_device;
};
