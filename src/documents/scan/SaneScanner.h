#pragma once

#include "documents/Scanner.h"

#include <memory>

class SaneSession;

// Scanning through SANE: the device chosen in the chooser (or the first one SANE finds), each
// page read in the scan dialog. SANE starts at the first use and runs until the program ends.
class SaneScanner : public Scanner {
public:
    SaneScanner();
    ~SaneScanner() override;

    void chooseDevice(QWidget* owner) override;
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override;

private:
    void start();

    std::shared_ptr<SaneSession> m_session;
};
