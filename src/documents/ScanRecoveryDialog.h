#pragma once

#include "documents/DocumentStore.h"
#include "widgets/BusyCursor.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class ScanRecoveryDialog;
}
class Connection;
class QuestionDialog;
class ScanRecovery;

// The acquisitions that programs ended in the middle of, offered at start-up: each one's pages
// stored into their slot, shown first, or thrown away. What the user leaves is offered again at
// the next start; a damaged one is only reported and can be thrown away.
class ScanRecoveryDialog : public QDialog {
    Q_OBJECT

public:
    ScanRecoveryDialog(
        Connection& connection, std::vector<std::unique_ptr<ScanRecovery>> recoveries, QWidget* parent = nullptr);
    ~ScanRecoveryDialog() override;

    // Looks for the journals of programs that have ended and offers them; a journal that holds no
    // page goes without a word. Nothing is shown when there is nothing to offer.
    static void offer(Connection& connection, QWidget* parent);

    void storeSelected();
    void showSelected();
    void discardSelected();

    void done(int result) override;

private:
    struct Entry {
        std::unique_ptr<ScanRecovery> recovery;
        // The slot holds exactly the document whose store was cut short.
        bool storedAlready;
    };

    // Of the current row; nullptr when the list is empty.
    Entry* selected();
    // The entry is dealt with: it leaves the list, and the window closes with the last one.
    void removeSelected();
    void showDetails();
    void setBusy(bool busy);
    void updateActions();

    std::unique_ptr<Ui::ScanRecoveryDialog> m_ui;
    DocumentStore m_store;
    // In the order of the list's rows.
    std::vector<Entry> m_entries;
    QuestionDialog* m_question;
    bool m_busy = false;
    std::optional<BusyCursor> m_busyCursor;
};
