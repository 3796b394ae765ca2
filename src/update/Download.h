#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

class Cancellation;

// Fetches one file from the update server into a local file. The caller's thread keeps running
// its events meanwhile, so windows repaint, animations move and a "Zrušit" can be pressed; the
// caller keeps input away from its other windows (the busy window is modal).
namespace Download {
enum class Status {
    Stored,
    Failed, // no answer, an error status or a refused redirect
    TimedOut, // silent for the stall limit, or not complete by the deadline
    TooLarge, // announced or delivered more than the limit
    NotWritable, // the destination could not be written
    Cancelled,
};

struct Limits {
    // A transfer that delivers no data for this long is given up, so a dead server never hangs
    // the program.
    std::chrono::milliseconds stall {30000};
    // The whole transfer must be done by then: a server trickling a byte now and then keeps the
    // stall limit from ever running out.
    std::chrono::milliseconds deadline {60000};
    qint64 maxBytes = 64 * 1024;
};

// Stored when the server answered with a 2xx status and the whole body is in the destination.
// The body goes to a temporary file next to the destination and replaces it only when complete:
// any other outcome leaves the destination as it was. Redirects are followed only to https://
// addresses.
Status fetch(const QUrl& url, const QString& destination, const Limits& limits, const Cancellation* cancel = nullptr);
}
