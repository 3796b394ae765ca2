#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

// Fetches one file from the update server into a local file. The caller's thread keeps running
// its events meanwhile (except user input), so windows repaint and animations move.
namespace Download {
// A transfer that delivers no data for this long is given up, so a dead server never hangs the
// program.
constexpr std::chrono::milliseconds kStallLimit {30000};

// True when the server answered with a 2xx status and the whole body is in the destination.
// The body goes to a temporary file next to the destination and replaces it only when complete:
// a failed transfer, an error status or a refused redirect leave the destination as it was.
// Redirects are followed only to https:// addresses.
bool fetch(const QUrl& url, const QString& destination, std::chrono::milliseconds stallLimit = kStallLimit);
}
