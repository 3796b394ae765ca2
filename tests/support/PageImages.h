#pragma once

#include <QImage>

// Page bitmaps as a scanner delivers them, for tests and benchmarks.
namespace PageImages {
// Black glyph-like strokes in lines of words on white, pure black and white (RGB32).
QImage letter(QSize size);
// A photograph-like page: colour gradients with sensor noise under a block of dark strokes (RGB32).
QImage photo(QSize size);
}
