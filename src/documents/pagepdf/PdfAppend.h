#pragma once

#include <QString>

// Builds a slot file page by page: every page PDF goes after the pages already there, so the slot
// file keeps the pages in scanning order.
namespace PdfAppend {
// The first page (no slot file yet) is moved to the slot file's name. Later pages are appended
// through "_oba.pdf" beside the slot file, which then replaces the slot file; the page PDF is
// deleted. Throws std::runtime_error with a Czech message when the page cannot be appended: the
// slot file is then exactly as it was and the page PDF is still there, so the append can be
// tried again.
void append(const QString& slotFilePath, const QString& pagePdfPath);
}
