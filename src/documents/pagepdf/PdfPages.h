#pragma once

#include <QByteArray>

#include <optional>

// How many pages a PDF has, read as strictly as a slot file is read; nullopt for bytes that are
// no readable PDF.
namespace PdfPages {
std::optional<int> count(const QByteArray& pdf);
}
