#include "documents/DocumentsWindow.h"

#include "ui_DocumentsWindow.h"

#include "common/AppDir.h"
#include "common/FileCopy.h"
#include "documents/Scanner.h"
#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PagePreview.h"
#include "documents/pagepdf/PdfAppend.h"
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

#include <stdexcept>

namespace {
const QString kExternalKey = QStringLiteral("suiCheckBox1_Checked");
const QString kViewFile = QStringLiteral("__pr.pdf");
const char* const kTag = "tag";

constexpr int kRowLeft = 11;
constexpr int kFirstRowTop = 30;
constexpr int kRowStep = 30;
constexpr int kButtonHeight = 27;

QString defaultChooser(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Vyhledat dokument"), QString(), QStringLiteral("PDF (*.pdf);;JPG (*.jpg)"));
}

[[noreturn]] void failWith(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}
}

DocumentsWindow::DocumentsWindow(
    Connection& connection, const QString& orderNumber, Scanner& scanner, QWidget* parent, FileChooser chooseFile)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::DocumentsWindow>())
    , m_store(connection)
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

    buildSlotRows();
    connect(m_ui->suiButton20, &QPushButton::clicked, this, [this] { guarded([this] { m_scanner.chooseDevice(this); }); });
    connect(m_ui->suiCheckBox1, &QCheckBox::toggled, this, [this] { setScanning(m_scanning); });
    connect(m_ui->suiButton2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

DocumentsWindow::~DocumentsWindow() = default;

void DocumentsWindow::buildSlotRows()
{
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("suiPopupMenu1"));
    QAction* fromFile = popup->addAction(QStringLiteral("načíst ze souboru"));
    fromFile->setObjectName(QStringLiteral("nastzesouboru1"));
    connect(fromFile, &QAction::triggered, this, &DocumentsWindow::refuseLoadingFromFile);

    auto button = [this](const char* name, const QString& text, const DocumentSlot& slot, int left, int width) {
        auto* b = new QPushButton(text, m_ui->documentsPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty(kTag, slot.type);
        b->setAutoDefault(false);
        b->setGeometry(left, kFirstRowTop + kRowStep * int(&slot - kDocumentSlots.data()), width, kButtonHeight);
        return b;
    };
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < kDocumentSlots.size(); ++i) {
        const DocumentSlot& slot = kDocumentSlots[i];
        const QString name = QString::fromUtf8(slot.name);
        SlotButtons& row = m_slots[i];
        row.slot = &slot;
        row.view = button(slot.viewButton, name, slot, kRowLeft, 145);
        row.scan = button(slot.scanButton, QStringLiteral("Scan"), slot, 162, 70);
        row.remove = button(slot.deleteButton, QStringLiteral("Smazat"), slot, 237, 70);
        row.scan->setAccessibleName(QStringLiteral("Scan – ") + name);
        row.remove->setAccessibleName(QStringLiteral("Smazat – ") + name);
        row.view->setEnabled(false);
        row.remove->setEnabled(false);
        row.view->setContextMenuPolicy(Qt::CustomContextMenu);

        // One handler per kind of button; the slot comes from the pressed button.
        for (QPushButton* b : {row.view, row.scan, row.remove}) {
            connect(b, &QPushButton::clicked, this, [this, b] {
                const int type = b->property(kTag).toInt();
                const SlotButtons& of = slotOf(type);
                if (b == of.view)
                    viewDocument(type);
                else if (b == of.scan)
                    fillSlot(type);
                else
                    deleteDocument(type);
            });
            if (previous)
                setTabOrder(previous, b);
            previous = b;
        }
        connect(row.view, &QWidget::customContextMenuRequested, this,
            [popup, view = row.view](const QPoint& at) { popup->exec(view->mapToGlobal(at)); });
    }
    setTabOrder(previous, m_ui->suiButton20);
    setTabOrder(m_ui->suiButton20, m_ui->suiCheckBox1);
    setTabOrder(m_ui->suiCheckBox1, m_ui->suiButton2);
}

DocumentsWindow::SlotButtons& DocumentsWindow::slotOf(int type)
{
    return const_cast<SlotButtons&>(std::as_const(*this).slotOf(type));
}

const DocumentsWindow::SlotButtons& DocumentsWindow::slotOf(int type) const
{
    if (!isDocumentType(type))
        throw std::out_of_range("no document slot " + std::to_string(type));
    return m_slots[std::size_t(type - kDocumentSlots.front().type)];
}

QString DocumentsWindow::slotState(int type) const
{
    return isDocumentType(type) && slotOf(type).filled ? QStringLiteral("A") : QStringLiteral("N");
}

void DocumentsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { restoreFormState(); });
    guarded([this] { refreshSlots(); });
    m_slots.front().scan->setFocus();
}

void DocumentsWindow::refreshSlots()
{
    for (SlotButtons& row : m_slots) {
        row.filled = false;
        row.view->setEnabled(false);
        row.remove->setEnabled(false);
    }
    for (const int type : m_store.storedTypes(m_orderNumber)) {
        if (!isDocumentType(type))
            continue;
        SlotButtons& row = slotOf(type);
        row.view->setEnabled(true);
        row.remove->setEnabled(true);
        row.filled = true;
    }
}

void DocumentsWindow::viewDocument(int type)
{
    guarded([this, type] {
        const QString path = AppDir::file(kViewFile);
        bool found = false;
        {
            BusyCursor busy;
            // Written beside and renamed into place, so a broken transfer never shows half a document.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                failWith(QStringLiteral("Unable to create %1: %2").arg(path, file.errorString()));
            found = m_store.read(m_orderNumber, type, file);
            if (found && !file.commit())
                failWith(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        }
        if (!found) {
            tell(QStringLiteral("Doklad „%1“ už v databázi není, mezitím ho odstranila jiná stanice.")
                     .arg(slotOf(type).view->text()));
            refreshSlots();
            return;
        }
        ShellOpen::open(path);
    });
}

void DocumentsWindow::deleteDocument(int type)
{
    guarded([this, type] {
        if (!confirm(QStringLiteral("POZOR - dojde ke smazání dokumentu!")))
            return;
        m_store.remove(m_orderNumber, type);
        refreshSlots();
        slotOf(type).scan->setFocus();
    });
}

void DocumentsWindow::fillSlot(int type)
{
    if (m_scanning)
        return;
    guarded([this, type] {
        // The working files are the same for every slot: one document at a time.
        setScanning(true);
        // Disabling the pressed button took its focus; the keyboard user goes on from there.
        const auto done = qScopeGuard([this, type] {
            setScanning(false);
            slotOf(type).scan->setFocus();
        });
        const QString slotFile = AppDir::file(QString::number(type) + QStringLiteral(".pdf"));
        for (const QString& name : {QStringLiteral("tt.bmp"), QStringLiteral("tt.jpg"), QStringLiteral("_str.pdf")})
            QFile::remove(AppDir::file(name));
        QFile::remove(slotFile);

        if (slotState(type) == QLatin1String("A")) {
            if (!confirm(QStringLiteral("Pozor - bude přepsán původní dokument!")))
                return;
        }
        if (!makeSlotFile(slotFile))
            return;
        store(type, slotOf(type).scan->text(), slotFile);
        refreshSlots();
    });
}

bool DocumentsWindow::makeSlotFile(const QString& slotFile)
{
    if (m_ui->suiCheckBox1->isChecked()) {
        const QString chosen = m_chooseFile(this);
        if (chosen.isEmpty())
            return false;
        QDir::setCurrent(AppDir::path());
        // Taken over unchanged, whatever the file holds.
        if (!FileCopy::copyKeepingDate(chosen, slotFile))
            failWith(QStringLiteral("Soubor „%1“ nelze přečíst ani zkopírovat. Doklad nebyl uložen.")
                         .arg(QDir::toNativeSeparators(chosen)));
    } else {
        if (!scanPages(slotFile))
            return false;
        if (!QFile::exists(slotFile)) {
            tell(QStringLiteral("POZOR - chyba při zápisu PDF. Doklad neuložen."));
            return false;
        }
    }
    if (QFileInfo(slotFile).size() == 0) {
        tell(QStringLiteral("Dokument je prázdný (0 bajtů). Doklad nebyl uložen."));
        return false;
    }
    return true;
}

bool DocumentsWindow::scanPages(const QString& slotFile)
{
    const QString bitmap = AppDir::file(QStringLiteral("_str.bmp"));
    const QString pagePdf = AppDir::file(QStringLiteral("_str.pdf"));
    for (;;) {
        QFile::remove(bitmap);
        // What the user is shown is the page PDF as written, so what is stored.
        while (!(m_scanner.acquirePage(bitmap, this) && PagePdf::write(bitmap, pagePdf))) {
            if (!retryPage())
                return false;
        }
        PagePreview::showFile(pagePdf, this);
        // A failed append keeps the pages so far; the page can be appended again.
        for (;;) {
            try {
                PdfAppend::append(slotFile, pagePdf);
                break;
            } catch (const std::exception& e) {
                tell(QString::fromUtf8(e.what()));
                if (!retryPage())
                    return false;
            }
        }
        m_question->setText(QStringLiteral("Vyberte čím pokračovat:"));
        m_question->setButtonCount(3);
        m_question->setButton(0, QStringLiteral("další strana"), QuestionDialog::Ok);
        m_question->setButton(1, QStringLiteral("hotovo"), QuestionDialog::Cancel);
        m_question->setButton(2, QStringLiteral("storno"), QuestionDialog::Yes);
        const int answer = m_question->ask();
        if (answer == QuestionDialog::Yes)
            return false;
        if (answer == QuestionDialog::Cancel)
            return true;
    }
}

bool DocumentsWindow::retryPage()
{
    return confirm(QStringLiteral("Chyba skenování dokladu!"), QStringLiteral("opakovat"));
}

void DocumentsWindow::store(int type, const QString& description, const QString& slotFile)
{
    QFile file(slotFile);
    if (!file.open(QIODevice::ReadOnly))
        failWith(QStringLiteral("Unable to open %1: %2").arg(slotFile, file.errorString()));
    try {
        BusyCursor busy;
        m_store.replace(m_orderNumber, type, description, file);
    } catch (const std::exception& e) {
        failWith(QStringLiteral("Doklad nebyl uložen, původní dokument zůstává beze změny.\n%1")
                     .arg(QString::fromUtf8(e.what())));
    }
}

void DocumentsWindow::setScanning(bool scanning)
{
    m_scanning = scanning;
    for (SlotButtons& row : m_slots)
        row.scan->setEnabled(!scanning);
    m_ui->suiButton20->setEnabled(!scanning && !m_ui->suiCheckBox1->isChecked());
}

void DocumentsWindow::refuseLoadingFromFile()
{
    // The stop icon stays on the question box for the rest of this window's life.
    m_question->setText(QStringLiteral("NELZE - pracujete v režimu JEN PROHLÍŽENÍ!"));
    m_question->setButtonCount(1);
    m_question->setButton(0, QStringLiteral("OK"), QuestionDialog::Ok);
    m_question->setIcon(QuestionDialog::Icon::Stop);
    m_question->ask();
}

bool DocumentsWindow::confirm(const QString& text, const QString& go)
{
    m_question->setText(text);
    m_question->setButtonCount(2);
    m_question->setButton(0, go, QuestionDialog::Ok);
    m_question->setButton(1, QStringLiteral("storno"), QuestionDialog::Cancel);
    return m_question->ask() == QuestionDialog::Ok;
}

void DocumentsWindow::tell(const QString& text)
{
    m_error->setText(text);
    m_error->ask();
}

void DocumentsWindow::restoreFormState()
{
    m_ui->suiCheckBox1->setChecked(
        m_formState.restoreValue(kExternalKey).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
}

void DocumentsWindow::saveFormState()
{
    m_formState.saveValues({{kExternalKey, m_ui->suiCheckBox1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")}});
}

void DocumentsWindow::done(int result)
{
    // Not half-way into a store.
    if (m_scanning)
        return;
    guarded([this] { saveFormState(); });
    QDialog::done(result);
}
