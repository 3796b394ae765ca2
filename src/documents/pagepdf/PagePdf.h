#pragma once

#include <QString>

// A scanned page bitmap as a one-page A4 PDF: centred, fitted to the page, aspect kept, small
// without visible loss (photographic pages as JPEG, black-and-white pages losslessly).
namespace PagePdf {
// Writes the page PDF, replacing a file at pdfPath; its Author, Subject and Creator are "zAvivure".
// The bitmap is read row by row and compressed as it is read, so that a large page is never held
// whole in memory; it may be any picture Qt reads. Runs on any thread.
// False when the bitmap is missing or no valid image (also a BMP cut short): then no file is left
// at pdfPath. Throws std::runtime_error with a Czech message when the PDF cannot be written or the
// picture would not fit in memory; no file is left at pdfPath then either.
bool write(const QString& bitmapPath, const QString& pdfPath);
}
