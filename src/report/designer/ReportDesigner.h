#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ReportDesigner;
}
class DesignDocument;
class ReportDataSource;

// The designer of a report template, modal over the main window: the canvas, the data tree
// (the data set's fields and the system values), the property grid of the selection, the undo
// history and a strip of warnings. "Uložit" writes the template back to its file; "Náhled"
// prepares the edited template over the data source and previews it without saving. Closing
// discards what was not saved, without a question.
class ReportDesigner : public QDialog {
    Q_OBJECT

public:
    ReportDesigner(std::unique_ptr<DesignDocument> document, ReportDataSource& data, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    DesignDocument& document() const { return *m_document; }

private:
    std::unique_ptr<Ui::ReportDesigner> m_ui;
    std::unique_ptr<DesignDocument> m_document;
    ReportDataSource& m_data;
};
