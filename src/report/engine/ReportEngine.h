#pragma once

#include "report/engine/PreparedReport.h"
#include "report/engine/ReportTemplate.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

class ReportDataSource;

// Lays a template out into pages: the report title once, the page header at the top of every
// page, the master band once per row of its data set, the page footer at the foot of every page,
// the summary after the last row. A band that does not fit starts a new page; word-wrapped memos
// stretch their band. "[Page#]" and "[TotalPages#]" are known on every page.
namespace ReportEngine {

struct Result {
    // Empty on errors or when cancelled.
    std::optional<PreparedReport> report;
    // Czech, one a line in the error box (a field the data set lacks, an unknown expression).
    QStringList errors;
    bool cancelled = false;
};

// Called every few rows from the preparing thread; returns false to cancel.
using Progress = std::function<bool(int rowsDone, int rowCount)>;

// Runs on any thread; the data source is read, never moved. The data sources are looked up by
// name from the master bands. "now" gives [Date] and [Time].
Result prepare(const ReportTemplate::Report& report, const std::vector<ReportDataSource*>& sources,
    const QDateTime& now, const Progress& progress = {});

}
