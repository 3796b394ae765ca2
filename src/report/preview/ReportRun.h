#pragma once

#include "report/engine/ReportTemplate.h"

#include <QString>

#include <vector>

class ReportDataSource;
class QWidget;

// One showing of a report: prepared over the data sources off the user-interface thread behind
// the progress window, errors said in the engine's error box, else the pages in the preview.
namespace ReportRun {

// The notice goes above the page, before the template's warnings. After the run, a data source
// that a master band walked stands on its last row. False when nothing was shown (cancelled or
// errors).
bool prepareAndPreview(const ReportTemplate::Report& report, const std::vector<ReportDataSource*>& sources,
    QWidget* parent, const QString& notice = {});

}
