#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class PartnerPicker;
}
class Connection;
class Dataset;
class DatasetModel;
class QShortcut;

// The partner picker: lists the partners so that the order being edited can take one over. It
// never writes and never closes its list: the caller closes the list when its own edit ends, so
// that the next edit reads it anew. It lives for the whole run, so a sort chosen in it stays for
// later showings.
class PartnerPicker : public QDialog {
    Q_OBJECT

public:
    explicit PartnerPicker(Connection& connection, QWidget* parent = nullptr);
    ~PartnerPicker() override;

    Dataset& partners() const { return *m_partners; }
    // 1 once a partner was taken over; the picker never sets it back to 0.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    struct Choice {
        QString ico;
        QString name;
    };
    // Opens the list unless it is open, clears the tag and shows the picker modally; the partner
    // taken over, nullopt when the user went back.
    std::optional<Choice> pick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeOver();
    void searchNames();
    void setKeysEnabled(bool enabled);

    std::unique_ptr<Ui::PartnerPicker> m_ui;
    std::unique_ptr<Dataset> m_partners;
    std::unique_ptr<DatasetModel> m_model;
    QShortcut* m_takeKey;
    QShortcut* m_searchKey;
    int m_tag = 0;
};
