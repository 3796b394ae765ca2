#pragma once

#include "documents/scan/SaneSession.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class ScanDeviceDialog;
}

// Lets the user choose, from SANE's devices, the scanner that later scans use.
class ScanDeviceDialog : public QDialog {
    Q_OBJECT

public:
    // current is selected when it is among the devices, else the first device.
    ScanDeviceDialog(const QList<ScanDeviceInfo>& devices, const QString& current, QWidget* parent = nullptr);
    ~ScanDeviceDialog() override;

    // The selected device's name; "" when the list is empty.
    QString chosenDevice() const;

    // Lists SANE's devices, shows the chooser modally over the owner and remembers the device
    // chosen with "Vybrat". A warning instead when SANE finds no device or fails.
    // True when a device was chosen.
    static bool choose(QWidget* owner);

private:
    std::unique_ptr<Ui::ScanDeviceDialog> m_ui;
};
