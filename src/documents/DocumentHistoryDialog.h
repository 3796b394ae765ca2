#pragma once

#include "documents/DocumentHistory.h"
#include "documents/DocumentStore.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DocumentHistoryDialog;
}
class Connection;
class VersionPageCounter;

// The earlier versions of one document slot, newest first: when, replaced or deleted, by which
// workstation and database user, size and pages. The user views any of them or restores one;
// what viewing and restoring do is the documents window's.
class DocumentHistoryDialog : public QDialog {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(qint64 version)> view;
        // Makes the version the slot's document again, given what the slot held when the list was
        // read; true when it did.
        std::function<bool(qint64 version, const SlotSeen& seen)> restore;
    };

    DocumentHistoryDialog(Connection& connection, const QString& orderNumber, int type, const QString& slotName,
        Actions actions, QWidget* parent = nullptr);
    ~DocumentHistoryDialog() override;

    // Reads the versions again; the page counts that are not known yet follow as they are counted.
    void reload();

private:
    void showPages(qint64 version, std::optional<int> pages);
    void updateActions();
    // The version of the current row; nullopt when none is selected.
    std::optional<qint64> currentVersion() const;
    void restoreCurrent();

    std::unique_ptr<Ui::DocumentHistoryDialog> m_ui;
    Connection& m_connection;
    DocumentHistory m_history;
    DocumentStore m_store;
    QString m_orderNumber;
    int m_type;
    Actions m_actions;
    SlotSeen m_seen;
    std::unique_ptr<VersionPageCounter> m_counter;
};
