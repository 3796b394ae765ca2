#pragma once

class QString;
class QWidget;

// The scanner as the documents window uses it: the user chooses a device once, then each page
// is acquired into a bitmap file. Problems are shown to the user by the scanner itself.
class Scanner {
public:
    virtual ~Scanner() = default;

    // Lets the user choose the device that later scans use.
    virtual void chooseDevice(QWidget* owner) = 0;
    // Acquires one page into the bitmap file at the path, replacing it; true when a page was
    // written. Nothing is left at the path when the user gave up or the device failed.
    virtual bool acquirePage(const QString& bitmapPath, QWidget* owner) = 0;
    // The document's last page is done (stored, cancelled or failed): a device kept open for the
    // pages of one document is let go.
    virtual void endAcquisition() { }
};
