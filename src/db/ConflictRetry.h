#pragma once

#include "db/DbError.h"

#include <QString>

#include <stdexcept>

// The work lost to another session too often; what() says so in Czech, the work was not done.
class ConflictError : public std::runtime_error {
public:
    explicit ConflictError(const QString& text);
};

namespace ConflictRetry {
// How often work runs before it gives up.
inline constexpr int kAttempts = 5;

// A short random pause that grows with the attempt, so that two losers do not meet again.
void pauseBefore(int attempt);

// Runs work, and runs it again while it loses to another session (a deadlock, a cluster's
// certification conflict, a lock wait that timed out). The work must start its own transaction,
// so that each run begins from scratch. After the last attempt, ConflictError with the text.
template <typename Work> auto run(const QString& whenSpent, Work&& work) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (!e.isConflict())
                throw;
            if (attempt == kAttempts)
                throw ConflictError(whenSpent);
        }
        pauseBefore(attempt);
    }
}
}
