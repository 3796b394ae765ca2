#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ReportDesigner;
}
class DesignDocument;
class ReportDataSource;
class QAction;
class QMenuBar;

// The designer of a report template, modal over the main window: the canvas, the data tree
// (the data set's fields and the system values), the property grid of the selection, the undo
// history and a strip of warnings. "Uložit" writes the template back to its file; "Náhled"
// prepares the edited template over the data source and previews it without saving. Closing
// discards what was not saved, without a question; until then the document's recovery copy
// guards it.
class ReportDesigner : public QDialog {
    Q_OBJECT

public:
    // Offers the recovery copy left by a designer that did not close, if there is one.
    ReportDesigner(std::unique_ptr<DesignDocument> document, ReportDataSource& data, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    DesignDocument& document() const { return *m_document; }

public slots:
    void save();
    void preview();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void offerRecovery();
    // Places the field on the selected band (else the page's data band) right of its last object.
    void insertField(const QString& expression);
    void showSelection();
    void documentChanged();
    void updateTitle();
    void updateActions();
    void cycleFocus(int step);

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    std::unique_ptr<DesignDocument> m_document;
    ReportDataSource& m_data;
    QMenuBar* m_menuBar = nullptr;
    // Said in the warnings strip until a save: a crash would now lose the changes.
    QString m_recoveryProblem;
    // Commands that need a selection, and those that need two objects or more.
    QList<QAction*> m_selectionActions;
    QList<QAction*> m_multipleActions;
    QAction* m_editTextAction = nullptr;
};
