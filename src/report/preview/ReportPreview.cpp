#include "report/preview/ReportPreview.h"

#include "ui_ReportPreview.h"

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportPreview>())
    , m_report(std::move(report))
{
    m_ui->setupUi(this);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setNotice(const QString&) { }
