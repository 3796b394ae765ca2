#pragma once

#include "documents/Scanner.h"

#include <QList>

#include <functional>

// Pages as a scanner would deliver them: each a bitmap of the queued width, none (0) as when
// the user closed the scan dialog without scanning, or a file that is no image (-1).
class QueuedScanner : public Scanner {
public:
    QList<int> widths;
    // Runs as each page is asked for, before it is delivered.
    std::function<void()> beforePage;
    int acquired = 0;
    int chosen = 0;
    int ended = 0;

    void chooseDevice(QWidget* owner) override;
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override;
    void endAcquisition() override { ++ended; }
};
