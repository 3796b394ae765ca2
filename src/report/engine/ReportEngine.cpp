#include "report/engine/ReportEngine.h"

#include "report/engine/ReportDataSource.h"

namespace ReportEngine {

Result prepare(const ReportTemplate::Report&, const std::vector<ReportDataSource*>&, const QDateTime&, const Progress&)
{
    return {PreparedReport {}, {}, false};
}

}
