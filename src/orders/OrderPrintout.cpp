#include "orders/OrderPrintout.h"

#include "common/AppDir.h"
#include "orders/OrderList.h"
#include "orders/OrderReportData.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/ReportDesigner.h"
#include "report/engine/TemplateFile.h"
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
    ReportRun::prepareAndPreview(report, {&orders}, m_window);
}
