/*
 * Keeps a workstation claim renewed from a thread of its own, on a separate connection built from
 * the program connection's settings but with a short read/write timeout. The destructor stops the
 * thread, joins it and only then releases the claim, so the release never overlaps a renewal.
 */
#include "db/WorkstationHeartbeat.h"

namespace {
Connection::Settings heartbeatSettings(Connection::Settings settings)
{
    // Short, so that a program that ends waits for a hanging renewal no longer than this.
    settings.readWriteTimeout = 10;
    return settings;
}
}

WorkstationHeartbeat::WorkstationHeartbeat(
    const Connection& program, const QString& workstation, std::chrono::milliseconds interval)
    : m_connection(heartbeatSettings(program.settings()))
    , m_lock(m_connection, workstation)
    , m_interval(interval)
{
    m_connection.setIdentity(program.identity());
    m_thread = std::thread([this] { beat(); });
}

WorkstationHeartbeat::~WorkstationHeartbeat()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_lock.release();
}

void WorkstationHeartbeat::beat()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The renewal runs without the mutex, so the destructor can set m_stopping while it hangs.
        // The wait then ends at once instead of after m_interval.
        lock.unlock();
        m_lock.take();
        lock.lock();
        m_wake.wait_for(lock, m_interval, [this] { return m_stopping; });
    }
}
