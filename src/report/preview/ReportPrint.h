#pragma once

#include "report/engine/ExportProgress.h"

#include <QString>

class QPrinter;
struct PreparedReport;

// Prepared pages on a printer, drawn by the page painter.
namespace ReportPrint {

// Pages first..last (from 0) as many times as the printer was asked for and cannot do itself,
// each page in its own orientation on the printer's paper, scaled down only when it does not fit.
// Runs on any thread. An empty string when printed or cancelled; else the Czech reason.
QString print(
    const PreparedReport& report, QPrinter& printer, int first, int last, const ExportProgress& progress = {});

}
