#pragma once

#include <functional>

// Work that would freeze the windows (writing a page PDF, appending to a slot file) runs on a
// worker thread while the caller waits with the event loop running, so the windows repaint.
// The caller keeps its windows from starting anything new until run() returns.
namespace BackgroundJob {
// Returns when the job has ended; what the job threw is thrown again here.
void run(const std::function<void()>& job);
}
