#pragma once

#include "documents/scan/ScanOption.h"

#include <sane/sane.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class SaneSession;

// One open SANE device and its settings, read from the device itself. Closed when destroyed.
// Settings are changed on the user-interface thread; a page is read by PageReader.
class ScanDevice {
public:
    // Opens the device by its SANE name; throws SaneError naming it.
    ScanDevice(std::shared_ptr<SaneSession> session, const QString& name);
    ~ScanDevice();
    ScanDevice(const ScanDevice&) = delete;
    ScanDevice& operator=(const ScanDevice&) = delete;

    const QString& name() const { return m_name; }

    // The active settings that hold one value, as the device has them now. A change of one
    // setting may change others (a mode offers other resolutions): read them again after it.
    QList<ScanOption> options() const;
    std::optional<ScanOption> option(const QString& name) const;
    // Sets a number (double) or a text; the device may round it to what it can do.
    // Throws SaneError, also when the device has no such setting.
    void setOption(const QString& name, const QVariant& value);

    SANE_Handle handle() const { return m_handle; }

private:
    std::optional<ScanOption> read(int index) const;
    int count() const;
    int indexOf(const QString& name) const;

    std::shared_ptr<SaneSession> m_session;
    QString m_name;
    SANE_Handle m_handle = nullptr;
};
