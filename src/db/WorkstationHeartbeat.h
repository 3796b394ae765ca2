#pragma once

#include "db/Connection.h"
#include "db/WorkstationLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Keeps this program's claim on its workstation number fresh while the program runs, on a
// connection and a thread of its own, so that neither a long statement of the program nor a slow
// server stalls the other; gives the number up when it goes.
class WorkstationHeartbeat {
public:
    // The claim is made for the program the connection stands for (its identity).
    WorkstationHeartbeat(const Connection& program, const QString& workstation,
        std::chrono::milliseconds interval = std::chrono::seconds(20));
    ~WorkstationHeartbeat();
    WorkstationHeartbeat(const WorkstationHeartbeat&) = delete;
    WorkstationHeartbeat& operator=(const WorkstationHeartbeat&) = delete;

private:
    void beat();

    Connection m_connection;
    WorkstationLock m_lock;
    std::chrono::milliseconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
