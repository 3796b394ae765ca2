/*
 * Drives a ReportDesigner over a small template on disk the way a user does, with key clicks into
 * the canvas, the property grid and the data tree. It checks the loaded DesignDocument, the undo
 * stack, the modified mark in the window title and the bytes in the file. init rewrites the
 * template and deletes its recovery copy before every test, so each test starts from the same
 * file. MessageHook records the message boxes shown and replies to queued questions, and
 * ModalAnswer receives the preview window that opens. FileSizeLimit makes saves fail, and
 * TestFiles changes the file behind the designer's back.
 */
#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "PreparedTexts.h"
#include "TestFiles.h"

#include "common/MessageHook.h"
#include "report/designer/DataTree.h"
#include "report/designer/DesignCanvas.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/PropertyGrid.h"
#include "report/designer/ReportDesigner.h"
#include "report/engine/ReportDataSource.h"
#include "report/preview/ReportPreview.h"
#include "widgets/QuestionDialog.h"

#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// A title in the page header over one column of order numbers.
const QByteArray smallTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Top="0" Height="24">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="200" Height="20" Font.Height="-13" Text="Zakázka"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Top="40" Height="20" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Number" Left="0" Top="0" Width="100" Height="18" Text="[frxDBDataset1.&#34;ZAKAZKA&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Two rows of two string fields, each value made from the field letter and the row number: row 0
// gives Z1 and P1, row 1 gives Z2 and P2. The preview test expects exactly these.
class Orders : public ReportDataSource {
public:
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    int fieldCount() const override { return 2; }
    QString fieldName(int field) const override { return field == 0 ? u"ZAKAZKA"_qs : u"POPIS"_qs; }
    QMetaType::Type fieldType(int) const override { return QMetaType::QString; }
    int rowCount() const override { return 2; }
    QVariant value(int row, int field) const override
    {
        return QStringLiteral("%1%2").arg(field == 0 ? u"Z"_qs : u"P"_qs).arg(row + 1);
    }
    // Nothing to move, because value reads any row directly.
    void moveTo(int) override { }
};

}

class ReportDesignerTest : public QObject {
    Q_OBJECT

private:
    // Holds the template for the whole run; init overwrites the file before each test.
    QTemporaryDir m_dir;
    QString m_path;
    Orders m_orders;

    // Loads the template at m_path and shows the designer as the active window, so key clicks sent
    // to it reach its shortcuts. A load error is only logged: the designer is still built, and the
    // test then fails on its own checks.
    std::unique_ptr<ReportDesigner> open()
    {
        QString error;
        auto document = DesignDocument::load(m_path, error);
        if (!document)
            qWarning() << error;
        auto designer = std::make_unique<ReportDesigner>(std::move(document), m_orders);
        designer->show();
        designer->activateWindow();
        if (!QTest::qWaitForWindowActive(designer.get()))
            qWarning("the designer did not become active");
        return designer;
    }

    static DesignCanvas& canvas(ReportDesigner& designer) { return *designer.findChild<DesignCanvas*>("canvas"); }
    static PropertyGrid& grid(ReportDesigner& designer) { return *designer.findChild<PropertyGrid*>("propertyGrid"); }

    // The path of the memo of that name on the first page.
    static ReportTemplate::NodePath memo(const DesignDocument& document, const QString& name)
    {
        // Searches only the objects of the first page's bands and returns an empty path when no
        // memo has that name.
        for (const ReportTemplate::Band& band : document.report().pages.at(0).bands) {
            for (const ReportTemplate::Object& object : band.objects) {
                if (object.name == name)
                    return object.path;
            }
        }
        return {};
    }

    static QString text(const DesignDocument& document, const QString& name)
    {
        const ReportTemplate::Object* object = document.object(memo(document, name));
        // An unknown name gives an empty string.
        return object ? object->text : QString();
    }

    // Types into the property's editor as a user would and leaves it with Tab.
    static void typeInto(PropertyGrid& grid, const QString& property, const QString& value)
    {
        QWidget* editor = grid.editor(property);
        QVERIFY2(editor, qPrintable(property));
        editor->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the current content, so the typed value replaces it instead of being
        // appended.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            QTest::keyClicks(spin, value);
        else
            QTest::keyClicks(editor, value);
        // Tab takes the focus away, which is where the tests expect the grid to commit the value
        // as one undo step.
        QTest::keyClick(editor, Qt::Key_Tab);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Runs before each test: a fresh template, and no recovery copy from an earlier test that
        // would make open ask a question.
        m_path = TestFiles::write(m_dir.filePath(QStringLiteral("vorla1.fr3")), smallTemplate);
        QFile::remove(DesignDocument::recoveryPath(m_path));
    }

    void propertyEditsAreUndoStepsAndCtrlSSaves()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        canvas(*designer).setSelection({memo(document, u"Title"_qs)});
        grid(*designer).setSelection(0, canvas(*designer).selection());

        typeInto(grid(*designer), QStringLiteral("Text"), QStringLiteral("Cislo zakazky"));
        // The font size is edited under its Czech label; 20 px is saved as Font.Height="-20", just
        // as the template's -13 loads as 13 px.
        typeInto(grid(*designer), QStringLiteral("Velikost písma (px)"), QStringLiteral("20"));
        QCOMPARE(text(document, u"Title"_qs), u"Cislo zakazky"_qs);
        QCOMPARE(document.object(memo(document, u"Title"_qs))->font.pixelHeight, 20);
        // One undo step for each committed property, and the title gains a trailing asterisk while
        // changes are unsaved.
        QCOMPARE(document.undoStack().count(), 2);
        QVERIFY(designer->windowTitle().endsWith(u"vorla1.fr3*"));

        // Undo from the canvas restores both, one step each; redo brings them back.
        canvas(*designer).setFocus();
        // Sent to the designer window while the canvas has focus; the last edit, the font size, is
        // undone first.
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.object(memo(document, u"Title"_qs))->font.pixelHeight, 13);
        QCOMPARE(text(document, u"Title"_qs), u"Cislo zakazky"_qs);
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(document, u"Title"_qs), u"Zakázka"_qs);
        QTest::keyClick(designer.get(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(designer.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(document.object(memo(document, u"Title"_qs))->font.pixelHeight, 20);

        MessageHook messages;
        // The save must show no message and write both values, and the asterisk must go.
        QTest::keyClick(designer.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        const QString saved = QString::fromUtf8(TestFiles::read(m_path));
        QVERIFY(saved.contains(u"Text=\"Cislo zakazky\""));
        QVERIFY(saved.contains(u"Font.Height=\"-20\""));
        QVERIFY(designer->windowTitle().endsWith(u"vorla1.fr3"));
    }

    // What is typed and not yet confirmed counts when Ctrl+S comes while the editor has the focus.
    void savingTakesTheTextBeingTyped()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        canvas(*designer).setSelection({memo(document, u"Title"_qs)});
        grid(*designer).setSelection(0, canvas(*designer).selection());
        auto* editor = qobject_cast<QPlainTextEdit*>(grid(*designer).editor(QStringLiteral("Text")));
        QVERIFY(editor);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Novy"));
        MessageHook messages;
        // Ctrl+S goes to the text editor itself while Novy has not been committed with Tab.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QString::fromUtf8(TestFiles::read(m_path)).contains(u"Text=\"Novy\""));
    }

    void aFailedSaveIsSaidAndKeepsTheOldFile()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        // Changed directly on the document, without the grid, so that the save has something to
        // write.
        document.change({{memo(document, u"Title"_qs), QStringLiteral("Text"), QStringLiteral("Jiný")}}, u"Text"_qs);
        MessageHook messages;
        {
            // 100 bytes is less than the template, so the write cannot complete; the limit ends
            // with the block, before the file is read back.
            const FileSizeLimit fullDisk(100);
            designer->save();
        }
        // Exactly one message naming the file, the old bytes kept, and the document still marked
        // modified.
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.shown().front().text.contains(u"vorla1.fr3"), qPrintable(messages.shown().front().text));
        QCOMPARE(TestFiles::read(m_path), smallTemplate);
        QVERIFY(designer->windowTitle().endsWith(u'*'));
    }

    // Another program saved the template meanwhile: its work is overwritten only when the user says so.
    void aTemplateSavedMeanwhileIsOverwrittenOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("overwritten");
        QTest::newRow("Ne") << int(QuestionDialog::Cancel) << false;
        QTest::newRow("Ano") << int(QuestionDialog::Yes) << true;
    }
    void aTemplateSavedMeanwhileIsOverwrittenOnlyWhenAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, overwritten);
        auto designer = open();
        DesignDocument& document = designer->document();
        document.change({{memo(document, u"Title"_qs), QStringLiteral("Text"), QStringLiteral("Můj")}}, u"Text"_qs);
        // The file is rewritten after loading, as another program's save would do; theirs differs
        // from both the loaded text and the designer's change.
        const QByteArray theirs = QByteArray(smallTemplate).replace("Zakázka", "Jejich");
        TestFiles::write(m_path, theirs);
        MessageHook messages;
        // Answers the overwrite question: Cancel keeps their file and the asterisk, Yes writes
        // over it and clears the asterisk.
        messages.queueAnswer(answer);
        QTest::keyClick(designer.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.shown().front().text.contains(u"jiný program"), qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(TestFiles::read(m_path) != theirs, overwritten);
        QCOMPARE(designer->windowTitle().endsWith(u'*'), !overwritten);
    }

    void previewShowsTheEditedTemplateWithoutSaving()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        document.change(
            {{memo(document, u"Number"_qs), QStringLiteral("Text"), QStringLiteral("[frxDBDataset1.\"POPIS\"]")}},
            u"Text"_qs);
        // Receives the modal window that F5 opens. The expected texts are the header title
        // followed by P1 and P2, the POPIS values, so the preview used the unsaved change.
        ModalAnswer answer([](QWidget* window) {
            auto* preview = qobject_cast<ReportPreview*>(window);
            QVERIFY2(preview, "the preview did not open");
            QCOMPARE(preparedTexts(preview->report()), (QStringList {"Zakázka", "P1", "P2"}));
        });
        QTest::keyClick(designer.get(), Qt::Key_F5);
        QVERIFY(answer.succeeded());
        // Previewing does not save the template.
        QCOMPARE(TestFiles::read(m_path), smallTemplate);
    }

    // Enter on a field of the data tree places it on the data band for keyboard users.
    void enterOnAFieldPlacesItOnTheDataBand()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        auto* tree = designer->findChild<DataTree*>("dataTree");
        tree->setFocus();
        // Exactly one item in the whole tree is the POPIS field.
        const QList<QTreeWidgetItem*> items = tree->findItems(u"POPIS"_qs, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        tree->setCurrentItem(items.front());
        QTest::keyClick(tree, Qt::Key_Return);

        // Band index 1 is MasterData1, after the page header; it held only Number, so a second
        // object means the field was placed there.
        const ReportTemplate::Band& data = document.report().pages.at(0).bands.at(1);
        QCOMPARE(data.objects.size(), std::size_t(2));
        QCOMPARE(data.objects.back().text, u"[frxDBDataset1.\"POPIS\"]"_qs);
        // Number spans 0 to 100 px, so the new memo must start at or after its right edge.
        QVERIFY(data.objects.back().rect.left() >= 100);
        QCOMPARE(document.undoStack().count(), 1);
        // Enter must not also close the designer.
        QVERIFY(designer->isVisible());
    }

    // Closing asks nothing and discards; a stray Esc with unsaved changes does not close.
    void closingDiscardsWithoutAQuestion()
    {
        auto designer = open();
        DesignDocument& document = designer->document();
        document.change({{memo(document, u"Title"_qs), QStringLiteral("Text"), QStringLiteral("Jiný")}}, u"Text"_qs);
        // A recovery copy now exists, so the test can show that closing removes it.
        document.writeRecovery();
        MessageHook messages;
        // Escape with unsaved changes must leave the window open; Ctrl+W then closes it.
        QTest::keyClick(designer.get(), Qt::Key_Escape);
        QVERIFY(designer->isVisible());
        QTest::keyClick(designer.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!designer->isVisible());
        // No question asked, the template untouched and the recovery copy deleted.
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(TestFiles::read(m_path), smallTemplate);
        QVERIFY(!QFile::exists(DesignDocument::recoveryPath(m_path)));
    }

    void aRecoveryCopyIsOfferedOnOpen_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("copyStays");
        // Yes restores the copy's title and keeps the copy and the modified state; No keeps the
        // file's title, and the copy is deleted.
        QTest::newRow("Ano restores") << int(QuestionDialog::Yes) << u"Po pádu"_qs << true;
        QTest::newRow("Ne discards") << int(QuestionDialog::No) << u"Zakázka"_qs << false;
    }
    void aRecoveryCopyIsOfferedOnOpen()
    {
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(bool, copyStays);
        // A designer that ended without closing left its copy behind.
        const QString recovery = DesignDocument::recoveryPath(m_path);
        // The copy differs from the template only in the title, Po pádu.
        TestFiles::write(recovery, QString::fromUtf8(smallTemplate).replace(u"Zakázka"_qs, u"Po pádu"_qs).toUtf8());
        QFile copy(recovery);
        QVERIFY(copy.open(QIODevice::ReadWrite));
        // Dated 60 s after the template, so it is newer than the last save and gets offered.
        QVERIFY(copy.setFileTime(QFileInfo(m_path).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        copy.close();

        MessageHook messages;
        // The question comes while opening, so the answer must be queued before open.
        messages.queueAnswer(answer);
        auto designer = open();
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY(messages.shown().front().text.startsWith(
            u"Návrhář byl minule ukončen bez uložení. Obnovit neuložené změny šablony z "));
        QCOMPARE(text(designer->document(), u"Title"_qs), title);
        QCOMPARE(designer->document().isModified(), copyStays);
        QCOMPARE(QFile::exists(recovery), copyStays);
    }
};

QTEST_MAIN(ReportDesignerTest)
#include "ReportDesignerTest.moc"
