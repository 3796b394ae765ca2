#include "orders/OrderPrintout.h"

#include "common/AppDir.h"
#include "db/Dataset.h"
#include "orders/OrderList.h"
#include "orders/OrderReportData.h"
#include "report/engine/ReportEngine.h"
#include "report/engine/TemplateFile.h"
#include "report/preview/ReportPreview.h"
#include "widgets/ErrorBox.h"
#include "widgets/ProgressJob.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The master bands that walk the order list: after a run the list stands on their last row.
bool walksOrders(const ReportTemplate::Report& report, const QString& dataSetName)
{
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

OrderPrintout::OrderPrintout(OrderList& orders, QWidget* window)
    : m_orders(orders)
    , m_window(window)
{
}

QString OrderPrintout::templatePath()
{
    return AppDir::fileIn(AppDir::file(QStringLiteral("fr3")), QStringLiteral("vorla1.fr3"));
}

bool OrderPrintout::designMode(const QStringList& arguments)
{
    return arguments.size() > 1 && arguments.at(1) == u"/ES";
}

void OrderPrintout::run(const QStringList& arguments)
{
    const QString path = templatePath();
    ReportTemplate::Report report;
    if (QFileInfo::exists(path)) {
        const TemplateFile::ReadResult file = TemplateFile::read(path);
        if (!file.root) {
            ErrorBox::show(file.error.message(), m_window);
            return;
        }
        ReportTemplate::ReadResult read = ReportTemplate::fromNode(*file.root);
        if (!read.errors.isEmpty()) {
            ErrorBox::show(TemplateFile::Error {path, 0, 0, read.errors.join(QStringLiteral(" "))}.message(), m_window);
            return;
        }
        report = std::move(read.report);
    }

    OrderReportData orders(m_orders.dataset());
    ReportEngine::Result prepared;
    const bool finished
        = ProgressJob::run(m_window, QStringLiteral("Připravuje se sestava…"), [&](ProgressJob::Progress& progress) {
              prepared = ReportEngine::prepare(report, {&orders}, QDateTime::currentDateTime(),
                  [&progress](int done, int total) { return progress.report(done, total); });
          });
    if (!finished || prepared.cancelled)
        return;
    if (!prepared.errors.isEmpty()) {
        ErrorBox::message(ErrorBox::Icon::Error, QStringLiteral("Chyba"),
            QStringLiteral("Nastala(y) následující chyba(y):\n") + prepared.errors.join(u'\n'), m_window);
        return;
    }
    if (walksOrders(report, orders.name()) && orders.rowCount() > 0)
        orders.moveTo(orders.rowCount() - 1);

    ReportPreview preview(std::move(*prepared.report), m_window);
    QString notice = warningNotice(report.warnings);
    if (designMode(arguments))
        notice.prepend(QStringLiteral("Návrhář sestav zatím není k dispozici, zobrazuje se náhled. "));
    preview.setNotice(notice.trimmed());
    preview.exec();
}
