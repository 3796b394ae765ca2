/*
 * Tests DesignDocument, the editable model behind the designer: loading, batched edits, undo and
 * redo, saving, and recovery copies. A batched edit either applies whole or is refused with a
 * message. Each test works on a copy of the shipped template or on a file written into a temporary
 * folder, so the source tree stays untouched. Helpers find objects by name and bands by kind, and
 * dump flattens a typed report into text lines. That lets a test compare the view the document
 * keeps up to date against one read fresh from its XML tree. One test also runs the report engine
 * to see what the edited template prints.
 */
#include "report/designer/DesignDocument.h"
#include "report/engine/ReportDataSource.h"
#include "report/engine/ReportEngine.h"
#include "report/engine/TemplateFile.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QtTest>

using ReportTemplate::BandKind;
using ReportTemplate::NodePath;

namespace {

// Only read; tests that save or write recovery copies work on copyOfShipped.
const QString shippedTemplate = QStringLiteral(VORLANY_SOURCE_DIR "/fr3/vorla1.fr3");
// A field expression as a memo's Text holds it.
const QString zakazka = QStringLiteral("[frxDBDataset1.\"ZAKAZKA\"]");

// Orders as the list holds them, with only the field the test prints.
class OrderRows : public ReportDataSource {
public:
    // One row per string, printed in list order.
    QStringList orders;

    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    int fieldCount() const override { return 1; }
    QString fieldName(int) const override { return QStringLiteral("ZAKAZKA"); }
    QMetaType::Type fieldType(int) const override { return QMetaType::QString; }
    int rowCount() const override { return int(orders.size()); }
    // Any column gives the row's string; there is only one field.
    QVariant value(int row, int) const override { return orders[row]; }
    // Rows are read by index, so moving the cursor needs no state.
    void moveTo(int) override { }
};

// What the canvas and the property grid see of the typed view, one line a part.
QStringList dump(const ReportTemplate::Report& report)
{
    // Joins a path's indices with dots, e.g. {0, 1, 2} → "0.1.2".
    const auto path = [](const NodePath& p) {
        QStringList parts;
        for (const int i : p)
            parts.append(QString::number(i));
        return parts.join(u'.');
    };
    QStringList lines;
    for (const ReportTemplate::Page& page : report.pages) {
        lines.append(QStringLiteral("page %1 %2").arg(path(page.path), page.name));
        for (const ReportTemplate::Band& band : page.bands) {
            lines.append(
                QStringLiteral("band %1 %2 %3 %4").arg(path(band.path), band.name).arg(band.top).arg(band.height));
            for (const ReportTemplate::Object& object : band.objects) {
                const QRectF& r = object.rect;
                // Text, font height and fill colour are included, so a property that differs
                // between two views shows up as a differing line in QCOMPARE.
                lines.append(QStringLiteral("object %1 %2 %3,%4 %5x%6 %7 %8px fill %9")
                                 .arg(path(object.path), object.name)
                                 .arg(r.x())
                                 .arg(r.y())
                                 .arg(r.width())
                                 .arg(r.height())
                                 .arg(object.text)
                                 .arg(object.font.pixelHeight)
                                 .arg(object.fill.name()));
            }
        }
    }
    return lines;
}

// Returns null on failure after logging the loader's message, so the caller's QVERIFY fails with
// the reason in the log.
std::unique_ptr<DesignDocument> loaded(const QString& path)
{
    QString error;
    auto document = DesignDocument::load(path, error);
    if (!document)
        qWarning("%s", qPrintable(error));
    return document;
}

QString copyOfShipped(const QTemporaryDir& dir)
{
    // Copies the shipped template into the temporary folder and returns the copy's path.
    return TestFiles::write(dir.filePath(QStringLiteral("vorla1.fr3")), TestFiles::read(shippedTemplate));
}

// Returns the first object with that name on any page, or null. The pointer is into
// document.report() as it stands at the call.
const ReportTemplate::Object* objectNamed(const DesignDocument& document, const QString& name)
{
    for (const ReportTemplate::Page& page : document.report().pages)
        for (const ReportTemplate::Band& band : page.bands)
            for (const ReportTemplate::Object& object : band.objects)
                if (object.name == name)
                    return &object;
    return nullptr;
}

// Looks at the first page only.
const ReportTemplate::Band* bandOfKind(const DesignDocument& document, BandKind kind)
{
    for (const ReportTemplate::Band& band : document.report().pages.front().bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

}

class DesignDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // Every step undone restores the file as it was, byte for byte, and the typed view read
    // step by step matches a fresh read of the tree; redone, it all comes back.
    void undoAndRedoRestoreEverything()
    {
        const QTemporaryDir dir;
        auto document = loaded(copyOfShipped(dir));
        QVERIFY(document);
        // Held by value, so it keeps the starting tree after every later edit.
        const TemplateNode original = document->root();

        const NodePath title = objectNamed(*document, u"MemoTitle"_qs)->path;
        const NodePath header = objectNamed(*document, u"HeaderICO"_qs)->path;
        const NodePath master = bandOfKind(*document, BandKind::MasterData)->path;
        // An empty returned string means the edit was accepted.
        QCOMPARE(document->setGeometry({{title, QRectF(12.5, 3, 650, 30)}}, u"Přesunout"_qs), QString());
        // A second geometry change to the same object is still its own undo step; the nine counted
        // below include both.
        QCOMPARE(document->setGeometry({{title, QRectF(12.5, 3, 655.333, 32)}}, u"Změnit velikost"_qs), QString());
        QCOMPARE(
            document->change({{title, u"Text"_qs, u"Zakázky"_qs}, {title, u"Font.Height"_qs, u"-16"_qs}}, u"Text"_qs),
            QString());
        // A removed attribute comes back at its place, not at the end.
        QCOMPARE(document->change({{header, u"Color"_qs, std::nullopt}}, u"Výplň"_qs), QString());
        const auto inserted
            = document->insert(master, {DesignDocument::newMemo(QRectF(900, 0, 80, 20), zakazka)}, u"Vložit text"_qs);
        QCOMPARE(inserted.size(), std::size_t(1));
        QCOMPARE(document->node(inserted.front())->attribute(u"Name"), u"Memo1"_qs);
        const NodePath page = document->report().pages.front().path;
        // A summary band added to the page, later undone and redone with the rest.
        document->insert(page, {DesignDocument::newBand(BandKind::ReportSummary, 220, 30)}, u"Vložit pás"_qs);
        // Two of one band and one of another; then the title's band, shifting the others.
        const NodePath headerZakazka = objectNamed(*document, u"HeaderZAKAZKA"_qs)->path;
        document->remove({header, inserted.front(), headerZakazka}, u"Smazat"_qs);
        // All three removals are one step, spanning two bands.
        QVERIFY(!objectNamed(*document, u"HeaderICO"_qs) && !objectNamed(*document, u"HeaderZAKAZKA"_qs));
        QVERIFY(!objectNamed(*document, u"Memo1"_qs) && objectNamed(*document, u"HeaderNAZEVPODNI"_qs));
        // Dropping the last index of the title's path gives its band, which is removed whole.
        document->remove({NodePath(title.begin(), title.end() - 1)}, u"Smazat pás"_qs);
        // HeaderPOPIS is looked up again after the band removal rather than by a path taken
        // earlier.
        QCOMPARE(document->setGeometry(
                     {{objectNamed(*document, u"HeaderPOPIS"_qs)->path, QRectF(390, 0, 200, 22)}}, u"Přesunout"_qs),
            QString());
        QVERIFY(document->isModified());
        const TemplateNode final = document->root();
        // One step per accepted call above.
        QCOMPARE(document->undoStack().count(), 9);

        // After every undo, the incrementally updated view must match a fresh parse of the tree.
        while (document->undoStack().canUndo()) {
            document->undoStack().undo();
            QCOMPARE(dump(document->report()), dump(ReportTemplate::fromNode(document->root()).report));
        }
        // The serialized bytes, not just the tree, match the original.
        QCOMPARE(TemplateFile::serialize(document->root()), TemplateFile::serialize(original));
        // Undoing back to the start counts as unmodified.
        QVERIFY(!document->isModified());

        while (document->undoStack().canRedo()) {
            document->undoStack().redo();
            QCOMPARE(dump(document->report()), dump(ReportTemplate::fromNode(document->root()).report));
        }
        QCOMPARE(TemplateFile::serialize(document->root()), TemplateFile::serialize(final));
        QVERIFY(!objectNamed(*document, u"MemoTitle"_qs));
        QCOMPARE(objectNamed(*document, u"HeaderPOPIS"_qs)->rect, QRectF(390, 0, 200, 22));
    }

    void aValueTheEngineCannotUseIsRefused_data()
    {
        // Each row pairs a valid Text change with one unusable value in the same batch; the whole
        // batch must be refused.
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::addRow("negative width") << u"Width"_qs << u"-5"_qs
                                        << u"Objekt „MemoTitle“: vlastnost „Width“ je záporná (-5)."_qs;
        QTest::addRow("no colour") << u"Font.Color"_qs << u"zelená"_qs
                                   << u"Objekt „MemoTitle“: vlastnost „Font.Color“ není barva („zelená“)."_qs;
        // The expected message allows Frame.Typ from 0 to 15 only.
        QTest::addRow("frame bits")
            << u"Frame.Typ"_qs << u"16"_qs
            << u"Objekt „MemoTitle“: vlastnost „Frame.Typ“ má hodnotu 16 mimo rozsah 0 až 15."_qs;
    }
    void aValueTheEngineCannotUseIsRefused()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        auto document = loaded(copyOfShipped(dir));
        QVERIFY(document);
        const TemplateNode before = document->root();
        const NodePath title = objectNamed(*document, u"MemoTitle"_qs)->path;

        // The refusal message names the object, the property and the value.
        QCOMPARE(
            document->change({{title, u"Text"_qs, u"jiný"_qs}, {title, attribute, value}}, u"Vlastnost"_qs), reason);
        // Neither the valid Text nor the bad value reached the tree.
        QVERIFY(document->root() == before);
        QCOMPARE(document->undoStack().count(), 0);
    }

    // Dropped on the master band of a report made from nothing (no template file yet), a field
    // prints on every row in the designer's default font.
    void aFieldOnTheMasterBandPrintsEveryRow()
    {
        const QTemporaryDir dir;
        // Neither the folder nor the file exists; loading still succeeds, with a new report of one
        // page.
        auto document = loaded(dir.filePath(u"fr3/vorla1.fr3"_qs));
        QVERIFY(document);
        QCOMPARE(document->report().pages.size(), std::size_t(1));
        const NodePath page = document->report().pages.front().path;
        // insert returns the new band's path, which is where the memo goes.
        const NodePath band
            = document->insert(page, {DesignDocument::newBand(BandKind::MasterData, 20, 20)}, u"Vložit pás"_qs).front();
        document->insert(band, {DesignDocument::newMemo(QRectF(0, 0, 100, 20), zakazka)}, u"Přetáhnout pole"_qs);

        OrderRows rows;
        rows.orders = {u"Z-001"_qs, u"Z-002"_qs, u"Z-003"_qs};
        // Runs the engine on the edited typed view with the three rows.
        const ReportEngine::Result result = ReportEngine::prepare(document->report(), {&rows}, QDateTime());
        QVERIFY2(result.report, qPrintable(result.errors.join(u'\n')));
        QCOMPARE(result.report->pages.size(), std::size_t(1));
        QStringList printed;
        // One printed item per row, each in Arial at 13 px and black.
        for (const PreparedItem& item : result.report->pages.front().items) {
            printed.append(item.text);
            QCOMPARE(result.report->fonts[item.font].family(), u"Arial"_qs);
            QCOMPARE(result.report->fonts[item.font].pixelSize(), 13);
            QCOMPARE(item.color, QColor(Qt::black));
        }
        // Printed in row order.
        QCOMPARE(printed, rows.orders);

        // The template folder is made on the first save.
        QCOMPARE(document->save(), QString());
        auto reloaded = loaded(document->path());
        QVERIFY(reloaded);
        // The reloaded file reads back the same typed view.
        QCOMPARE(dump(reloaded->report()), dump(document->report()));
    }

    // What the canvas draws of the shipped template: an item per object, expressions as written,
    // each at its band's place below the top margin.
    void theDesignPageShowsEveryObjectAsWritten()
    {
        auto document = loaded(shippedTemplate);
        QVERIFY(document);
        // The prepared form the canvas draws for page 0.
        const DesignDocument::DesignPage page = document->designPage(0);
        QCOMPARE(page.report.pages.size(), std::size_t(1));
        // Page size in pixels at 96 per inch: 297 mm wide by 210 mm high.
        QCOMPARE(page.report.pages.front().size, QSizeF(297 * 96 / 25.4, 210 * 96 / 25.4));

        const ReportTemplate::Band* master = bandOfKind(*document, BandKind::MasterData);
        const ReportTemplate::Object* field = nullptr;
        std::size_t objects = 0;
        for (const ReportTemplate::Band& band : document->report().pages.front().bands) {
            objects += band.objects.size();
            for (const ReportTemplate::Object& object : band.objects)
                if (&band == master && object.text == zakazka)
                    field = &object;
        }
        QVERIFY(field);
        QCOMPARE(page.objects.size(), objects);
        QCOMPARE(page.itemPaths.size(), objects);
        // itemPaths runs parallel to the page's items, so the field's index there is its item's
        // index.
        const auto at = std::find(page.itemPaths.begin(), page.itemPaths.end(), field->path) - page.itemPaths.begin();
        const PreparedItem& item = page.report.pages.front().items[at];
        QCOMPARE(item.text, zakazka);
        // 10 mm ≈ 37.8 px.
        const qreal margin = 10 * 96 / 25.4;
        // The item's position is the object's position plus the left margin across, and the top
        // margin plus the band top down.
        QCOMPARE(item.rect.topLeft(), field->rect.topLeft() + QPointF(margin, margin + master->top));

        QStringList bands;
        for (const DesignDocument::BandArea& area : page.bands)
            bands.append(QStringLiteral("%1 %2").arg(area.name).arg(area.rect.top() - margin));
        QCOMPARE(bands,
            QStringList({u"ReportTitle1 20"_qs, u"PageHeader1 80"_qs, u"MasterData1 125"_qs, u"PageFooter1 170"_qs}));
    }

    // Read back and saved again, byte for byte the same, with the parts the engine does not know
    // kept and named once.
    void saveKeepsEverythingItDoesNotKnow()
    {
        const QTemporaryDir dir;
        // Holds an unused report attribute, an unused memo attribute, an element the engine does
        // not print, and a script.
        const QString source = TestFiles::write(dir.filePath(u"source.fr3"_qs),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TfrxReport ScriptLanguage=\"PascalScript\">\n"
            "  <TfrxReportPage Name=\"Page1\" Orientation=\"poPortrait\">\n"
            "    <TfrxMasterData Name=\"MasterData1\" Top=\"20\" Height=\"20\" DataSet=\"frxDBDataset1\">\n"
            "      <TfrxMemoView Name=\"Memo1\" Width=\"90\" Height=\"20\" Rotation=\"90\" "
            "Text=\"[frxDBDataset1.&quot;ICO&quot;]\"/>\n"
            "      <TfrxCrossView Name=\"Cross1\" Width=\"50\" Height=\"50\"><Cells>1</Cells></TfrxCrossView>\n"
            "    </TfrxMasterData>\n"
            "  </TfrxReportPage>\n"
            "  <TfrxScript Text=\"begin end.\"/>\n"
            "</TfrxReport>\n");
        auto original = loaded(source);
        QVERIFY(original);
        // One warning per unknown part, in document order.
        QCOMPARE(original->warnings(),
            QStringList({u"Vlastnost „ScriptLanguage“ se nepoužívá."_qs, u"Vlastnost „Rotation“ se nepoužívá."_qs,
                u"Prvek „TfrxCrossView“ se netiskne."_qs, u"Prvek „TfrxScript“ se netiskne."_qs}));
        const NodePath memo = objectNamed(*original, u"Memo1"_qs)->path;
        // Moves the memo so the save has a change to write.
        QCOMPARE(original->setGeometry({{memo, QRectF(8, 0, 90, 20)}}, u"Přesunout"_qs), QString());

        QCOMPARE(original->save(), QString());
        QVERIFY(!original->isModified());
        const QByteArray saved = TestFiles::read(source);

        auto reloaded = loaded(source);
        QVERIFY(reloaded);
        // The reloaded tree equals the saved one, unknown parts included.
        QVERIFY(reloaded->root() == original->root());
        QCOMPARE(reloaded->warnings(), original->warnings());
        QCOMPARE(reloaded->save(), QString());
        // Saving the reloaded file unchanged writes the same bytes again.
        QCOMPARE(TestFiles::read(source), saved);
    }
    void aFailedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // The target exists, and the size limit below makes writing it fail.
        QTest::addRow("full disk") << u"fr3/vorla1.fr3"_qs << u"zápis se nezdařil"_qs;
        // "old" is a plain file, so old/vorla1.fr3 cannot be created.
        QTest::addRow("folder is a file") << u"old/vorla1.fr3"_qs << u"cesta vede přes soubor, který není složkou"_qs;
    }
    void aFailedSaveLeavesTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QByteArray old = TestFiles::read(shippedTemplate);
        TestFiles::write(dir.filePath(u"old"_qs), old);
        QVERIFY(QDir(dir.path()).mkpath(u"fr3"_qs));
        TestFiles::write(dir.filePath(u"fr3/vorla1.fr3"_qs), old);
        // Both targets load: one from its file, the other as a new report because it does not
        // exist.
        auto document = loaded(dir.filePath(target));
        QVERIFY(document);
        const NodePath page = document->report().pages.front().path;
        const NodePath band
            = document->insert(page, {DesignDocument::newBand(BandKind::PageHeader, 0, 20)}, u"Vložit pás"_qs).front();
        std::vector<TemplateNode> memos;
        // 300 memos make the template far larger than the limit of the old size plus 1000 bytes.
        for (int i = 0; i < 300; ++i)
            memos.push_back(DesignDocument::newMemo(QRectF(0, 0, 40, 20), u"Dlouhý popis zakázky"_qs));
        document->insert(band, std::move(memos), u"Vložit"_qs);

        QString error;
        {
            // The limit holds only inside this block, around the save.
            const FileSizeLimit fullDisk(old.size() + 1000);
            error = document->save();
        }

        // The message starts by naming the document's path.
        QVERIFY2(error.startsWith(u"Šablonu „%1“ nelze uložit: "_qs.arg(document->path())), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Neither the target nor the file named old changed.
        QCOMPARE(TestFiles::read(dir.filePath(u"fr3/vorla1.fr3"_qs)), old);
        QCOMPARE(TestFiles::read(dir.filePath(u"old"_qs)), old);
        // Still modified, so the unsaved edits remain.
        QVERIFY(document->isModified());
    }

    // The program dies with an edit not saved: the next designer finds the copy and restores the
    // edit as a change still to be saved, undoable like any other.
    void aRecoveryCopyRestoresTheEditAfterACrash()
    {
        const QTemporaryDir dir;
        const QString path = copyOfShipped(dir);
        // Where the document keeps its recovery copy for this template.
        const QString recovery = DesignDocument::recoveryPath(path);
        const QString aside = dir.filePath(u"aside"_qs);
        {
            auto document = loaded(path);
            QVERIFY(document);
            QCOMPARE(document->writeRecovery(), QString()); // nothing to keep yet
            QVERIFY(!QFile::exists(recovery));
            const NodePath title = objectNamed(*document, u"MemoTitle"_qs)->path;
            QCOMPARE(document->change({{title, u"Text"_qs, u"Zakázky 2024"_qs}}, u"Text"_qs), QString());
            // Now there is an unsaved change, so the copy is written.
            QCOMPARE(document->writeRecovery(), QString());
            // What a crash would leave: the copy outlives the document.
            QVERIFY(QFile::copy(recovery, aside));
        }
        // Destroying the unsaved document deleted its copy.
        QVERIFY(!QFile::exists(recovery));
        QVERIFY(QFile::rename(aside, recovery));
        QVERIFY(DesignDocument::hasRecovery(path));

        auto document = loaded(path);
        QVERIFY(document);
        QString error;
        // The copy's content is applied as a change that can be undone.
        QVERIFY2(document->restoreRecovery(error), qPrintable(error));
        QCOMPARE(objectNamed(*document, u"MemoTitle"_qs)->text, u"Zakázky 2024"_qs);
        QVERIFY(document->isModified());
        document->undoStack().undo();
        // Undo returns the shipped title.
        QCOMPARE(objectNamed(*document, u"MemoTitle"_qs)->text, u"Seznam zakázek"_qs);
        // Redo puts the restored text back for the save.
        document->undoStack().redo();

        QCOMPARE(document->save(), QString());
        QVERIFY(!QFile::exists(recovery));
        QVERIFY(!DesignDocument::hasRecovery(path));
    }

    void aRecoveryCopyOlderThanTheTemplateIsNotOffered()
    {
        const QTemporaryDir dir;
        const QString path = copyOfShipped(dir);
        // A recovery copy with the shipped content.
        QFile copy(TestFiles::write(DesignDocument::recoveryPath(path), TestFiles::read(shippedTemplate)));
        // QFile::setFileTime works only on an open file.
        QVERIFY(copy.open(QIODevice::ReadWrite));
        // Back-dated a minute, older than the template just written.
        QVERIFY(copy.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        QVERIFY(!DesignDocument::hasRecovery(path));
        // With no template left, even an older copy is offered.
        QVERIFY(QFile::remove(path));
        QVERIFY(DesignDocument::hasRecovery(path));
    }

    // A copy that cannot be read is reported and stays for another try, even when the designer closes.
    void anUnreadableRecoveryCopyIsReportedAndKept()
    {
        const QTemporaryDir dir;
        const QString path = copyOfShipped(dir);
        // Ill-formed XML as the recovery copy.
        const QString recovery = TestFiles::write(DesignDocument::recoveryPath(path), "<TfrxReport>\n<oops>\n");
        {
            auto document = loaded(path);
            QVERIFY(document);
            QString error;
            QVERIFY(!document->restoreRecovery(error));
            // The message names the recovery file, not the template.
            QVERIFY2(error.startsWith(u"Šablonu „%1“ nelze načíst: "_qs.arg(recovery)), qPrintable(error));
            QVERIFY(!document->isModified());
        }
        // Destroying the document left the unreadable copy in place.
        QVERIFY(QFile::exists(recovery));
    }

    // Two programs share the application folder and design the same template at once.
    void aSecondProgramOnTheSameTemplateIsNoticedAndKeepsItsRecoveryCopy()
    {
        const QTemporaryDir dir;
        const QString path = copyOfShipped(dir);
        const QString recovery = DesignDocument::recoveryPath(path);
        auto first = loaded(path);
        // Two independent documents on one file, sharing one recovery path.
        auto second = loaded(path);
        QVERIFY(first && second);
        // Nothing has written the file since it was loaded.
        QVERIFY(!first->changedOnDisk());

        const NodePath title = objectNamed(*first, u"MemoTitle"_qs)->path;
        QCOMPARE(first->change({{title, u"Text"_qs, u"Z první stanice"_qs}}, u"Text"_qs), QString());
        QCOMPARE(first->writeRecovery(), QString());
        QCOMPARE(second->change({{title, u"Text"_qs, u"Z druhé stanice"_qs}}, u"Text"_qs), QString());
        // The second's copy replaces the first's.
        QCOMPARE(second->writeRecovery(), QString());
        // The first closes without saving: the copy now holds the second's edit and stays for it.
        first.reset();
        QVERIFY(QFile::exists(recovery));

        QCOMPARE(second->save(), QString());
        // Saving deletes the shared copy.
        QVERIFY(!QFile::exists(recovery));
        auto third = loaded(path);
        // A document loaded after the save sees no change on disk.
        QVERIFY(third && !third->changedOnDisk());
        QCOMPARE(third->change({{title, u"Text"_qs, u"Ze třetí"_qs}}, u"Text"_qs), QString());
        QCOMPARE(second->change({{title, u"Text"_qs, u"Znovu z druhé"_qs}}, u"Text"_qs), QString());
        // The second saves again while the third is open.
        QCOMPARE(second->save(), QString());
        // The third notices the save, while the second, which wrote it, does not.
        QVERIFY(third->changedOnDisk());
        QVERIFY(!second->changedOnDisk());
    }

    void anInvalidTemplateDoesNotOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The TfrxReportPage element is never closed, and the parser's message gives the position.
        QTest::addRow("not XML") << QByteArray("<TfrxReport>\n  <TfrxReportPage>\n</TfrxReport>\n")
                                 << u"(řádek 3, sloupec"_qs;
        // Well-formed XML with a different root element.
        QTest::addRow("not a template") << QByteArray("<html/>\n") << u"kořenový prvek je „html“"_qs;
        // A well-formed template with a value the engine cannot use is refused at load, as an edit
        // would be.
        QTest::addRow("unusable value") << QByteArray(
            "<TfrxReport><TfrxReportPage Name=\"Page1\" LeftMargin=\"-3\"/></TfrxReport>\n")
                                        << u"Stránka „Page1“: vlastnost „LeftMargin“ je záporná (-3)."_qs;
    }
    void anInvalidTemplateDoesNotOpen()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QString path = TestFiles::write(dir.filePath(u"vorla1.fr3"_qs), content);
        QString error;
        // Loading returns null and fills the error.
        QVERIFY(!DesignDocument::load(path, error));
        // The error starts with the path and is followed by the reason.
        QVERIFY2(error.startsWith(u"Šablonu „%1“ nelze načíst: "_qs.arg(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

QTEST_MAIN(DesignDocumentTest)
#include "DesignDocumentTest.moc"
