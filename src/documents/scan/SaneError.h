#pragma once

#include <QString>

#include <stdexcept>

// A SANE call that failed: what we were doing, followed by SANE's own text for its status.
class SaneError : public std::runtime_error {
public:
    SaneError(const QString& doing, int status);

    int status() const { return m_status; }
    // SANE's text for a status, as the warnings quote it.
    static QString statusText(int status);

private:
    int m_status;
};
