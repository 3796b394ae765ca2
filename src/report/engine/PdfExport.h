#pragma once

#include "report/engine/ExportProgress.h"

#include <QString>

struct PreparedReport;

// The prepared pages as a PDF drawn by the page painter: fonts embedded, text searchable.
namespace PdfExport {

// Written beside the target and renamed into place. An empty string when written or cancelled
// (then no file is left); else the Czech reason naming the file.
QString write(const PreparedReport& report, const QString& path, const ExportProgress& progress = {});

}
