#pragma once

#include <QString>

// A scanned page bitmap as a one-page A4 PDF: centred, fitted to the page, aspect kept, small
// without visible loss (photographic pages as JPEG, black-and-white pages losslessly).
namespace PagePdf {
// Writes the page PDF, replacing a file at pdfPath; its Author, Subject and Creator are "zAvivure".
// False when the bitmap is missing or no valid image (also a BMP cut short): then no file is left
// at pdfPath. Throws std::runtime_error with a Czech message when the PDF cannot be written; no
// file is left at pdfPath then either.
bool write(const QString& bitmapPath, const QString& pdfPath);
}
