#pragma once

#include "common/FormStateStore.h"
#include "documents/DocumentHistory.h"
#include "documents/DocumentSlot.h"
#include "documents/DocumentStore.h"
#include "widgets/BusyCursor.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class DocumentsWindow;
}
class Connection;
class DocumentAcquisition;
class QIODevice;
class QPushButton;
class QuestionDialog;
class ScanJournal;
class Scanner;

// The nine document slots of one order, opened for one modal use: which slots hold a document,
// view a document in the desktop's viewer, delete it, and fill a slot anew from the scanner or,
// with "externí" ticked, from a file. "externí" is kept between runs.
class DocumentsWindow : public QDialog {
    Q_OBJECT

public:
    // Shows the file dialog for a new document; the chosen file, empty when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    DocumentsWindow(Connection& connection, const QString& orderNumber, Scanner& scanner, QWidget* parent = nullptr,
        FileChooser chooseFile = {});
    ~DocumentsWindow() override;

    const QString& orderNumber() const { return m_orderNumber; }
    // More than one order with this number share the documents shown: the window says so.
    void setOrdersWithNumber(int count);
    // "A" when the slot held a document at the last refresh, else "N".
    QString slotState(int type) const;

    // Reads again which slots hold a document and sets the buttons by it.
    void refreshSlots();
    void viewDocument(int type);
    void deleteDocument(int type);
    // The slot's earlier versions, to view or restore.
    void showHistory(int type);
    // Fills the slot with a new document, from a file or the scanner, and stores it.
    void fillSlot(int type);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SlotButtons {
        const DocumentSlot* slot;
        QPushButton* view;
        QPushButton* scan;
        QPushButton* remove;
        QPushButton* history;
        // The slot held a document at the last refresh.
        bool filled;
    };

    void connectSlotRows();
    SlotButtons& slotOf(int type);
    const SlotButtons& slotOf(int type) const;
    DocumentAcquisition acquisition();
    // Makes the slot file from the chosen file or, with a journal, the scanner; false when there is
    // nothing to store. Pages the user gave up are removed with their journal.
    bool makeSlotFile(const QString& slotFile, ScanJournal* journal);
    void store(int type, const QString& description, const QString& slotFile,
        const std::optional<SlotSeen>& seen = std::nullopt);
    // Writes what read() delivers to the view file and opens it in the desktop's viewer; read()
    // returns false when the document is gone.
    void showDocument(const QString& name, const std::function<bool(QIODevice&)>& read);
    // True when the version became the slot's document again.
    bool restoreVersion(int type, qint64 version, const SlotSeen& seen);
    // One document at a time: the working files are the same for every slot.
    void setScanning(bool scanning);
    // While work runs off the user-interface thread the window repaints but takes no command.
    // The note says what the window waits for; empty: a page being written.
    void setBusy(bool busy, const QString& note = {});
    void updateActions();
    void refuseLoadingFromFile();
    // The question box with the go-ahead button and "storno"; true for the go-ahead.
    bool confirm(const QString& text, const QString& go = QStringLiteral("pokračovat"));
    // The error box of the window, with "pokračovat".
    void tell(const QString& text);
    void restoreFormState();
    void saveFormState();

    std::unique_ptr<Ui::DocumentsWindow> m_ui;
    Connection& m_connection;
    DocumentStore m_store;
    DocumentHistory m_history;
    Scanner& m_scanner;
    FileChooser m_chooseFile;
    QString m_orderNumber;
    std::array<SlotButtons, kDocumentSlots.size()> m_slots {};
    QuestionDialog* m_question;
    QuestionDialog* m_error;
    FormStateStore m_formState {QStringLiteral("Tsken")};
    bool m_scanning = false;
    bool m_busy = false;
    // The form's note while a page is written.
    QString m_pageNote;
    std::optional<BusyCursor> m_busyCursor;
    bool m_shown = false;
};
