#pragma once

#include <QList>
#include <QString>

#include <memory>

// A device as SANE lists it.
struct ScanDeviceInfo {
    QString name; // what opens it, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;
};

// SANE for the process: started (sane_init) by the first user and ended (sane_exit) when the last
// one lets go, so it never runs twice. The program's scanner holds one for its whole life.
// SANE reads its configuration folder (SANE_CONFIG_DIR) only at the first start in a process.
class SaneSession {
public:
    // The running session, or a new one; throws SaneError when SANE cannot start.
    static std::shared_ptr<SaneSession> open();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    // Local and network devices; throws SaneError. May take a while: backends probe their buses.
    QList<ScanDeviceInfo> devices();

private:
    SaneSession();
};
