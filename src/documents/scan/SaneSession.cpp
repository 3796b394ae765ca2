/*
 * Keeps at most one SANE session per process. open hands out the running session through a weak
 * pointer, so sane_init runs only when none is alive. sane_exit runs when the last shared owner
 * releases it.
 */
#include "documents/scan/SaneSession.h"

#include "documents/scan/SaneError.h"

#include <sane/sane.h>

namespace {
// Weak, so this pointer alone never keeps SANE running; it expires with the last owner.
std::weak_ptr<SaneSession> g_running;
}

std::shared_ptr<SaneSession> SaneSession::open()
{
    if (std::shared_ptr<SaneSession> session = g_running.lock())
        return session;
    std::shared_ptr<SaneSession> session(new SaneSession);
    // This is reached only after the constructor succeeded, so a failing sane_init leaves
    // g_running expired and the next open retries.
    g_running = session;
    return session;
}

SaneSession::SaneSession()
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw SaneError(QStringLiteral("Skenování (SANE) nelze spustit"), status);
}

SaneSession::~SaneSession()
{
    sane_exit();
}

QList<ScanDeviceInfo> SaneSession::devices()
{
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw SaneError(QStringLiteral("Seznam skenerů nelze zjistit"), status);
    QList<ScanDeviceInfo> devices;
    // SANE's list ends with a null pointer, and its strings are copied into QStrings here.
    for (const SANE_Device** device = list; *device; ++device) {
        devices.append({QString::fromUtf8((*device)->name), QString::fromUtf8((*device)->vendor),
            QString::fromUtf8((*device)->model), QString::fromUtf8((*device)->type)});
    }
    return devices;
}
