/*
 * Keeps the scanner choice in one form-state section and turns SANE's current device list into the
 * device a scan should use. available() lists the devices under a busy indicator and shows a
 * warning when listing throws or finds nothing. pick() prefers the remembered name while that
 * device is still listed, and forScan() chains the two. remember() stores what a chooser selected.
 */
#include "documents/scan/ScanDeviceChoice.h"

#include "common/FormStateStore.h"
#include "documents/scan/ScanBusy.h"
#include "documents/scan/ScanWarning.h"

#include <algorithm>

namespace {
const QString kDeviceKey = QStringLiteral("SkenerZarizeni");

// Each call builds a store on the same section, so remembered() and remember() read and write the
// same value.
FormStateStore store()
{
    return FormStateStore(QStringLiteral("Tsken"));
}
}

QString ScanDeviceChoice::remembered()
{
    return store().restoreValue(kDeviceKey);
}

void ScanDeviceChoice::remember(const QString& deviceName)
{
    store().saveValues({{kDeviceKey, deviceName}});
}

QString ScanDeviceChoice::pick(const QList<ScanDeviceInfo>& devices)
{
    if (devices.isEmpty())
        return {};
    const QString name = remembered();
    const bool present
        = std::any_of(devices.begin(), devices.end(), [&](const ScanDeviceInfo& d) { return d.name == name; });
    // Example: with "b" remembered, devices a and b give "b", while devices a and c give "a".
    // Falling back to the first device leaves the remembered name unchanged.
    return present ? name : devices.first().name;
}

QList<ScanDeviceInfo> ScanDeviceChoice::available(QWidget* owner)
{
    QList<ScanDeviceInfo> devices;
    try {
        ScanBusy::run(QStringLiteral("Hledají se skenery…"), owner, [&] { devices = SaneSession::open()->devices(); });
    } catch (const std::exception& e) {
        // Callers only need to test for an empty list, because the exception's text has already
        // been shown to the owner.
        ScanWarning::show(QString::fromUtf8(e.what()), owner);
        return {};
    }
    if (devices.isEmpty())
        ScanWarning::show(QStringLiteral("Nebyl nalezen žádný skener."), owner);
    return devices;
}

QString ScanDeviceChoice::forScan(QWidget* owner)
{
    return pick(available(owner));
}
