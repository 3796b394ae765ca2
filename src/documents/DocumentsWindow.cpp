/*
 * Shows the nine document slots of one order number as rows of view, scan, delete and history
 * buttons, and routes each button to a DocumentStore or DocumentHistory call. Whether a slot is
 * filled lives in m_slots; refreshSlots() reads it from the server and updateActions() turns it
 * into enabled buttons. updateActions() also honours m_scanning and m_busy, which keep a second
 * scan or restore, and closing, out while one runs. A new document comes from the scanner, or from
 * a chosen file when the checkbox is on. Scanned pages stay in a ScanJournal until the store
 * succeeds, and store() turns failures into text saying whether the old document survived.
 */
#include "documents/DocumentsWindow.h"

#include "ui_DocumentsWindow.h"

#include "common/AppDir.h"
#include "common/BackgroundJob.h"
#include "common/WorkFolder.h"
#include "documents/DocumentAcquisition.h"
#include "documents/DocumentHistoryDialog.h"
#include "documents/ScanJournal.h"
#include "documents/Scanner.h"
#include "documents/pagepdf/PagePreview.h"
#include "widgets/BusyCursor.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"
#include "widgets/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QScopeGuard>

#include <optional>
#include <stdexcept>

namespace {
// This key holds the external-file checkbox. It is read on the first show and written in done().
const QString kExternalKey = QStringLiteral("suiCheckBox1_Checked");
// Every view, current or earlier, writes this one work file and overwrites the previous one.
const QString kViewFile = QStringLiteral("__pr.pdf");

// An empty string means the user cancelled, and makeSlotFile() then does nothing.
QString defaultChooser(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Vyhledat dokument"), QString(), QStringLiteral("PDF (*.pdf);;JPG (*.jpg)"));
}

[[noreturn]] void failWith(const QString& text)
{
    // toStdString() gives UTF-8, which the catch sites turn back with QString::fromUtf8.
    throw std::runtime_error(text.toStdString());
}
}

DocumentsWindow::DocumentsWindow(
    Connection& connection, const QString& orderNumber, Scanner& scanner, QWidget* parent, FileChooser chooseFile)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::DocumentsWindow>())
    , m_connection(connection)
    , m_store(connection)
    , m_history(connection)
    , m_scanner(scanner)
    , m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooser(defaultChooser))
    , m_orderNumber(orderNumber)
    , m_question(new QuestionDialog(QStringLiteral("Evidence fa"), this))
    , m_error(new QuestionDialog(QStringLiteral("Evidence fa"), this))
{
    m_ui->setupUi(this);
    m_question->setObjectName(QStringLiteral("suiMessageDialog1"));
    m_question->setButtonCount(2);
    m_question->setButton(0, QStringLiteral("pokračovat"), QuestionDialog::Ok);
    m_question->setButton(1, QStringLiteral("storno"), QuestionDialog::Cancel);
    m_question->setButton(2, QStringLiteral("konec"), QuestionDialog::Yes);
    m_error->setObjectName(QStringLiteral("suiMessageDialog2"));
    m_error->setIcon(QuestionDialog::Icon::Stop);
    m_error->setButton(0, QStringLiteral("pokračovat"), QuestionDialog::Ok);

    // Only setOrdersWithNumber() shows it, and only for a count above one.
    m_ui->sharedNumberLabel->hide();
    // The window keeps its size when the busy note comes and goes.
    m_pageNote = m_ui->busyLabel->text();
    QSizePolicy keepRoom = m_ui->busyLabel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_ui->busyLabel->setSizePolicy(keepRoom);

    // This fills m_slots, whose button pointers updateActions() dereferences below, so it has to
    // come first.
    connectSlotRows();
    connect(
        m_ui->suiButton20, &QPushButton::clicked, this, [this] { guarded([this] { m_scanner.chooseDevice(this); }); });
    // The checkbox decides whether scanner choice (suiButton20) is enabled.
    connect(m_ui->suiCheckBox1, &QCheckBox::toggled, this, &DocumentsWindow::updateActions);
    // This goes through the overridden done(), which refuses while scanning or busy.
    connect(m_ui->suiButton2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    updateActions();
}

DocumentsWindow::~DocumentsWindow() = default;

void DocumentsWindow::connectSlotRows()
{
    // All view buttons share one context menu, and its only entry refuses.
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("suiPopupMenu1"));
    QAction* fromFile = popup->addAction(QStringLiteral("načíst ze souboru"));
    fromFile->setObjectName(QStringLiteral("nastzesouboru1"));
    connect(fromFile, &QAction::triggered, this, &DocumentsWindow::refuseLoadingFromFile);

    // A missing name means kDocumentSlots and the form disagree; it is reported as logic_error
    // while the window is being built.
    const auto button = [this](const char* name) {
        auto* found = findChild<QPushButton*>(QLatin1String(name));
        if (!found)
            throw std::logic_error(std::string("the documents form has no button ") + name);
        return found;
    };
    // m_slots[i] belongs to kDocumentSlots[i]. slotOf() relies on the types running from 81
    // without gaps, so type 83 is index 2.
    for (std::size_t i = 0; i < kDocumentSlots.size(); ++i) {
        const DocumentSlot& slot = kDocumentSlots[i];
        SlotButtons& row = m_slots[i];
        // filled stays false until refreshSlots() runs.
        row = {&slot, button(slot.viewButton), button(slot.scanButton), button(slot.deleteButton),
            button(slot.historyButton), false};
        // The lambdas capture the type rather than the index.
        const int type = slot.type;
        connect(row.history, &QPushButton::clicked, this, [this, type] { showHistory(type); });
        connect(row.view, &QPushButton::clicked, this, [this, type] { viewDocument(type); });
        connect(row.scan, &QPushButton::clicked, this, [this, type] { fillSlot(type); });
        connect(row.remove, &QPushButton::clicked, this, [this, type] { deleteDocument(type); });
        row.view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row.view, &QWidget::customContextMenuRequested, this,
            [popup, view = row.view](const QPoint& at) { popup->exec(view->mapToGlobal(at)); });
    }
}

DocumentsWindow::SlotButtons& DocumentsWindow::slotOf(int type)
{
    return const_cast<SlotButtons&>(std::as_const(*this).slotOf(type));
}

const DocumentsWindow::SlotButtons& DocumentsWindow::slotOf(int type) const
{
    // isDocumentType() checks only the range from the first to the last type. For example, 90
    // throws out_of_range.
    if (!isDocumentType(type))
        throw std::out_of_range("no document slot " + std::to_string(type));
    return m_slots[std::size_t(type - kDocumentSlots.front().type)];
}

void DocumentsWindow::setOrdersWithNumber(int count)
{
    m_ui->sharedNumberLabel->setText(QStringLiteral(
        "Číslo %1 patří %2 zakázkám. Doklady v tomto okně jsou společné všem, změna se týká každé z nich.")
                                         .arg(m_orderNumber)
                                         .arg(count));
    // It is hidden for a count of 0 or 1.
    m_ui->sharedNumberLabel->setVisible(count > 1);
}

QString DocumentsWindow::slotState(int type) const
{
    // Types outside the slots give N instead of throwing. fillSlot() compares the result with A.
    return isDocumentType(type) && slotOf(type).filled ? QStringLiteral("A") : QStringLiteral("N");
}

void DocumentsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show restores the checkbox and reads the slots. Later shows keep what is on
    // screen.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { restoreFormState(); });
    guarded([this] { refreshSlots(); });
    m_slots.front().scan->setFocus();
}

void DocumentsWindow::refreshSlots()
{
    // Flags are cleared first so that a slot emptied by another workstation goes back to empty.
    for (SlotButtons& row : m_slots)
        row.filled = false;
    // Left as far as it got when the query fails.
    const auto show = qScopeGuard([this] { updateActions(); });
    // The server may send repeats and foreign types. Repeats set the same flag again; foreign
    // types are skipped.
    for (const int type : m_store.storedTypes(m_orderNumber)) {
        if (isDocumentType(type))
            slotOf(type).filled = true;
    }
}

void DocumentsWindow::updateActions()
{
    for (SlotButtons& row : m_slots) {
        row.view->setEnabled(row.filled);
        row.remove->setEnabled(row.filled);
        row.scan->setEnabled(!m_scanning);
        // Also for an empty slot: its deleted documents are there.
        row.history->setEnabled(!m_scanning);
    }
    // Scanner choice is off while documents come from a file, that is, while the checkbox is on.
    m_ui->suiButton20->setEnabled(!m_scanning && !m_ui->suiCheckBox1->isChecked());
    // While busy, the panel, the checkbox and the close button are all off, so nothing new starts
    // during a store.
    m_ui->documentsPanel->setEnabled(!m_busy);
    m_ui->suiCheckBox1->setEnabled(!m_busy);
    m_ui->suiButton2->setEnabled(!m_busy);
    m_ui->busyLabel->setVisible(m_busy);
}

void DocumentsWindow::viewDocument(int type)
{
    guarded([this, type] {
        // The button text doubles as the document's name in messages.
        showDocument(
            slotOf(type).view->text(), [this, type](QIODevice& out) { return m_store.read(m_orderNumber, type, out); });
    });
}

void DocumentsWindow::showDocument(const QString& name, const std::function<bool(QIODevice&)>& read)
{
    const QString path = WorkFolder::file(kViewFile);
    // nullopt means read() found nothing; 0 means it found a document that is empty.
    std::optional<qint64> size;
    {
        BusyCursor busy;
        // Written beside and renamed into place, so a broken transfer never shows half a document.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            failWith(QStringLiteral("Soubor %1 pro zobrazení nelze vytvořit: %2").arg(path, file.errorString()));
        // On false the file is never committed, and QSaveFile throws its temporary away, so the
        // last viewed file is left as it was.
        if (read(file))
            size = file.size();
        // An empty document is not committed either.
        if (size && *size > 0 && !file.commit())
            failWith(QStringLiteral("Soubor %1 pro zobrazení nelze zapsat: %2").arg(path, file.errorString()));
    }
    if (!size) {
        tell(QStringLiteral("Doklad „%1“ už v databázi není, mezitím ho odstranila jiná stanice.").arg(name));
        // The slot is read again so that its buttons match the server.
        refreshSlots();
    } else if (*size == 0) {
        tell(QStringLiteral("Uložený doklad „%1“ je prázdný, není co zobrazit. Naskenujte ho znovu.").arg(name));
    } else if (!ShellOpen::open(path)) {
        tell(QStringLiteral("Dokument PDF nelze zobrazit: soubory PDF neotevírá žádný program (chybí xdg-open). "
                            "Dokument je uložen v souboru %1.")
                 .arg(path));
    }
}

void DocumentsWindow::showHistory(int type)
{
    guarded([this, type] {
        const QString name = slotOf(type).view->text();
        DocumentHistoryDialog::Actions actions;
        // Both lambdas run only while the modal dialog below is open.
        actions.view = [this, name](qint64 version) {
            guarded([&] {
                showDocument(QStringLiteral("%1 (dřívější verze)").arg(name),
                    [this, version](QIODevice& out) { return m_history.read(version, out); });
            });
        };
        // Errors are shown here and the dialog only gets false, so it keeps its list.
        actions.restore = [this, type](qint64 version, const SlotSeen& seen) {
            bool restored = false;
            guarded([&] { restored = restoreVersion(type, version, seen); });
            return restored;
        };
        DocumentHistoryDialog dialog(m_connection, m_orderNumber, type, name, std::move(actions), this);
        dialog.reload();
        dialog.exec();
        // The slots are read again after the dialog closes, because a restore replaces the slot's
        // document.
        refreshSlots();
        slotOf(type).history->setFocus();
    });
}

bool DocumentsWindow::restoreVersion(int type, qint64 version, const SlotSeen& seen)
{
    // A store already under way blocks a restore, as it blocks a scan.
    if (m_scanning)
        return false;
    const QString name = slotOf(type).view->text();
    if (!confirm(QStringLiteral("Obnovit vybranou verzi dokladu „%1“? Současný doklad se uloží do historie.").arg(name),
            QStringLiteral("obnovit")))
        return false;
    setScanning(true);
    const auto done = qScopeGuard([this] { setScanning(false); });
    // This is the same work file a scan of this slot uses, for example 83.pdf for type 83.
    const QString slotFile = WorkFolder::file(QString::number(type) + QStringLiteral(".pdf"));
    {
        QSaveFile file(slotFile);
        if (!file.open(QIODevice::WriteOnly))
            failWith(QStringLiteral("Soubor dokladu %1 nelze vytvořit: %2").arg(slotFile, file.errorString()));
        // Returning from inside the block leaves the save file uncommitted, so slotFile is not
        // touched.
        if (!m_history.read(version, file)) {
            tell(QStringLiteral("Vybraná verze už v databázi není (uplynula doba, po kterou se verze uchovávají)."));
            return false;
        }
        if (!file.commit())
            failWith(QStringLiteral("Soubor dokladu %1 nelze zapsat: %2").arg(slotFile, file.errorString()));
    }
    // The description is the scan button's text, as it is for a scanned document.
    const QString description = slotOf(type).scan->text();
    try {
        // With seen, replace() refuses when the slot changed after the history list was read.
        store(type, description, slotFile, seen);
    } catch (const SlotChangedMeanwhile&) {
        if (!confirm(QStringLiteral("Doklad „%1“ mezitím změnila jiná stanice. Přesto obnovit vybranou verzi? "
                                    "Současný doklad se uloží do historie.")
                         .arg(name),
                QStringLiteral("obnovit")))
            return false;
        // Without seen, whatever the slot holds now is replaced without that check.
        store(type, description, slotFile);
    }
    refreshSlots();
    return true;
}

void DocumentsWindow::deleteDocument(int type)
{
    guarded([this, type] {
        if (!confirm(QStringLiteral("POZOR - dojde ke smazání dokumentu!")))
            return;
        // This deletes every row of the slot at once.
        m_store.remove(m_orderNumber, type);
        refreshSlots();
        slotOf(type).scan->setFocus();
    });
}

void DocumentsWindow::fillSlot(int type)
{
    // This returns before guarded() is called, so a second press while scanning does nothing.
    if (m_scanning)
        return;
    guarded([this, type] {
        setScanning(true);
        // Disabling the pressed button took its focus; the keyboard user goes on from there.
        const auto done = qScopeGuard([this, type] {
            setScanning(false);
            slotOf(type).scan->setFocus();
        });
        const QString slotFile = WorkFolder::file(QString::number(type) + QStringLiteral(".pdf"));
        // Files left by an earlier run are removed so that makeSlotFile() starts without them.
        for (const QString& name : {QStringLiteral("tt.bmp"), QStringLiteral("tt.jpg"), QStringLiteral("_str.pdf")})
            QFile::remove(WorkFolder::file(name));
        QFile::remove(slotFile);

        if (slotState(type) == QLatin1String("A")) {
            if (!confirm(QStringLiteral("Pozor - bude přepsán původní dokument!")))
                return;
        }
        // Scanned pages are kept until the document is stored: a crash loses none of them.
        std::unique_ptr<ScanJournal> journal;
        // With the checkbox on, the document is a chosen file, and no journal is needed.
        if (!m_ui->suiCheckBox1->isChecked())
            journal = ScanJournal::begin(m_orderNumber, type, slotOf(type).scan->text());
        if (!makeSlotFile(slotFile, journal.get()))
            return;
        // The SHA-256 of the finished PDF is recorded before the store begins.
        if (journal)
            journal->markStoring(ScanJournal::sha256Of(slotFile));
        try {
            store(type, slotOf(type).scan->text(), slotFile);
        } catch (const std::exception& e) {
            // From a file there is nothing kept, so the error goes out as it came. After a scan,
            // the message adds that the pages are kept.
            if (!journal)
                throw;
            failWith(QString::fromUtf8(e.what())
                + QStringLiteral("\nNaskenované strany zůstávají uschované, program je nabídne k uložení při "
                                 "příštím spuštění."));
        }
        // The journal is removed only after the store has succeeded.
        if (journal)
            journal->remove();
        refreshSlots();
    });
}

DocumentAcquisition DocumentsWindow::acquisition()
{
    DocumentAcquisition::Questions questions;
    questions.next = [this] {
        // Ok, which covers Enter and any other answer, asks for the next page. Cancel (hotovo)
        // finishes, and Yes (storno) cancels.
        switch (m_question->ask(QStringLiteral("Vyberte čím pokračovat:"),
            {{QStringLiteral("další strana"), QuestionDialog::Ok}, {QStringLiteral("hotovo"), QuestionDialog::Cancel},
                {QStringLiteral("storno"), QuestionDialog::Yes}})) {
        case QuestionDialog::Yes:
            return DocumentAcquisition::Next::Cancel;
        case QuestionDialog::Cancel:
            return DocumentAcquisition::Next::Done;
        default:
            return DocumentAcquisition::Next::Page;
        }
    };
    questions.retryPage
        = [this] { return confirm(QStringLiteral("Chyba skenování dokladu!"), QStringLiteral("opakovat")); };
    questions.keepPages = [this](int pages) {
        // Only "zahodit" throws the pages away; Enter, Esc and closing keep them.
        return m_question->ask(QStringLiteral("Uložit už naskenované strany (%1) jako doklad?").arg(pages),
                   {{QStringLiteral("uložit"), QuestionDialog::Ok}, {QStringLiteral("zahodit"), QuestionDialog::Yes}})
            != QuestionDialog::Yes;
    };
    questions.showPage = [this](const QString& pagePdf) { PagePreview::showFile(pagePdf, this); };
    questions.tell = [this](const QString& text) { tell(text); };
    questions.busy = [this](bool busy) { setBusy(busy); };
    return DocumentAcquisition(m_scanner, this, std::move(questions));
}

bool DocumentsWindow::makeSlotFile(const QString& slotFile, ScanJournal* journal)
{
    DocumentAcquisition from = acquisition();
    // Without a journal, the document is a file the user chooses.
    if (!journal) {
        const QString chosen = m_chooseFile(this);
        if (chosen.isEmpty())
            return false;
        QDir::setCurrent(AppDir::path());
        return from.takeFile(chosen, slotFile);
    }
    // On false the scan was cancelled or failed, and its journal goes with it.
    if (!from.scanPages(slotFile, *journal)) {
        journal->remove();
        return false;
    }
    // From here on the pages stay in the journal for the next start when no document comes of them.
    if (!QFile::exists(slotFile)) {
        tell(QStringLiteral("POZOR - chyba při zápisu PDF. Doklad neuložen."));
        return false;
    }
    // An empty file is refused here, before store() is reached.
    if (QFileInfo(slotFile).size() == 0) {
        tell(QStringLiteral("Dokument je prázdný (0 bajtů). Doklad nebyl uložen."));
        return false;
    }
    return true;
}

void DocumentsWindow::store(
    int type, const QString& description, const QString& slotFile, const std::optional<SlotSeen>& seen)
{
    QFile file(slotFile);
    if (!file.open(QIODevice::ReadOnly))
        failWith(QStringLiteral("Soubor dokladu %1 nelze otevřít: %2").arg(slotFile, file.errorString()));
    try {
        // A large document takes seconds over the network; the window keeps repainting meanwhile.
        setBusy(true, QStringLiteral("Ukládám doklad do databáze, čekejte prosím…"));
        const auto idle = qScopeGuard([this] { setBusy(false); });
        // replace() throws on any failure, and the catches below decide what the user is told.
        BackgroundJob::run([&] { m_store.replace(m_orderNumber, type, description, file, seen); });
    } catch (const StoreOutcomeUnknown&) {
        throw;
    } catch (const SlotChangedMeanwhile&) {
        throw;
    } catch (const std::exception& e) {
        bool keptTheOld = false;
        try {
            // This asks the server whether the table rolls back. If that query fails too, the
            // message that the old document may be gone is used.
            keptTheOld = m_store.failedReplaceKeepsTheOld();
        } catch (const std::exception&) {
            // Unknown then; nothing is promised.
        }
        failWith((keptTheOld ? QStringLiteral("Doklad nebyl uložen, původní dokument zůstává beze změny.\n%1")
                             : QStringLiteral("Doklad nebyl uložen. Tabulka dokladya neumí vrátit změny zpět, "
                                              "původní dokument proto mohl být smazán; zkontrolujte ho.\n%1"))
                     .arg(QString::fromUtf8(e.what())));
    }
}

void DocumentsWindow::setScanning(bool scanning)
{
    m_scanning = scanning;
    updateActions();
}

void DocumentsWindow::setBusy(bool busy, const QString& note)
{
    m_busy = busy;
    // An empty note brings back the label's original text.
    m_ui->busyLabel->setText(note.isEmpty() ? m_pageNote : note);
    // m_busyCursor holds a BusyCursor only while busy, so each call to setBusy(false) ends it.
    if (busy)
        m_busyCursor.emplace();
    else
        m_busyCursor.reset();
    updateActions();
}

void DocumentsWindow::refuseLoadingFromFile()
{
    // The stop icon stays on the question box for the rest of this window's life.
    m_question->ask(QStringLiteral("NELZE - pracujete v režimu JEN PROHLÍŽENÍ!"), QuestionDialog::Icon::Stop,
        {{QStringLiteral("OK"), QuestionDialog::Ok}});
}

bool DocumentsWindow::confirm(const QString& text, const QString& go)
{
    // Only the go button gives true. Storno and any other answer give false.
    return m_question->ask(text, {{go, QuestionDialog::Ok}, {QStringLiteral("storno"), QuestionDialog::Cancel}})
        == QuestionDialog::Ok;
}

void DocumentsWindow::tell(const QString& text)
{
    // m_error is its own dialog, so telling something does not disturb the question box's buttons.
    m_error->setText(text);
    m_error->ask();
}

void DocumentsWindow::restoreFormState()
{
    // Any value other than True, in any letter case, leaves the checkbox off.
    m_ui->suiCheckBox1->setChecked(
        m_formState.restoreValue(kExternalKey).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
}

void DocumentsWindow::saveFormState()
{
    m_formState.saveValues(
        {{kExternalKey, m_ui->suiCheckBox1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")}});
}

void DocumentsWindow::done(int result)
{
    // Not half-way into a store, nor while a page is being written.
    if (m_scanning || m_busy)
        return;
    // The state is saved on every close, accepted or not.
    guarded([this] { saveFormState(); });
    QDialog::done(result);
}
