#pragma once

#include "documents/scan/SaneSession.h"

#include <QList>
#include <QString>

class QWidget;

// The device that scans use, remembered in the documents window's section of the form-state
// file so that it survives a restart.
namespace ScanDeviceChoice {
// The remembered device's name, "" when none was chosen.
QString remembered();
// Throws when the form-state file cannot be written.
void remember(const QString& deviceName);
// The remembered device when it is among the devices, else the first of them; "" when there are none.
QString pick(const QList<ScanDeviceInfo>& devices);
// SANE's devices now; none after a warning to the owner when SANE finds none or fails.
QList<ScanDeviceInfo> available(QWidget* owner);
// The device for the next scan: pick() from available(); "" after the warning.
QString forScan(QWidget* owner);
}
