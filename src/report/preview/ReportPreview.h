#pragma once

#include "report/engine/ExportProgress.h"
#include "report/engine/PreparedReport.h"
#include "report/preview/ReportSearch.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPrinter;

namespace Ui {
class ReportPreview;
}

// The preview of a prepared report, made for one showing: the page beside its thumbnails, page
// navigation, zoom, find, print, page setup and export to PDF and XLSX.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // A line above the page, for what the user should know about this showing.
    void setNotice(const QString& text);
    QString notice() const;

    const PreparedReport& report() const { return m_report; }

    int currentPage() const { return m_page; }

public slots:
    void showPage(int page);
    void findNext();
    void findPrevious();
    void print();
    void setUpPage();
    void exportPdf();
    void exportXlsx();

private:
    void find(int step);
    void showHit();
    void updateActions();
    QPrinter& printer();
    // The chosen file, or empty when the user gave none.
    QString chooseExportFile(const QString& title, const QString& suffix, const QString& filter, bool confirmOverwrite);
    void runExport(const QString& label, const std::function<QString(const ExportProgress&)>& work);

    std::unique_ptr<Ui::ReportPreview> m_ui;
    PreparedReport m_report;
    int m_page = 0;
    // Made when first needed: asking the system for its printers takes a while.
    std::unique_ptr<QPrinter> m_printer;
    QString m_findText;
    std::vector<ReportSearch::Hit> m_hits;
    int m_hit = -1;
};
