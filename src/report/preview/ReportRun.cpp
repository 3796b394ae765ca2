/*
 * Prepares a report from a template and data sources under ProgressJob, then either lists the
 * engine's errors or shows the pages in a modal preview. Afterwards each source a master band
 * walked is moved to its last row.
 */
#include "report/preview/ReportRun.h"

#include "report/engine/ReportDataSource.h"
#include "report/engine/ReportEngine.h"
#include "report/preview/ReportPreview.h"
#include "widgets/ErrorBox.h"
#include "widgets/ProgressJob.h"

#include <QDateTime>

namespace {

// The master bands that walk the data source: after a run it stands on their last row.
bool walks(const ReportTemplate::Report& report, const QString& dataSetName)
{
    // Checks every page and band; names compare without case.
    for (const ReportTemplate::Page& page : report.pages) {
        for (const ReportTemplate::Band& band : page.bands) {
            if (band.kind == ReportTemplate::BandKind::MasterData
                && band.dataSetName.compare(dataSetName, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString warningNotice(const QStringList& warnings)
{
    if (warnings.isEmpty())
        return {};
    return QStringLiteral("Šablona obsahuje části, které se netisknou: ") + warnings.join(QStringLiteral(" "));
}

}

bool ReportRun::prepareAndPreview(const ReportTemplate::Report& report, const std::vector<ReportDataSource*>& sources,
    QWidget* parent, const QString& notice)
{
    ReportEngine::Result prepared;
    const bool finished
        = ProgressJob::run(parent, QStringLiteral("Připravuje se sestava…"), [&](ProgressJob::Progress& progress) {
              prepared = ReportEngine::prepare(report, sources, QDateTime::currentDateTime(),
                  [&progress](int done, int total) { return progress.report(done, total); });
          });
    // Both an unfinished job and an engine-side cancel count as nothing shown.
    if (!finished || prepared.cancelled)
        return false;
    if (!prepared.errors.isEmpty()) {
        ErrorBox::message(ErrorBox::Icon::Error, QStringLiteral("Chyba"),
            QStringLiteral("Nastala(y) následující chyba(y):\n") + prepared.errors.join(u'\n'), parent);
        return false;
    }
    for (ReportDataSource* source : sources) {
        // Skipped for an empty source, so moveTo never gets -1.
        if (walks(report, source->name()) && source->rowCount() > 0)
            source->moveTo(source->rowCount() - 1);
    }

    // The prepared report is moved into the dialog; exec blocks until it closes.
    ReportPreview preview(std::move(*prepared.report), parent);
    // Trimming removes the joining space when either part is empty.
    preview.setNotice(QStringList {notice, warningNotice(report.warnings)}.join(u' ').trimmed());
    preview.exec();
    return true;
}
