#pragma once

#include "report/engine/ExportProgress.h"

#include <QString>

struct PreparedReport;

// The prepared pages as one spreadsheet: cells where the texts stand, dates and numbers as typed
// cells with their display format, column widths from the layout, a page break after each page,
// fill colours. An existing file is replaced without a question.
namespace XlsxExport {

// Written beside the target and renamed into place. An empty string when written or cancelled
// (then no file is left); else the Czech reason naming the file.
QString write(const PreparedReport& report, const QString& path, const ExportProgress& progress = {});

}
