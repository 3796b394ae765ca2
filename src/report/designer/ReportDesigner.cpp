#include "report/designer/ReportDesigner.h"

#include "report/designer/DesignDocument.h"

#include "ui_ReportDesigner.h"

ReportDesigner::ReportDesigner(std::unique_ptr<DesignDocument> document, ReportDataSource& data, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportDesigner>())
    , m_document(std::move(document))
    , m_data(data)
{
    m_ui->setupUi(this);
}

ReportDesigner::~ReportDesigner() = default;
