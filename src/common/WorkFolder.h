#pragma once

#include <QString>

// The working files of this running program ("_str.pdf", the slot files, "_oba.pdf",
// "__pr.pdf") live in a folder of its own, private to the user: two programs started from one
// application folder never see each other's files. The folder goes when the program ends; the
// folders of programs that ended without removing theirs go at the next start. Scanned pages are
// kept in a scan journal instead, which outlives a crash.
namespace WorkFolder {
// Made at first use; always ends with '/'. Throws std::runtime_error with a Czech message when it
// cannot be made.
QString path();
QString file(const QString& name);
// Removes the folder with whatever it holds; a later path() makes a new one.
void remove();
}
