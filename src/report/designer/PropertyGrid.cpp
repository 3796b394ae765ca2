/*
 * Shows and edits the attributes of the current selection as a form: the page when nothing is
 * selected, a band, or the objects of the first selected object's kind. rebuild picks the form
 * through shownFor() and builds rows, each pairing a load function that reads the document's typed
 * view with a write that turns the edit into DesignDocument::Change entries. refresh reruns every
 * load with m_loading set, and isCurrent drops what editors signal meanwhile. setAttribute sends
 * one attribute to every selected part of the shown sort as one undo step, and apply reloads the
 * form and shows the reason when the document refuses it. commitPending takes in a focused
 * editor's text before the selection or document changes.
 */
#include "report/designer/PropertyGrid.h"

#include "report/designer/DesignDocument.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using ReportTemplate::NodePath;
using ReportTemplate::Object;

// Numbers as template files write them: a decimal point, at most two decimals, no trailing zeros.
QString fileNumber(qreal value)
{
    // Example: 12.5 gives "12.50" and then "12.5"; 10 gives "10.00", "10." and then "10". The
    // check for a point keeps "10" from being cut to "1", and -0.001 ends as "-0", which becomes
    // "0".
    QString text = QString::number(value, 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

// Colours as the files hold them: $00BBGGRR in decimal.
QString fileColour(const QColor& colour)
{
    // Example: pure red (255, 0, 0) gives "255"; pure blue (0, 0, 255) gives 255 << 16 =
    // "16711680".
    return QString::number((colour.blue() << 16) | (colour.green() << 8) | colour.red());
}

// "Font.Style" and "Frame.Typ" hold bits; one check box edits one bit of each selected part.
std::function<std::optional<QString>(const TemplateNode&)> bitOf(const QString& attribute, int bit, bool on)
{
    // Each node keeps its other bits. Example: Font.Style "3" with bit 2 switched off gives "1";
    // switching bit 1 off as well gives 0, and the nullopt removes the attribute.
    return [attribute, bit, on](const TemplateNode& node) -> std::optional<QString> {
        const int bits = node.attribute(attribute).toInt();
        const int next = on ? bits | bit : bits & ~bit;
        if (next == 0)
            return std::nullopt;
        return QString::number(next);
    };
}

// name is what the choice box shows, number is what PaperSize holds, portraitMm the sides with the
// shorter one first.
struct Paper {
    const char* name;
    int number;
    QSizeF portraitMm;
};
const Paper papers[] = {{"A4", 9, {210, 297}}, {"A5", 11, {148, 210}}, {"Letter", 1, {215.9, 279.4}}};
// Written to PaperSize when the sides match no paper in the table, or when a side is typed in.
constexpr int customPaper = 256;

QSizeF portrait(QSizeF size)
{
    // Example: 297 × 210 becomes 210 × 297; a sheet already upright comes back as it is.
    return size.width() > size.height() ? size.transposed() : size;
}

// Commits a multi-line editor when the focus leaves it: Enter belongs to the text there.
class FocusOutCommit : public QObject {
public:
    FocusOutCommit(QObject* parent, std::function<void()> commit)
        : QObject(parent)
        , m_commit(std::move(commit))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each focus loss commits; the commit itself skips text that matches the value in force.
        if (event->type() == QEvent::FocusOut)
            m_commit();
        // The event still goes on to the editor.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_commit;
};

}

PropertyGrid::PropertyGrid(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    // With no document this builds the empty form, so m_content exists from the start.
    rebuild();
}

PropertyGrid::~PropertyGrid()
{
    // An editor losing the focus takes its text in, which needs the editor and the grid whole: the
    // focus leaves before anything goes.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content->isAncestorOf(focused))
        focused->clearFocus();
    delete m_content;
}

void PropertyGrid::setDocument(DesignDocument* document)
{
    // Text still being typed goes to the document it was typed for, before m_document changes.
    commitPending();
    m_document = document;
    m_selection.clear();
    rebuild();
}

void PropertyGrid::setSelection(int page, std::vector<ReportTemplate::NodePath> selection)
{
    // What is being typed belongs to the parts it was typed for.
    commitPending();
    m_page = page;
    m_selection = std::move(selection);
    // The same kind of form keeps its editors, and the focus in them, and only reloads their
    // values.
    if (shownFor() != m_shown)
        rebuild();
    else
        refresh();
}

void PropertyGrid::refresh()
{
    if (shownFor() != m_shown) {
        rebuild();
        return;
    }
    // While loading, setValue, setChecked and setText make editors signal; m_loading tells
    // isCurrent to ignore them. The old value is restored, so a refresh reached during another
    // load leaves the flag set.
    const bool wasLoading = std::exchange(m_loading, true);
    for (const Row& row : m_rows)
        row.load();
    m_loading = wasLoading;
}

QWidget* PropertyGrid::editor(const QString& label) const
{
    for (const Row& row : m_rows) {
        if (row.label == label)
            return row.editor;
    }
    return nullptr;
}

PropertyGrid::Shown PropertyGrid::shownFor() const
{
    // Without a document there is nothing to show.
    if (!m_document)
        return Shown::Nothing;
    // With nothing selected the page form is shown, but only when m_page indexes a page of the
    // report.
    if (m_selection.empty())
        return page() ? Shown::Page : Shown::Nothing;
    // Any object in the selection takes precedence over bands, and the kind of the first object
    // found decides the form.
    if (const Object* object = firstObject()) {
        switch (object->kind) {
        case Object::Kind::Memo:
            return Shown::Memo;
        case Object::Kind::Line:
            return Shown::Line;
        case Object::Kind::Picture:
            return Shown::Picture;
        }
    }
    // The band form needs the first selected path to be a band.
    return selectedBand() ? Shown::Band : Shown::Nothing;
}

void PropertyGrid::rebuild()
{
    // The rows hold the old editors; clearing them first means commitPending and refresh no longer
    // reach those editors.
    m_rows.clear();
    // The old editors may be sending the signal that brought us here.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    m_content = new QWidget;
    m_form = new QFormLayout(m_content);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // m_shown records which form was built; isCurrent, refresh and setSelection compare it with
    // shownFor() to see whether the form still fits.
    m_shown = shownFor();
    switch (m_shown) {
    case Shown::Nothing:
        break;
    case Shown::Page:
        buildPage();
        break;
    case Shown::Band:
        buildBand();
        break;
    case Shown::Memo:
        buildObject(Object::Kind::Memo);
        break;
    case Shown::Line:
        buildObject(Object::Kind::Line);
        break;
    case Shown::Picture:
        buildObject(Object::Kind::Picture);
        break;
    }
    setWidget(m_content);
    // Fills the new editors with the current values.
    refresh();
}

void PropertyGrid::buildPage()
{
    // page() is read on each call because the report is derived again after every change.
    const auto paperOf = [this] { return page()->paperMm; };
    std::vector<std::pair<QString, QString>> paperChoices;
    for (const Paper& paper : papers)
        paperChoices.emplace_back(QString::fromLatin1(paper.name), QString::number(paper.number));
    paperChoices.emplace_back(QStringLiteral("Vlastní"), QString::number(customPaper));
    addChoice(
        QStringLiteral("Papír"), paperChoices,
        [paperOf] {
            // Matches upright sides against the table to within 0.5 mm. Example: a landscape A4
            // page of 297 × 210 turns to 210 × 297 and shows as "9"; 200 × 300 matches nothing and
            // shows as custom.
            for (const Paper& paper : papers) {
                const QSizeF size = portrait(paperOf());
                if (std::abs(size.width() - paper.portraitMm.width()) < 0.5
                    && std::abs(size.height() - paper.portraitMm.height()) < 0.5)
                    return QString::number(paper.number);
            }
            return QString::number(customPaper);
        },
        [this](const QString& number) {
            // Choosing the custom entry matches no paper, so nothing is written and the sides stay
            // until they are typed in.
            for (const Paper& paper : papers) {
                if (QString::number(paper.number) != number)
                    continue;
                // A landscape page gets the paper's sides swapped: A5 becomes 210 × 148.
                const QSizeF size = page()->landscape ? paper.portraitMm.transposed() : paper.portraitMm;
                const NodePath path = page()->path;
                apply({{path, QStringLiteral("PaperSize"), number},
                          {path, QStringLiteral("PaperWidth"), fileNumber(size.width())},
                          {path, QStringLiteral("PaperHeight"), fileNumber(size.height())}},
                    QStringLiteral("Papír"));
            }
        });
    // Typing either side also marks the paper custom, in the same undo step; sides range from 10
    // to 2000 mm with one decimal.
    const auto addPaperSide = [this](const QString& label, const QString& attribute, bool width) {
        addNumber(
            label, 10, 2000, 1, [this, width] { return width ? page()->paperMm.width() : page()->paperMm.height(); },
            [this, label, attribute](qreal value) {
                const NodePath path = page()->path;
                apply({{path, QStringLiteral("PaperSize"), QString::number(customPaper)},
                          {path, attribute, fileNumber(value)}},
                    label);
            });
    };
    addPaperSide(QStringLiteral("Šířka papíru (mm)"), QStringLiteral("PaperWidth"), true);
    addPaperSide(QStringLiteral("Výška papíru (mm)"), QStringLiteral("PaperHeight"), false);
    addChoice(
        QStringLiteral("Orientace"),
        {{QStringLiteral("Na výšku"), QStringLiteral("poPortrait")},
            {QStringLiteral("Na šířku"), QStringLiteral("poLandscape")}},
        [this] { return page()->landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"); },
        [this](const QString& orientation) {
            const bool landscape = orientation == u"poLandscape";
            // Picking the orientation the page already has writes nothing, so the sides are not
            // swapped twice.
            if (landscape == page()->landscape)
                return;
            // The sheet turns: its sides swap.
            const NodePath path = page()->path;
            const QSizeF size = page()->paperMm;
            apply({{path, QStringLiteral("Orientation"), orientation},
                      {path, QStringLiteral("PaperWidth"), fileNumber(size.height())},
                      {path, QStringLiteral("PaperHeight"), fileNumber(size.width())}},
                QStringLiteral("Orientace"));
        });
    // side is a pointer to the QMarginsF getter, so one loop builds all four margin rows.
    struct Margin {
        const char* label;
        const char* attribute;
        qreal (QMarginsF::*side)() const;
    };
    const Margin margins[] = {{"Okraj vlevo (mm)", "LeftMargin", &QMarginsF::left},
        {"Okraj vpravo (mm)", "RightMargin", &QMarginsF::right}, {"Okraj nahoře (mm)", "TopMargin", &QMarginsF::top},
        {"Okraj dole (mm)", "BottomMargin", &QMarginsF::bottom}};
    for (const Margin& margin : margins) {
        const QString label = QString::fromUtf8(margin.label);
        const QString attribute = QString::fromLatin1(margin.attribute);
        addNumber(
            label, 0, 500, 1, [this, side = margin.side] { return (page()->marginsMm.*side)(); },
            [this, label, attribute](qreal value) { setAttribute(label, attribute, fileNumber(value)); });
    }
}

void PropertyGrid::buildBand()
{
    // A blank name is not written; the commit's refresh then shows the old name again.
    addText(
        QStringLiteral("Název"), [this] { return selectedBand()->name; },
        [this](const QString& name) {
            if (!name.trimmed().isEmpty())
                setAttribute(QStringLiteral("Název"), QStringLiteral("Name"), name.trimmed());
        });
    // Top and Height are read from the first selected band but written to every selected band.
    addNumber(
        QStringLiteral("Nahoře"), 0, 10000, 2, [this] { return selectedBand()->top; },
        [this](qreal value) { setAttribute(QStringLiteral("Nahoře"), QStringLiteral("Top"), fileNumber(value)); });
    addNumber(
        QStringLiteral("Výška"), 0, 10000, 2, [this] { return selectedBand()->height; },
        [this](qreal value) { setAttribute(QStringLiteral("Výška"), QStringLiteral("Height"), fileNumber(value)); });
    // Only a master data band gets the data choice.
    if (selectedBand()->kind != ReportTemplate::BandKind::MasterData)
        return;
    const QString dataSetName = QStringLiteral("frxDBDataset1");
    addChoice(
        QStringLiteral("Data"), {{QStringLiteral("(žádná)"), QString()}, {dataSetName, dataSetName}},
        [this] { return selectedBand()->dataSetName; },
        [this](const QString& name) {
            const NodePath path = selectedBand()->path;
            const std::optional<QString> value = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
            // "(žádná)" carries an empty value, which removes both DataSet and DataSetName;
            // otherwise both get the same name, in one undo step.
            apply({{path, QStringLiteral("DataSet"), value}, {path, QStringLiteral("DataSetName"), value}},
                QStringLiteral("Data"));
        });
}

void PropertyGrid::buildObject(ReportTemplate::Object::Kind kind)
{
    // A name is one part's own: it is set on the first selected object only.
    addText(
        QStringLiteral("Název"), [this] { return firstObject()->name; },
        [this](const QString& name) {
            if (name.trimmed().isEmpty())
                return;
            apply({{firstObject()->path, QStringLiteral("Name"), name.trimmed()}}, QStringLiteral("Název"));
        });
    struct Geometry {
        const char* label;
        const char* attribute;
        qreal (QRectF::*edge)() const;
        qreal minimum;
    };
    // Left and Top may go down to -10000, so parts may stand off the page; Width and Height stop
    // at 0.
    const Geometry geometry[] = {{"Vlevo", "Left", &QRectF::left, -10000}, {"Nahoře", "Top", &QRectF::top, -10000},
        {"Šířka", "Width", &QRectF::width, 0}, {"Výška", "Height", &QRectF::height, 0}};
    for (const Geometry& part : geometry) {
        const QString label = QString::fromUtf8(part.label);
        const QString attribute = QString::fromLatin1(part.attribute);
        // The first object's rectangle is shown, but an edit moves or sizes every selected object
        // to the same value.
        addNumber(
            label, part.minimum, 10000, 2, [this, edge = part.edge] { return (firstObject()->rect.*edge)(); },
            [this, label, attribute](qreal value) { setAttribute(label, attribute, fileNumber(value)); });
    }

    // Text, font, fill and the alignment rows further down exist only in the memo form.
    if (kind == Object::Kind::Memo) {
        addLongText(
            QStringLiteral("Text"), [this] { return firstObject()->text; },
            [this](const QString& text) { setAttribute(QStringLiteral("Text"), QStringLiteral("Text"), text); });
        addText(
            QStringLiteral("Písmo"), [this] { return firstObject()->font.family; },
            [this](const QString& family) {
                if (!family.trimmed().isEmpty())
                    setAttribute(QStringLiteral("Písmo"), QStringLiteral("Font.Name"), family.trimmed());
            });
        addNumber(
            QStringLiteral("Velikost písma (px)"), 1, 500, 0, [this] { return qreal(firstObject()->font.pixelHeight); },
            [this](qreal value) {
                // Written negative and rounded: 13 px becomes "-13".
                setAttribute(
                    QStringLiteral("Velikost písma"), QStringLiteral("Font.Height"), QString::number(-qRound(value)));
            });
        // Bold, italic and underline are bits 1, 2 and 4 of Font.Style; each check box goes
        // through bitOf, so every selected memo keeps its other bits.
        const std::tuple<const char*, int, bool ReportTemplate::Font::*> styles[]
            = {{"Tučné", 1, &ReportTemplate::Font::bold}, {"Kurzíva", 2, &ReportTemplate::Font::italic},
                {"Podtržené", 4, &ReportTemplate::Font::underline}};
        for (const auto& [labelText, bit, member] : styles) {
            const QString label = QString::fromUtf8(labelText);
            addCheck(
                label, [this, member] { return firstObject()->font.*member; },
                [this, label, bit](bool on) {
                    setAttribute(label, QStringLiteral("Font.Style"), bitOf(QStringLiteral("Font.Style"), bit, on));
                });
        }
        // Font colour allows no empty value: clearing the field is not written and the commit's
        // refresh restores it.
        addColour(
            QStringLiteral("Barva písma"), false, [this] { return firstObject()->font.color; },
            [this](const QColor& colour) {
                setAttribute(QStringLiteral("Barva písma"), QStringLiteral("Font.Color"), fileColour(colour));
            });
        addColour(
            QStringLiteral("Výplň"), true, [this] { return firstObject()->fill; },
            [this](const QColor& colour) {
                // An invalid colour comes only from an empty field, and removes Color so that the
                // memo has no fill.
                setAttribute(QStringLiteral("Výplň"), QStringLiteral("Color"),
                    colour.isValid() ? std::optional<QString>(fileColour(colour)) : std::nullopt);
            });
    }

    // Frame rows are built for every object kind, before the memo-only rows.
    const std::tuple<const char*, int> frameLines[]
        = {{"Rámeček vlevo", ReportTemplate::FrameLeft}, {"Rámeček vpravo", ReportTemplate::FrameRight},
            {"Rámeček nahoře", ReportTemplate::FrameTop}, {"Rámeček dole", ReportTemplate::FrameBottom}};
    for (const auto& [labelText, bit] : frameLines) {
        const QString label = QString::fromUtf8(labelText);
        addCheck(
            label, [this, bit] { return (firstObject()->frameLines & bit) != 0; },
            [this, label, bit](bool on) {
                setAttribute(label, QStringLiteral("Frame.Typ"), bitOf(QStringLiteral("Frame.Typ"), bit, on));
            });
    }
    addColour(
        QStringLiteral("Barva rámečku"), false, [this] { return firstObject()->frameColor; },
        [this](const QColor& colour) {
            setAttribute(QStringLiteral("Barva rámečku"), QStringLiteral("Frame.Color"), fileColour(colour));
        });
    // Frame width ranges from 0 to 50 with two decimals.
    addNumber(
        QStringLiteral("Šířka rámečku"), 0, 50, 2, [this] { return firstObject()->frameWidth; },
        [this](qreal value) {
            setAttribute(QStringLiteral("Šířka rámečku"), QStringLiteral("Frame.Width"), fileNumber(value));
        });
    if (kind != Object::Kind::Memo)
        return;

    addChoice(
        QStringLiteral("Vodorovné zarovnání"),
        {{QStringLiteral("Vlevo"), QStringLiteral("haLeft")}, {QStringLiteral("Vpravo"), QStringLiteral("haRight")},
            {QStringLiteral("Na střed"), QStringLiteral("haCenter")},
            {QStringLiteral("Do bloku"), QStringLiteral("haBlock")}},
        [this] {
            // Right takes precedence over centre and centre over justify; any other alignment
            // shows as left.
            const Qt::Alignment align = firstObject()->hAlign;
            if (align & Qt::AlignRight)
                return QStringLiteral("haRight");
            if (align & Qt::AlignHCenter)
                return QStringLiteral("haCenter");
            return align & Qt::AlignJustify ? QStringLiteral("haBlock") : QStringLiteral("haLeft");
        },
        [this](const QString& value) {
            setAttribute(QStringLiteral("Vodorovné zarovnání"), QStringLiteral("HAlign"), value);
        });
    addChoice(
        QStringLiteral("Svislé zarovnání"),
        {{QStringLiteral("Nahoru"), QStringLiteral("vaTop")}, {QStringLiteral("Dolů"), QStringLiteral("vaBottom")},
            {QStringLiteral("Na střed"), QStringLiteral("vaCenter")}},
        [this] {
            // Bottom takes precedence over centre; anything else shows as top.
            const Qt::Alignment align = firstObject()->vAlign;
            if (align & Qt::AlignBottom)
                return QStringLiteral("vaBottom");
            return align & Qt::AlignVCenter ? QStringLiteral("vaCenter") : QStringLiteral("vaTop");
        },
        [this](const QString& value) {
            setAttribute(QStringLiteral("Svislé zarovnání"), QStringLiteral("VAlign"), value);
        });
    addCheck(
        QStringLiteral("Zalamovat řádky"), [this] { return firstObject()->wordWrap; },
        [this](bool on) {
            // WordWrap is always written as True or False, never removed.
            setAttribute(QStringLiteral("Zalamovat řádky"), QStringLiteral("WordWrap"),
                on ? QStringLiteral("True") : QStringLiteral("False"));
        });
    addChoice(
        QStringLiteral("Roztažení"),
        {{QStringLiteral("Neroztahovat"), QStringLiteral("smDontStretch")},
            {QStringLiteral("Podle textu"), QStringLiteral("smActualHeight")},
            {QStringLiteral("Na výšku pásu"), QStringLiteral("smMaxHeight")}},
        [this] { return attribute(QStringLiteral("StretchMode"), QStringLiteral("smDontStretch")); },
        [this](
            const QString& value) { setAttribute(QStringLiteral("Roztažení"), QStringLiteral("StretchMode"), value); });
    addChoice(
        QStringLiteral("Formát zobrazení"),
        {{QStringLiteral("Text"), QStringLiteral("fkText")}, {QStringLiteral("Číslo"), QStringLiteral("fkNumeric")},
            {QStringLiteral("Datum a čas"), QStringLiteral("fkDateTime")}},
        [this] {
            // Text and any kind not listed show as fkText.
            switch (firstObject()->displayFormat.kind) {
            case ReportTemplate::DisplayFormat::Kind::Numeric:
                return QStringLiteral("fkNumeric");
            case ReportTemplate::DisplayFormat::Kind::DateTime:
                return QStringLiteral("fkDateTime");
            case ReportTemplate::DisplayFormat::Kind::Text:
                break;
            }
            return QStringLiteral("fkText");
        },
        [this](const QString& value) {
            setAttribute(QStringLiteral("Formát zobrazení"), QStringLiteral("DisplayFormat.Kind"), value);
        });
    addText(
        QStringLiteral("Formát"), [this] { return firstObject()->displayFormat.format; },
        [this](const QString& format) {
            setAttribute(QStringLiteral("Formát"), QStringLiteral("DisplayFormat.FormatStr"),
                format.isEmpty() ? std::nullopt : std::optional<QString>(format));
        });
}

void PropertyGrid::addRow(
    const QString& label, QWidget* editor, QWidget* field, std::function<void()> load, std::function<void()> commit)
{
    // The buddy lets the label's mnemonic move the focus to the editor. For a colour the editor is
    // the line edit inside the field that holds it with its button.
    auto* caption = new QLabel(label + u':', m_content);
    caption->setBuddy(editor);
    editor->setAccessibleName(label);
    m_form->addRow(caption, field);
    // load and commit may be empty; commitPending runs a commit only when one is given.
    m_rows.push_back({label, editor, std::move(load), std::move(commit)});
}

bool PropertyGrid::isCurrent(const QWidget* editor) const
{
    // False while values are loading, when the selection now needs another form, and for editors
    // not in the current rows (old ones waiting for deleteLater), so none of these write.
    if (m_loading || shownFor() != m_shown)
        return false;
    return std::any_of(m_rows.begin(), m_rows.end(), [editor](const Row& row) { return row.editor == editor; });
}

void PropertyGrid::commitPending()
{
    for (const Row& row : m_rows) {
        // Only the focused editor can hold text that is not yet taken in.
        if (row.commit && row.editor->hasFocus())
            row.commit();
    }
}

void PropertyGrid::addText(
    const QString& label, std::function<QString()> value, std::function<void(const QString&)> write)
{
    auto* edit = new QLineEdit(m_content);
    const auto commit = [this, edit, value, write] {
        // Skipping text equal to the value in force means editingFinished, which Qt emits on Enter
        // and again on focus loss, writes only once.
        if (!isCurrent(edit) || edit->text() == value())
            return;
        write(edit->text());
        // A refused value shows the one in force again.
        refresh();
    };
    connect(edit, &QLineEdit::editingFinished, this, commit);
    addRow(
        label, edit, edit,
        [edit, value] {
            // Leaves the editor untouched, cursor included, when it already shows the value.
            if (edit->text() != value())
                edit->setText(value());
        },
        commit);
}

void PropertyGrid::addLongText(
    const QString& label, std::function<QString()> value, std::function<void(const QString&)> write)
{
    auto* edit = new QPlainTextEdit(m_content);
    // Tab moves the focus instead of typing a tab, so leaving the text also commits it through the
    // filter.
    edit->setTabChangesFocus(true);
    // Four lines high.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4);
    const auto commit = [this, edit, value, write] {
        if (isCurrent(edit) && edit->toPlainText() != value())
            write(edit->toPlainText());
    };
    // The filter is parented to the editor, so it is deleted with it.
    edit->installEventFilter(new FocusOutCommit(edit, commit));
    addRow(
        label, edit, edit,
        [edit, value] {
            if (edit->toPlainText() != value())
                edit->setPlainText(value());
        },
        commit);
}

void PropertyGrid::addNumber(const QString& label, qreal minimum, qreal maximum, int decimals,
    std::function<qreal()> value, std::function<void(qreal)> write)
{
    auto* box = new QDoubleSpinBox(m_content);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    // One edit is one undo step: the value counts when it is confirmed, not at every key.
    box->setKeyboardTracking(false);
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, value, write](double number) {
        // A change under half a hundredth counts as no change, so a value the box shows rounded is
        // not written back.
        if (isCurrent(box) && std::abs(number - value()) >= 0.005)
            write(number);
    });
    addRow(
        label, box, box, [box, value] { box->setValue(value()); }, [box] { box->interpretText(); });
}

void PropertyGrid::addCheck(const QString& label, std::function<bool()> value, std::function<void(bool)> write)
{
    auto* box = new QCheckBox(m_content);
    connect(box, &QCheckBox::toggled, this, [this, box, value, write](bool on) {
        if (isCurrent(box) && on != value())
            write(on);
    });
    // A check box has no pending text, so its row has no commit.
    addRow(label, box, box, [box, value] { box->setChecked(value()); });
}

void PropertyGrid::addChoice(const QString& label, const std::vector<std::pair<QString, QString>>& choices,
    std::function<QString()> value, std::function<void(const QString&)> write)
{
    auto* box = new QComboBox(m_content);
    for (const auto& [text, data] : choices)
        box->addItem(text, data);
    // activated fires only when the user picks an entry, not when load sets the index.
    connect(box, &QComboBox::activated, this, [this, box, value, write](int index) {
        const QString chosen = box->itemData(index).toString();
        if (isCurrent(box) && chosen != value())
            write(chosen);
    });
    // A value missing from the list gives index -1, which leaves the box blank.
    addRow(label, box, box, [box, value] { box->setCurrentIndex(box->findData(value())); });
}

void PropertyGrid::addColour(
    const QString& label, bool allowNone, std::function<QColor()> value, std::function<void(const QColor&)> write)
{
    auto* field = new QWidget(m_content);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(field);
    edit->setPlaceholderText(allowNone ? QStringLiteral("žádná") : QString());
    auto* choose = new QToolButton(field);
    choose->setText(QStringLiteral("…"));
    choose->setAccessibleName(label + QStringLiteral(" – vybrat"));
    layout->addWidget(edit, 1);
    layout->addWidget(choose);
    // The colour in its "#rrggbb" form, or empty for no colour.
    const auto shown = [value] { return value().isValid() ? value().name() : QString(); };
    const auto commit = [this, edit, allowNone, shown, write] {
        if (!isCurrent(edit) || edit->text().trimmed() == shown())
            return;
        const QString text = edit->text().trimmed();
        const QColor colour = QColor::fromString(text);
        // Unreadable text is not written; the refresh below puts the colour in force back into the
        // field.
        if (colour.isValid() || (text.isEmpty() && allowNone))
            write(colour);
        refresh();
    };
    connect(edit, &QLineEdit::editingFinished, this, commit);
    connect(choose, &QToolButton::clicked, this, [this, label, value, write] {
        // The dialog starts from the current colour, or white when there is none; a cancelled
        // dialog gives an invalid colour and writes nothing.
        const QColor colour = QColorDialog::getColor(value().isValid() ? value() : QColor(Qt::white), this, label);
        if (colour.isValid() && colour != value())
            write(colour);
    });
    addRow(
        label, edit, field,
        [edit, shown] {
            if (edit->text() != shown())
                edit->setText(shown());
        },
        commit);
}

std::vector<ReportTemplate::NodePath> PropertyGrid::targets() const
{
    // The page form works on the page alone.
    if (m_selection.empty())
        return {page()->path};
    std::vector<NodePath> paths;
    for (const NodePath& path : m_selection) {
        // Only parts of the shown sort are written: a band in a selection shown as objects is
        // skipped, and so is an object when the band form is shown.
        if (m_shown == Shown::Band ? m_document->band(path) != nullptr : m_document->object(path) != nullptr)
            paths.push_back(path);
    }
    return paths;
}

void PropertyGrid::setAttribute(const QString& label, const QString& attribute,
    const std::function<std::optional<QString>(const TemplateNode&)>& value)
{
    std::vector<DesignDocument::Change> changes;
    // Paths whose node is gone are skipped; the remaining changes form one undo step, or none when
    // nothing is left.
    for (const NodePath& path : targets()) {
        if (const TemplateNode* node = m_document->node(path))
            changes.push_back({path, attribute, value(*node)});
    }
    if (!changes.empty())
        apply(changes, label);
}

void PropertyGrid::apply(const std::vector<DesignDocument::Change>& changes, const QString& label)
{
    // An empty reason means the document took the changes.
    const QString refused = m_document->change(changes, label);
    if (refused.isEmpty())
        return;
    // The editor shows the value in force before the box takes the focus, so that losing the
    // focus does not offer the refused value again.
    refresh();
    ErrorBox::show(refused, this);
}

void PropertyGrid::setAttribute(const QString& label, const QString& attribute, const std::optional<QString>& value)
{
    // Every target gets the same value, whatever it held before.
    setAttribute(label, attribute, [&value](const TemplateNode&) { return value; });
}

const ReportTemplate::Object* PropertyGrid::firstObject() const
{
    if (!m_document)
        return nullptr;
    // Bands in the selection are skipped; nullptr when no selected path is an object.
    for (const NodePath& path : m_selection) {
        if (const Object* object = m_document->object(path))
            return object;
    }
    return nullptr;
}

const ReportTemplate::Band* PropertyGrid::selectedBand() const
{
    // Only the first selected path is checked for being a band.
    return m_document && !m_selection.empty() ? m_document->band(m_selection.front()) : nullptr;
}

const ReportTemplate::Page* PropertyGrid::page() const
{
    // nullptr without a document or when m_page does not index one of the report's pages.
    if (!m_document || m_page < 0 || m_page >= int(m_document->report().pages.size()))
        return nullptr;
    return &m_document->report().pages[std::size_t(m_page)];
}

QString PropertyGrid::attribute(const QString& name, const QString& fallback) const
{
    const Object* object = firstObject();
    // Falls back when no object is selected or its node cannot be found, as well as when the
    // attribute is absent.
    const TemplateNode* node = object ? m_document->node(object->path) : nullptr;
    return node ? node->attribute(name, fallback) : fallback;
}
