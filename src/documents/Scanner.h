#pragma once

class QString;
class QWidget;

// Where the pages of a new document come from when it is not taken from a file.
class Scanner {
public:
    virtual ~Scanner() = default;

    // Lets the user choose the device that later scans use.
    virtual void chooseDevice(QWidget* owner) = 0;
    // Scans the pages of one document into the slot file. False when the user gave up or nothing
    // was scanned: then there is nothing to store.
    virtual bool scanDocument(const QString& slotFile, QWidget* owner) = 0;
};
