#pragma once

#include <QListView>

struct PreparedReport;
class ThumbnailModel;

// Small images of the pages beside the page view, drawn only when they come into sight and kept
// within a bounded cache, so that a report of thousands of pages opens at once.
class PageThumbnails : public QListView {
    Q_OBJECT

public:
    explicit PageThumbnails(QWidget* parent = nullptr);
    ~PageThumbnails() override;

    // The report outlives the list.
    void setReport(const PreparedReport* report);
    void setCurrentPage(int page);

signals:
    void pageChosen(int page);

private:
    ThumbnailModel* m_model;
    // Set while the window moves the list, so that only the user's choice is reported.
    bool m_settingPage = false;
};
