/*
 * A dialog for editing one report template, in which the canvas, the data-field tree and the
 * property grid all work on the shared DesignDocument, with its undo stack shown beside them. The
 * document's changed signal runs documentChanged, which refreshes the warnings strip, the grid,
 * the title and which actions are enabled. The canvas's selectionChanged signal runs
 * showSelection. buildActions builds the menus and toolbar once, and runs each command through
 * guarded. Opening offers a leftover recovery copy, saving and previewing first commit the grid's
 * pending edit, and every way of closing discards the recovery copy.
 */
#include "report/designer/ReportDesigner.h"

#include "common/BesideFile.h"
#include "report/designer/DataTree.h"
#include "report/designer/DesignCanvas.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/PropertyGrid.h"
#include "report/preview/ReportRun.h"
#include "widgets/ErrorBox.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"

#include "ui_ReportDesigner.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {

using ReportTemplate::BandKind;
using ReportTemplate::NodePath;

// Used as the window title prefix and as the caption of the designer's questions and messages.
const QString designerTitle = QStringLiteral("Návrhář sestavy");

// A new field memo: 25 mm wide, one line of the default font high.
constexpr qreal fieldWidth = ReportTemplate::pixels(25);
constexpr qreal fieldHeight = ReportTemplate::pixels(5);

}

ReportDesigner::ReportDesigner(std::unique_ptr<DesignDocument> document, ReportDataSource& data, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportDesigner>())
    , m_document(std::move(document))
    , m_data(data)
{
    m_ui->setupUi(this);
    // A page wants room: the designer takes most of the screen it opens on.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    // The middle pane takes any extra width. The outer panes start at 200 and 340 pixels, so a
    // 1500-pixel-wide dialog gives the middle 960.
    m_ui->splitter->setStretchFactor(1, 1);
    m_ui->splitter->setSizes({200, width() - 540, 340});
    // Two thirds of the height go to the upper side pane and one third to the lower.
    m_ui->sideSplitter->setSizes({height() * 2 / 3, height() / 3});
    m_ui->toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_ui->canvas->setDocument(m_document.get());
    // Snapping starts on, which matches the "Mřížka přichytávat" action that buildActions creates
    // already checked.
    m_ui->canvas->setGrid(m_ui->canvas->gridStep(), true);
    m_ui->propertyGrid->setDocument(m_document.get());
    m_ui->undoView->setStack(&m_document->undoStack());
    buildActions();

    connect(m_document.get(), &DesignDocument::changed, this, &ReportDesigner::documentChanged);
    connect(&m_document->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    // The message is kept rather than shown once. documentChanged lists it under the warnings
    // until a successful save clears it.
    connect(m_document.get(), &DesignDocument::recoveryFailed, this, [this](const QString& reason) {
        m_recoveryProblem = QStringLiteral("Záložní kopii neuložených změn nelze zapsat: ") + reason;
        documentChanged();
    });
    connect(m_ui->canvas, &DesignCanvas::selectionChanged, this, &ReportDesigner::showSelection);
    connect(m_ui->dataTree, &DataTree::fieldChosen, this,
        [this](const QString& expression) { guarded([&] { insertField(expression); }); });

    // This runs before the first documentChanged and showSelection, so the title, warnings and
    // grid show a restored copy if the user takes one.
    offerRecovery();
    documentChanged();
    showSelection();
    m_ui->canvas->setFocus();
}

ReportDesigner::~ReportDesigner()
{
    // The panes refer to the document and may still act while they go (a text editor losing the
    // focus takes its text in): they go first, while the document is there.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void ReportDesigner::buildActions()
{
    m_menuBar = new QMenuBar(this);
    m_ui->windowLayout->setMenuBar(m_menuBar);
    DesignCanvas* canvas = m_ui->canvas;

    // Makes a menu action with a shortcut whose trigger runs the command through guarded. The
    // command is copied into the slot, so its captured pointers must stay valid as long as the
    // action does.
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& shortcut, auto&& command) {
        auto* action = menu->addAction(text);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [command] { guarded(command); });
        return action;
    };

    QMenu* file = m_menuBar->addMenu(QStringLiteral("&Soubor"));
    QAction* saveAction = add(file, QStringLiteral("&Uložit"), QKeySequence::Save, [this] { save(); });
    QAction* previewAction = add(file, QStringLiteral("&Náhled"), QKeySequence(Qt::Key_F5), [this] { preview(); });
    file->addSeparator();
    // Esc closes too, but only when nothing would be lost (keyPressEvent).
    add(file, QStringLiteral("&Zavřít"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { reject(); });

    QMenu* edit = m_menuBar->addMenu(QStringLiteral("Ú&pravy"));
    // The stack's own actions follow its state for text and enabling, and they are not run through
    // guarded.
    QAction* undo = m_document->undoStack().createUndoAction(this, QStringLiteral("Zpět"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_document->undoStack().createRedoAction(this, QStringLiteral("Znovu"));
    // Redo is bound to Ctrl+Y instead of the platform's standard redo key.
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    QAction* cut = add(edit, QStringLiteral("Vyj&mout"), QKeySequence::Cut, [canvas] { canvas->cutSelection(); });
    QAction* copy = add(edit, QStringLiteral("&Kopírovat"), QKeySequence::Copy, [canvas] { canvas->copySelection(); });
    QAction* paste = add(edit, QStringLiteral("&Vložit"), QKeySequence::Paste, [canvas] { canvas->paste(); });
    QAction* remove
        = add(edit, QStringLiteral("&Smazat"), QKeySequence(Qt::Key_Delete), [canvas] { canvas->deleteSelection(); });
    m_editTextAction
        = add(edit, QStringLiteral("&Upravit text"), QKeySequence(Qt::Key_F2), [canvas] { canvas->editText(); });
    // updateActions enables these for any non-empty selection. Paste stays enabled, and edit text
    // is decided separately.
    m_selectionActions = {cut, copy, remove};
    edit->addSeparator();
    // The Czech labels are UTF-8 byte strings, which is why they go through QString::fromUtf8.
    const std::pair<const char*, Qt::Alignment> alignments[] = {{"Zarovnat &vlevo", Qt::AlignLeft},
        {"Zarovnat v&pravo", Qt::AlignRight}, {"Zarovnat &nahoru", Qt::AlignTop}, {"Zarovnat &dolů", Qt::AlignBottom},
        {"Zarovnat na &střed vodorovně", Qt::AlignHCenter}, {"Zarovnat na stře&d svisle", Qt::AlignVCenter}};
    for (const auto& [text, alignment] : alignments) {
        // Aligning and equal sizes need more than one selected object (bands do not count);
        // updateActions enforces this.
        m_multipleActions << add(
            edit, QString::fromUtf8(text), QKeySequence(), [canvas, alignment] { canvas->alignSelection(alignment); });
    }
    m_multipleActions << add(
        edit, QStringLiteral("Stejná ší&řka"), QKeySequence(), [canvas] { canvas->sameSize(Qt::Horizontal); });
    m_multipleActions << add(
        edit, QStringLiteral("Stejná výš&ka"), QKeySequence(), [canvas] { canvas->sameSize(Qt::Vertical); });

    QMenu* insert = m_menuBar->addMenu(QStringLiteral("V&ložit"));
    QAction* insertMemo = add(
        insert, QStringLiteral("&Text"), QKeySequence(), [canvas] { canvas->startInsert(DesignCanvas::Insert::Memo); });
    QAction* insertLine = add(
        insert, QStringLiteral("Č&ára"), QKeySequence(), [canvas] { canvas->startInsert(DesignCanvas::Insert::Line); });
    QAction* insertPicture = add(insert, QStringLiteral("&Obrázek"), QKeySequence(),
        [canvas] { canvas->startInsert(DesignCanvas::Insert::Picture); });
    insert->addSeparator();
    const std::pair<const char*, BandKind> bands[] = {{"Titulek &sestavy", BandKind::ReportTitle},
        {"Zá&hlaví stránky", BandKind::PageHeader}, {"&Data", BandKind::MasterData},
        {"Zápatí strá&nky", BandKind::PageFooter}, {"Shrnutí sesta&vy", BandKind::ReportSummary}};
    for (const auto& [text, kind] : bands)
        add(insert, QString::fromUtf8(text), QKeySequence(), [canvas, kind] { canvas->insertBand(kind); });

    QMenu* view = m_menuBar->addMenu(QStringLiteral("&Zobrazení"));
    // The group makes the fixed zoom levels and the two fit modes mutually exclusive checks.
    auto* zoomGroup = new QActionGroup(this);
    const std::pair<const char*, qreal> zooms[]
        = {{"&25 %", 0.25}, {"&50 %", 0.5}, {"&100 %", 1}, {"2&00 %", 2}, {"&400 %", 4}};
    for (const auto& [text, zoom] : zooms) {
        QAction* action = add(view, QString::fromUtf8(text), QKeySequence(), [canvas, zoom] { canvas->setZoom(zoom); });
        action->setCheckable(true);
        zoomGroup->addAction(action);
    }
    QAction* pageWidth = add(view, QStringLiteral("Šířka &stránky"), QKeySequence(),
        [canvas] { canvas->setZoomMode(DesignCanvas::ZoomMode::PageWidth); });
    QAction* wholePage = add(view, QStringLiteral("&Celá stránka"), QKeySequence(),
        [canvas] { canvas->setZoomMode(DesignCanvas::ZoomMode::WholePage); });
    for (QAction* action : {pageWidth, wholePage}) {
        action->setCheckable(true);
        zoomGroup->addAction(action);
    }
    // Only the page-width mode can start checked, and only when the canvas is already in it; the
    // fixed levels start unchecked.
    pageWidth->setChecked(canvas->zoomMode() == DesignCanvas::ZoomMode::PageWidth);
    view->addSeparator();
    // This is toggled rather than triggered and does not use add. It passes the current grid step
    // on and changes only whether snapping is on.
    QAction* snap = view->addAction(QStringLiteral("&Mřížka přichytávat"));
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, this, [canvas](bool on) { canvas->setGrid(canvas->gridStep(), on); });

    // F6 goes round the window's three parts, as in other programs with panes.
    auto* nextPane = new QAction(this);
    nextPane->setShortcut(QKeySequence(Qt::Key_F6));
    connect(nextPane, &QAction::triggered, this, [this] { cycleFocus(1); });
    auto* previousPane = new QAction(this);
    previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(previousPane, &QAction::triggered, this, [this] { cycleFocus(-1); });
    // These are added to the dialog itself, not to a menu, so that their shortcuts work while
    // appearing nowhere.
    addActions({nextPane, previousPane});

    // The toolbar shows a subset of the actions as text. Those with a shortcut get a tooltip
    // without the mnemonic, so "&Uložit" with Ctrl+S becomes "Uložit (Ctrl+S)".
    for (QAction* action : {saveAction, previewAction, undo, redo, cut, copy, paste, remove, insertMemo, insertLine,
             insertPicture, pageWidth, wholePage}) {
        if (!action->shortcut().isEmpty()) {
            action->setToolTip(QStringLiteral("%1 (%2)").arg(
                action->text().remove(u'&'), action->shortcut().toString(QKeySequence::NativeText)));
        }
        m_ui->toolBar->addAction(action);
        // Separators after these split the toolbar into file, undo, edit, insert and zoom groups.
        if (action == previewAction || action == redo || action == remove || action == insertPicture)
            m_ui->toolBar->addSeparator();
    }
}

void ReportDesigner::offerRecovery()
{
    const QString path = m_document->path();
    if (!DesignDocument::hasRecovery(path))
        return;
    // The time offered is the recovery file's last modification time, such as "3. 7. 2024 9:05".
    const QString time
        = QFileInfo(DesignDocument::recoveryPath(path)).lastModified().toString(QStringLiteral("d. M. yyyy H:mm"));
    QuestionDialog question(designerTitle, this);
    const int answer = question.ask(
        QStringLiteral("Návrhář byl minule ukončen bez uložení. Obnovit neuložené změny šablony z %1?").arg(time),
        QuestionDialog::Icon::Question,
        {{QStringLiteral("Ano"), QuestionDialog::Yes}, {QStringLiteral("Ne"), QuestionDialog::No}});
    // A failed restore is only reported to the user.
    if (answer == QuestionDialog::Yes) {
        QString error;
        if (!m_document->restoreRecovery(error))
            ErrorBox::show(error, this);
    } else if (answer == QuestionDialog::No) {
        // Answering No deletes the copy.
        m_document->discardRecovery();
    }
    // Esc or closing the question decides nothing: the copy waits for the next opening.
}

void ReportDesigner::save()
{
    // This must come first, so that a value typed into the grid but not yet confirmed goes into
    // the saved file.
    m_ui->propertyGrid->commitPending();
    // If another program wrote the file since it was loaded, saving overwrites that only after the
    // user confirms; declining leaves everything as it is.
    if (m_document->changedOnDisk()
        && !ErrorBox::confirm(QStringLiteral("Uložit šablonu"),
            QStringLiteral("Šablonu %1 mezitím uložil jiný program. Uložit přesto a jeho změny přepsat?")
                .arg(BesideFile::quoted(m_document->path())),
            this))
        return;
    // An empty result means the save succeeded, and only then is the recovery warning dropped.
    const QString error = m_document->save();
    if (error.isEmpty())
        m_recoveryProblem.clear();
    else
        ErrorBox::show(error, this);
    // This runs after either outcome, so that the title's asterisk and the warnings strip show the
    // state after the attempt.
    documentChanged();
}

void ReportDesigner::preview()
{
    m_ui->propertyGrid->commitPending();
    // The preview runs on the template as it now stands in memory, with this dialog's data source,
    // without saving it first.
    ReportRun::prepareAndPreview(m_document->report(), {&m_data}, this);
}

// accept, reject and the window's close button (through QDialog's reject) all end here, so every
// way of closing removes the recovery copy.
void ReportDesigner::done(int result)
{
    // Closing discards the unsaved changes by choice; their recovery copy goes with them.
    m_document->discardRecovery();
    QDialog::done(result);
}

void ReportDesigner::keyPressEvent(QKeyEvent* event)
{
    // A stray Esc must not throw away unsaved work; "Zavřít" and the window's close button do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_document->isModified()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The field goes on a band chosen in this order: the first selected item if it is a band, or else
// the band holding it if it is an object. Failing that, it goes on the page's master data band,
// and failing that, on the page's first band.
void ReportDesigner::insertField(const QString& expression)
{
    const std::vector<NodePath>& selection = m_ui->canvas->selection();
    const ReportTemplate::Band* band = nullptr;
    if (!selection.empty()) {
        band = m_document->band(selection.front());
        // An object's band is its path without the last index. The size check keeps that parent
        // path from being empty.
        if (!band && m_document->object(selection.front()) && selection.front().size() > 1)
            band = m_document->band(NodePath(selection.front().begin(), selection.front().end() - 1));
    }
    const auto& pages = m_document->report().pages;
    const int page = m_ui->canvas->page();
    // The page index from the canvas is checked against the page count before it is used.
    if (!band && page >= 0 && page < int(pages.size())) {
        const auto& bands = pages[std::size_t(page)].bands;
        const auto master = std::find_if(
            bands.begin(), bands.end(), [](const ReportTemplate::Band& b) { return b.kind == BandKind::MasterData; });
        if (master != bands.end())
            band = &*master;
        else if (!bands.empty())
            band = &bands.front();
    }
    if (!band) {
        ErrorBox::message(ErrorBox::Icon::Information, designerTitle,
            QStringLiteral("Pole se vkládá na pás. Vložte nejprve pás (Vložit – Data)."), this);
        return;
    }
    // The new field sits to the right of everything on the band, at its top edge. With objects
    // ending at 40 and 95, it starts at 95.
    qreal left = 0;
    for (const ReportTemplate::Object& object : band->objects)
        left = std::max(left, object.rect.right());
    // On a band of positive height lower than a field, for example one of 10 units when
    // fieldHeight is more, the field takes the band's height.
    const qreal height = band->height > 0 ? std::min(fieldHeight, band->height) : fieldHeight;
    // The path is copied before insert, because insert changes the document that band points into.
    const NodePath bandPath = band->path;
    QString error;
    std::vector<NodePath> inserted
        = m_document->insert(bandPath, {DesignDocument::newMemo(QRectF(left, 0, fieldWidth, height), expression)},
            QStringLiteral("Vložit pole"), &error);
    // A non-empty error means nothing was inserted, so the selection is left alone.
    if (!error.isEmpty()) {
        ErrorBox::show(error, this);
        return;
    }
    // The new field is selected, and the grid at once shows its properties.
    m_ui->canvas->setSelection(std::move(inserted));
    showSelection();
}

void ReportDesigner::showSelection()
{
    m_ui->propertyGrid->setSelection(m_ui->canvas->page(), m_ui->canvas->selection());
    updateActions();
}

void ReportDesigner::documentChanged()
{
    QStringList lines;
    // Warnings and the recovery problem share one label, one per line, which is hidden when both
    // are empty.
    if (const QStringList& warnings = m_document->warnings(); !warnings.isEmpty()) {
        lines << QStringLiteral("Šablona obsahuje části, které návrhář nezobrazuje; uloží se beze změny: ")
                + warnings.join(QStringLiteral(" "));
    }
    if (!m_recoveryProblem.isEmpty())
        lines << m_recoveryProblem;
    m_ui->warningsLabel->setText(lines.join(u'\n'));
    m_ui->warningsLabel->setVisible(!lines.isEmpty());
    // Paths shift with inserts and deletes; the canvas keeps its selection up to date.
    m_ui->propertyGrid->setSelection(m_ui->canvas->page(), m_ui->canvas->selection());
    updateTitle();
    updateActions();
}

void ReportDesigner::updateTitle()
{
    // The result looks like "Návrhář sestavy – name.xml*". The asterisk follows isModified, and
    // the cleanChanged connection refreshes it when undo returns to the saved state.
    setWindowTitle(QStringLiteral("%1 – %2%3")
                       .arg(designerTitle, QFileInfo(m_document->path()).fileName(),
                           m_document->isModified() ? QStringLiteral("*") : QString()));
}

void ReportDesigner::updateActions()
{
    const std::vector<NodePath>& selection = m_ui->canvas->selection();
    // Only selected objects count here, not bands. Two memos and a band give 2, which enables the
    // alignment actions.
    const auto objects = std::count_if(
        selection.begin(), selection.end(), [this](const NodePath& path) { return m_document->object(path); });
    for (QAction* action : m_selectionActions)
        action->setEnabled(!selection.empty());
    for (QAction* action : m_multipleActions)
        action->setEnabled(objects > 1);
    const ReportTemplate::Object* first = selection.size() == 1 ? m_document->object(selection.front()) : nullptr;
    // Editing text needs exactly one selected item, and that item must be a memo.
    m_editTextAction->setEnabled(first && first->kind == ReportTemplate::Object::Kind::Memo);
}

void ReportDesigner::cycleFocus(int step)
{
    // The third pane is entered at the grid's first editor, or at the undo view when the grid
    // shows nothing.
    QWidget* properties = m_ui->propertyGrid->firstEditor();
    if (!properties)
        properties = m_ui->undoView;
    const QWidget* panes[] = {m_ui->dataTree, m_ui->canvas, m_ui->sideSplitter};
    // This stays -1 when the focus is in none of the three panes, for example in the menu bar.
    int current = -1;
    for (int i = 0; i < 3; ++i) {
        if (focusWidget() == panes[i] || panes[i]->isAncestorOf(focusWidget()))
            current = i;
    }
    // Adding 3 keeps the sum non-negative before the modulo. From outside the panes, F6 gives
    // (−1+1+3)%3=0, the data tree, and Shift+F6 gives (−1−1+3)%3=1, the canvas. From the data
    // tree, Shift+F6 gives 2, the properties.
    const int next = (current + step + 3) % 3;
    QWidget* target = next == 0 ? m_ui->dataTree : next == 1 ? static_cast<QWidget*>(m_ui->canvas) : properties;
    target->setFocus(Qt::ShortcutFocusReason);
}
