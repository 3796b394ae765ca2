#pragma once

#include <QDialog>
#include <QPdfDocument>

#include <memory>

namespace Ui {
class PagePreview;
}

// Shows a PDF exactly as it was written, modal and maximised, with page zoom and printing.
class PagePreview : public QDialog {
    Q_OBJECT

public:
    // Shows the PDF until the user closes the preview (Esc, "Zavřít"). Throws std::runtime_error
    // with a Czech message when the file cannot be opened as a PDF.
    static void showFile(const QString& pdfPath, QWidget* owner);

    // Throws as showFile() does; shown maximised.
    PagePreview(const QString& pdfPath, QWidget* parent);
    ~PagePreview() override;

private:
    void zoomBy(double factor);
    void fitWidth();
    void fitPage();
    void print();
    // The zoom factor of what is shown, also while the view fits the page to the window.
    double shownZoom() const;

    std::unique_ptr<Ui::PagePreview> m_ui;
    QPdfDocument m_document;
};
