#pragma once

#include "db/Connection.h"

#include <QList>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

class QObject;

// Counts the pages of earlier document versions whose count is not known yet, on a connection and
// a thread of its own, so that a long history opens at once and fills in its page counts as they
// come. Each count is remembered on the server, so it is counted once for every workstation.
class VersionPageCounter {
public:
    // Called on the context's thread, for each version in turn; pages is nullopt for a version
    // that is no readable PDF or is gone.
    using Counted = std::function<void(qint64 version, std::optional<int> pages)>;

    VersionPageCounter(const Connection& program, QList<qint64> versions, QObject* context, Counted counted);
    // Stops after the version being counted.
    ~VersionPageCounter();
    VersionPageCounter(const VersionPageCounter&) = delete;
    VersionPageCounter& operator=(const VersionPageCounter&) = delete;

private:
    void countAll();

    Connection m_connection;
    const QList<qint64> m_versions;
    // Outlives the counter, which its owner ends before itself.
    QObject* m_context;
    Counted m_counted;
    std::atomic<bool> m_stopping {false};
    std::thread m_thread;
};
