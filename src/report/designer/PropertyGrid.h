#pragma once

#include "report/designer/DesignDocument.h"
#include "report/engine/ReportTemplate.h"

#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QFormLayout;

// The properties of the selection, one labelled editor a row: of the objects (the first one's
// values shown, an edit applied to all), of a band, or of the page when nothing is selected.
// Every edit is one undo step of the document, named after the property.
class PropertyGrid : public QScrollArea {
    Q_OBJECT

public:
    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    // The document outlives the grid, or is set to nullptr first.
    void setDocument(DesignDocument* document);
    // Paths as the canvas holds them; the page is shown when they are empty.
    void setSelection(int page, std::vector<ReportTemplate::NodePath> selection);
    // Shows the document's values again (after changed()); the editor with the focus keeps it.
    void refresh();

    // Takes into the document what the focused editor holds but has not confirmed yet (before a
    // save or a preview started by a shortcut).
    void commitPending();

    // The editor of the property with that Czech label; nullptr when not shown.
    QWidget* editor(const QString& label) const;
    // Where the keyboard enters the grid; nullptr when it shows nothing.
    QWidget* firstEditor() const { return m_rows.empty() ? nullptr : m_rows.front().editor; }

private:
    enum class Shown { Nothing, Page, Band, Memo, Line, Picture };
    struct Row {
        QString label;
        QWidget* editor;
        std::function<void()> load;
        // Takes what the editor holds that is not yet in the document; empty when edits count at once.
        std::function<void()> commit;
    };

    Shown shownFor() const;
    void rebuild();
    void buildPage();
    void buildBand();
    void buildObject(ReportTemplate::Object::Kind kind);

    // Rows by kind of editor: "value" reads what is shown, "write" makes one edit.
    void addText(const QString& label, std::function<QString()> value, std::function<void(const QString&)> write);
    void addLongText(const QString& label, std::function<QString()> value, std::function<void(const QString&)> write);
    void addNumber(const QString& label, qreal minimum, qreal maximum, int decimals, std::function<qreal()> value,
        std::function<void(qreal)> write);
    void addCheck(const QString& label, std::function<bool()> value, std::function<void(bool)> write);
    // Choices of display text and data; the row shows the choice whose data value() returns.
    void addChoice(const QString& label, const std::vector<std::pair<QString, QString>>& choices,
        std::function<QString()> value, std::function<void(const QString&)> write);
    // "#rrggbb", empty for none when allowNone.
    void addColour(
        const QString& label, bool allowNone, std::function<QColor()> value, std::function<void(const QColor&)> write);
    void addRow(const QString& label, QWidget* editor, QWidget* field, std::function<void()> load,
        std::function<void()> commit = {});
    // The editor belongs to the rows shown for the present selection.
    bool isCurrent(const QWidget* editor) const;

    // One attribute of every selected part (the page when none) as one undo step named by the
    // label; the value is made from each part's node, nullopt removes the attribute.
    void setAttribute(const QString& label, const QString& attribute,
        const std::function<std::optional<QString>(const TemplateNode&)>& value);
    void setAttribute(const QString& label, const QString& attribute, const std::optional<QString>& value);
    std::vector<ReportTemplate::NodePath> targets() const;
    // One undo step; a refused one is said and the editors show the values in force.
    void apply(const std::vector<DesignDocument::Change>& changes, const QString& label);
    const ReportTemplate::Object* firstObject() const;
    const ReportTemplate::Band* selectedBand() const;
    const ReportTemplate::Page* page() const;
    QString attribute(const QString& name, const QString& fallback = {}) const;

    DesignDocument* m_document = nullptr;
    int m_page = 0;
    std::vector<ReportTemplate::NodePath> m_selection;
    Shown m_shown = Shown::Nothing;
    QWidget* m_content = nullptr;
    QFormLayout* m_form = nullptr;
    std::vector<Row> m_rows;
    // Set while values are being shown, so that editors' signals are not taken for edits.
    bool m_loading = false;
};
