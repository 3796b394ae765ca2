#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// Long work (preparing a report, an export) on a worker thread while the user waits with a modal
// progress window and a cancel button. The window comes only when the work lasts; until then
// user input waits, so that nothing the work reads changes under it.
namespace ProgressJob {

// What the work reports from its thread, and where it learns of a cancel.
class Progress {
public:
    // False once the user cancelled: the work should end soon, leaving nothing behind.
    bool report(int done, int total)
    {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        return !m_cancelled.load(std::memory_order_relaxed);
    }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    int done() const { return m_done.load(std::memory_order_relaxed); }
    int total() const { return m_total.load(std::memory_order_relaxed); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    std::atomic<int> m_done {0};
    std::atomic<int> m_total {0};
    std::atomic<bool> m_cancelled {false};
};

// Returns when the work has ended: false when the user cancelled it. What the work threw is
// thrown again here.
bool run(QWidget* owner, const QString& label, const std::function<void(Progress&)>& work);

// How long the work may take before the window shows.
inline constexpr int windowDelayMs = 400;

}
