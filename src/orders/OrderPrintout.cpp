/*
 * Runs the print command over the order list's dataset, wrapped as the report's data source. With
 * /ES as the first argument, the template is opened in the designer. Otherwise it is loaded when
 * the file exists, and an absent file leaves the default empty report. Load errors are shown and
 * end the command before anything is previewed.
 */
#include "orders/OrderPrintout.h"

#include "common/AppDir.h"
#include "orders/OrderList.h"
#include "orders/OrderReportData.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/ReportDesigner.h"
#include "report/engine/TemplateLoad.h"
#include "report/preview/ReportRun.h"
#include "widgets/ErrorBox.h"

#include <QFileInfo>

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
    // Index 1 is read only when a second entry exists. The comparison is exact, so "/es" or "/ES "
    // does not open the designer.
    return arguments.size() > 1 && arguments.at(1) == u"/ES";
}

void OrderPrintout::run(const QStringList& arguments)
{
    const QString path = templatePath();
    OrderReportData orders(m_orders.dataset());
    if (designMode(arguments)) {
        QString error;
        std::unique_ptr<DesignDocument> document = DesignDocument::load(path, error);
        if (!document) {
            ErrorBox::show(error, m_window);
            return;
        }
        ReportDesigner(std::move(document), orders, m_window).exec();
        return;
    }

    ReportTemplate::Report report;
    if (QFileInfo::exists(path)) {
        QString error;
        std::optional<LoadedTemplate> loaded = loadTemplate(path, error);
        if (!loaded) {
            ErrorBox::show(error, m_window);
            return;
        }
        report = std::move(loaded->report);
    }
    ReportRun::prepareAndPreview(report, {&orders}, m_window);
}
