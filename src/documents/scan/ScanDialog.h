#pragma once

#include "documents/scan/PageReader.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ScanDialog;
}
class QComboBox;
class QDoubleSpinBox;
class ScanDevice;
struct ScanOption;

// The scanner's own window: the device's mode, resolution, source and scan area as the device
// offers them, "Skenovat" to read one page into a bitmap file with progress, and "Přerušit".
// Closing it, or destroying it, while a page is being read cancels the page and leaves no file.
class ScanDialog : public QDialog {
    Q_OBJECT

public:
    // How a page ended: Closed when the user closed the dialog without a page.
    enum class Page { Written, Closed, Failed };

    // The page is written to bitmapPath, replacing a file there, only when a whole page was read.
    // The device stays open after the dialog, for the next page.
    ScanDialog(ScanDevice& device, const QString& bitmapPath, QWidget* parent = nullptr);
    ~ScanDialog() override;

    // Shows the dialog modally over the owner. Unless the page has been written to bitmapPath no
    // file is left there; what SANE said went wrong has been shown in a warning.
    static Page acquirePage(ScanDevice& device, const QString& bitmapPath, QWidget* owner);

    ScanDevice& device() { return m_device; }
    bool isReading() const;

    // Reads the page with the settings shown; the dialog closes with success when it is written.
    void scanPage();
    // Stops reading the page; the dialog stays open for another try.
    void cancelPage();

    void done(int result) override;

private:
    // Shows the device's settings as they are now; a setting the device lacks is hidden.
    void loadSettings();
    void loadChoice(QComboBox* box, const ScanOption* option);
    void loadResolution(const ScanOption* option);
    void loadArea(QDoubleSpinBox* spin, const ScanOption* option);
    void applySetting(const char* name, const QVariant& value);
    void showProgress(qint64 bytesRead, qint64 bytesExpected);
    void pageRead(PageReader::Outcome outcome, const QString& error);
    void updateActions();

    std::unique_ptr<Ui::ScanDialog> m_ui;
    ScanDevice& m_device;
    std::unique_ptr<PageReader> m_reader;
    QString m_bitmapPath;
    bool m_failed = false;
};
