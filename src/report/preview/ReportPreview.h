#pragma once

#include "report/engine/PreparedReport.h"

#include <QDialog>

#include <memory>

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

private:
    std::unique_ptr<Ui::ReportPreview> m_ui;
    PreparedReport m_report;
    QString m_notice;
};
