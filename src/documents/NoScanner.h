#pragma once

#include "documents/Scanner.h"

// A workstation without scanning: every attempt says so and changes nothing.
class NoScanner : public Scanner {
public:
    void chooseDevice(QWidget* owner) override;
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override;
};
