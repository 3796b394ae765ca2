#pragma once

#include <functional>

// Called from the exporting thread after each page; returns false to cancel. A cancelled export
// leaves no file behind.
using ExportProgress = std::function<bool(int pagesDone, int pageCount)>;
