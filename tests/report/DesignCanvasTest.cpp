/*
 * Drives a DesignCanvas with simulated mouse, keyboard, clipboard and drag-and-drop input, and
 * checks both the canvas selection and the DesignDocument it edits. The template is small: one
 * page header and a master band holding three memos. Before each test, init loads a fresh copy of
 * that template and shows a focused canvas at zoom 1, so one view pixel of movement is one unit in
 * the template's coordinates. Geometry is compared as strings produced by describe. The undo stack
 * count shows that selecting records nothing and that a single gesture records one step.
 */
#include "TestFiles.h"

#include "report/designer/DesignCanvas.h"
#include "report/designer/DesignDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Path = ReportTemplate::NodePath;

// A page header, and a master band with three memos; positions on the 4 mm grid.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Left="0" Top="20" Width="718" Height="40"/>
    <TfrxMasterData Name="MasterData1" Left="0" Top="80" Width="718" Height="80" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Memo1" Left="15.12" Top="15.12" Width="100" Height="20" Text="A"/>
      <TfrxMemoView Name="Memo2" Left="196.56" Top="15.12" Width="100" Height="20" Text="B"/>
      <TfrxMemoView Name="Memo3" Left="400" Top="45.36" Width="100" Height="20" Text="C"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Paths are child indices down the XML tree: the root's first child (the page), then a band within
// it, then an object within the band. So kMemo3 is the third memo of the page's second band.
const Path kHeader {0, 0};
const Path kMaster {0, 1};
const Path kMemo1 {0, 1, 0};
const Path kMemo2 {0, 1, 1};
const Path kMemo3 {0, 1, 2};
// One 4 mm grid step in pixels at 96 per inch: 96 / 25.4 * 4 ≈ 15.118. That is why the memos at
// 15.12 and 45.36 sit on one and three steps.
constexpr qreal kStep = 96 / 25.4 * 4;

QString describe(const QRectF& r)
{
    // Rounds every value to two decimals so that grid arithmetic compares cleanly. For example, 2
    // * kStep = 30.2362 prints as 30.24, which is the figure the tables below expect.
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 2)
        .arg(r.y(), 0, 'f', 2)
        .arg(r.width(), 0, 'f', 2)
        .arg(r.height(), 0, 'f', 2);
}

}

// Each private slot is one test. Qt Test calls init before it and cleanup after it, once for every
// row of a _data table.
class DesignCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickShiftClickAndRubberBandSelect();
    void tabWalksThroughObjects();
    void dragMovesSelectionSnappedInOneStep_data();
    void dragMovesSelectionSnappedInOneStep();
    void keysMoveAndResize_data();
    void keysMoveAndResize();
    void handleResizesToGrid();
    void bandEdgeDragPushesBandsBelow();
    void deleteRemovesAndUndoRestores();
    void copyPasteOffsetsByGridWithUniqueName();
    void fieldDropCreatesMemo_data();
    void fieldDropCreatesMemo();
    void clickInsertsMemoAndBandGoesBelowLast();
    void inPlaceEditCommitsOrCancels();
    void screenshotOfShippedTemplate();

private:
    DesignDocument& doc() { return *m_document; }
    QWidget* view() { return m_canvas->viewport(); }
    // The centre of an object's drawn rectangle in viewport coordinates, which is where the
    // simulated clicks land.
    QPoint centre(const Path& path) { return m_canvas->viewRect(path).center().toPoint(); }
    // The rectangle as stored in the document, not as drawn, so expectations are in template
    // units.
    QString rectOf(const Path& path) { return describe(doc().object(path)->rect); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});

    // Lives as long as the test object; init rewrites t.fr3 inside it for every test.
    QTemporaryDir m_dir;
    std::unique_ptr<DesignDocument> m_document;
    std::unique_ptr<DesignCanvas> m_canvas;
};

void DesignCanvasTest::init()
{
    QString error;
    // The template is written afresh each time, so the edits of one test never reach the next.
    m_document = DesignDocument::load(TestFiles::write(m_dir.filePath("t.fr3"), kTemplate), error);
    QVERIFY2(m_document, qPrintable(error));
    m_canvas = std::make_unique<DesignCanvas>();
    m_canvas->resize(900, 700);
    // Zoom 1 keeps view pixels and template units equal, which the 20,9 and 30,10 mouse offsets
    // below rely on.
    m_canvas->setZoom(1);
    m_canvas->setDocument(m_document.get());
    m_canvas->show();
    // Key events and focus reach the canvas only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_canvas.get()));
    m_canvas->setFocus();
}

void DesignCanvasTest::cleanup()
{
    // The canvas goes first because it was given a raw pointer to the document.
    m_canvas.reset();
    m_document.reset();
}

// Press, two moves (to the midpoint, then to the target) and release, all with the same modifiers.
// The canvas therefore sees a continuing drag rather than one jump.
void DesignCanvasTest::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(view(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(view(), (from + to) / 2);
    QTest::mouseMove(view(), to);
    QTest::mouseRelease(view(), Qt::LeftButton, modifiers, to);
}

void DesignCanvasTest::clickShiftClickAndRubberBandSelect()
{
    // The count covers every click, including the Shift-click that removes an object: three clicks
    // give three signals.
    QSignalSpy changed(m_canvas.get(), &DesignCanvas::selectionChanged);
    QTest::mouseClick(view(), Qt::LeftButton, {}, centre(kMemo1));
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1}));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, centre(kMemo2));
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1, kMemo2}));
    // Shift-click on an object already selected takes it out of the selection.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, centre(kMemo1));
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo2}));
    QCOMPARE(changed.count(), 3);

    // From empty band space over the corners of Memo1 and Memo3, not Memo2.
    const QRectF memo1 = m_canvas->viewRect(kMemo1);
    const QRectF memo3 = m_canvas->viewRect(kMemo3);
    // The rectangle ends 20 px short of Memo1's right edge, so touching an object is enough to
    // select it. Memo2 starts near 196, far to the right, and stays out.
    drag((memo1.topLeft() - QPointF(5, 5)).toPoint(), (memo1.bottomRight() + QPointF(-20, 3)).toPoint());
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1}));
    // Dragged from outside Memo3 back to its centre; Shift adds Memo3 to the selection instead of
    // replacing it.
    drag((memo3.bottomRight() + QPointF(5, 5)).toPoint(), (memo3.center()).toPoint(), Qt::ShiftModifier);
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1, kMemo3}));

    // A band by its title strip; a click on the bare band clears.
    const QRectF header = m_canvas->viewRect(kHeader);
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(int(header.left() + 40), int(header.top() - 8)));
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kHeader}));
    QTest::mouseClick(view(), Qt::LeftButton, {}, (header.center()).toPoint());
    QVERIFY(m_canvas->selection().empty());
    // None of these clicks changed the document, so no undo step exists.
    QCOMPARE(doc().undoStack().count(), 0);
}

void DesignCanvasTest::tabWalksThroughObjects()
{
    // Tab walks objects only, in band order: the first press skips the empty page header and picks
    // Memo1.
    QTest::keyClick(m_canvas.get(), Qt::Key_Tab);
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1}));
    QTest::keyClick(m_canvas.get(), Qt::Key_Tab);
    QTest::keyClick(m_canvas.get(), Qt::Key_Tab);
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo3}));
    // After the last memo it wraps around to the first, and Backtab wraps the other way.
    QTest::keyClick(m_canvas.get(), Qt::Key_Tab);
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo1}));
    QTest::keyClick(m_canvas.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_canvas->selection(), std::vector<Path>({kMemo3}));
    // Focus stays on the canvas, so Tab did not move it to another widget.
    QVERIFY(m_canvas->hasFocus());
    QTest::keyClick(m_canvas.get(), Qt::Key_Escape);
    QVERIFY(m_canvas->selection().empty());
}

void DesignCanvasTest::dragMovesSelectionSnappedInOneStep_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("memo1");
    QTest::addColumn<QString>("memo2");
    // 20 px right and 9 down: the dragged memo lands on the grid, the other keeps its distance.
    QTest::addRow("snapped") << Qt::KeyboardModifiers() << "30.24,30.24 100.00x20.00"
                             << "211.68,30.24 100.00x20.00";
    // Traced for the snapped row: Memo1 would land at 35.12,24.12. Both values snap to the nearer
    // line, 2 steps = 30.24 (24.12 is 6.12 from it but 9 from 15.12). The same shift of
    // 15.12,15.12 then moves Memo2 from 196.56 to 211.68. With Alt nothing snaps, and both memos
    // move by the raw 20,9.
    QTest::addRow("Alt: free") << Qt::KeyboardModifiers(Qt::AltModifier) << "35.12,24.12 100.00x20.00"
                               << "216.56,24.12 100.00x20.00";
}

void DesignCanvasTest::dragMovesSelectionSnappedInOneStep()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, memo1);
    QFETCH(QString, memo2);
    QTest::mouseClick(view(), Qt::LeftButton, {}, centre(kMemo2));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, centre(kMemo1));
    const QString before1 = rectOf(kMemo1);
    const QString before2 = rectOf(kMemo2);

    drag(centre(kMemo1), centre(kMemo1) + QPoint(20, 9), modifiers);
    QCOMPARE(rectOf(kMemo1), memo1);
    QCOMPARE(rectOf(kMemo2), memo2);
    QCOMPARE(m_canvas->selection().size(), std::size_t(2));
    // Moving two memos is one undo step, and a single undo puts both back.
    QCOMPARE(doc().undoStack().count(), 1);
    doc().undoStack().undo();
    QCOMPARE(rectOf(kMemo1), before1);
    QCOMPARE(rectOf(kMemo2), before2);
}

void DesignCanvasTest::keysMoveAndResize_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QRectF>("expected");
    // Memo3's rectangle. 400 is not on the grid, so an arrow adds a whole step (400 → 415.12)
    // instead of snapping to a grid line.
    const QRectF start(400, 45.36, 100, 20);
    QTest::addRow("right: a grid step") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << start.translated(kStep, 0);
    QTest::addRow("up: a grid step") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << start.translated(0, -kStep);
    QTest::addRow("Shift+left: a pixel") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                         << start.translated(-1, 0);
    // With Ctrl the arrows resize by moving the right or bottom edge; left and top stay put.
    QTest::addRow("Ctrl+right: wider by a step")
        << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier) << start.adjusted(0, 0, kStep, 0);
    QTest::addRow("Ctrl+Shift+down: a pixel taller")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
        << start.adjusted(0, 0, 0, 1);
}

void DesignCanvasTest::keysMoveAndResize()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QRectF, expected);
    // Set directly rather than by a click, so the only undo step counted is the key's.
    m_canvas->setSelection({kMemo3});
    QTest::keyClick(m_canvas.get(), Qt::Key(key), modifiers);
    // Compared through describe, because adding kStep gives values that are not exact in binary.
    QCOMPARE(rectOf(kMemo3), describe(expected));
    QCOMPARE(doc().undoStack().count(), 1);
}

void DesignCanvasTest::handleResizesToGrid()
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, centre(kMemo3));
    // The selected memo's bottom-right corner is the resize handle. Dragging it by 30,10 from
    // 500,65.36 ends at 530,75.36: 530 / 15.118 ≈ 35.06 and 75.36 / 15.118 ≈ 4.98.
    const QPoint corner = m_canvas->viewRect(kMemo3).bottomRight().toPoint();
    drag(corner, corner + QPoint(30, 10));
    // The right edge to 35 steps, the bottom to 5; the left and top edges stay.
    QCOMPARE(rectOf(kMemo3), describe(QRectF(QPointF(400, 45.36), QPointF(35 * kStep, 5 * kStep))));
    QCOMPARE(doc().undoStack().count(), 1);
}

void DesignCanvasTest::bandEdgeDragPushesBandsBelow()
{
    // The footer becomes a third band, so the drag below has two bands to push.
    m_canvas->insertBand(ReportTemplate::BandKind::PageFooter);
    const Path footer {0, 2};
    QCOMPARE(doc().band(footer)->top, 180.0); // 80 + 80 + the strip
    const QRectF header = m_canvas->viewRect(kHeader);
    // Grabs the header's bottom edge at its centre and pulls it 22 px down. The height becomes 40
    // + 22 = 62, which snaps to four steps, 60.47.
    drag(QPoint(int(header.center().x()), int(header.bottom())),
        QPoint(int(header.center().x()), int(header.bottom() + 22)));
    // Four grid steps, as the file keeps it.
    QCOMPARE(doc().band(kHeader)->height, 60.47);
    // Every band below moves by the same 20.47: master 80 → 100.47 and footer 180 → 200.47.
    QCOMPARE(doc().band(kMaster)->top, 100.47);
    QCOMPARE(doc().band(footer)->top, 200.47);
    // One step for the inserted band and one for the drag, which covers the resize and both
    // pushes.
    QCOMPARE(doc().undoStack().count(), 2);
}

void DesignCanvasTest::deleteRemovesAndUndoRestores()
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, centre(kMemo2));
    // Delete removes the selected memo and empties the selection. Memo3 moves up to index 1, so
    // the same path names a different object after a removal.
    QTest::keyClick(m_canvas.get(), Qt::Key_Delete);
    QVERIFY(m_canvas->selection().empty());
    const auto& objects = doc().band(kMaster)->objects;
    QCOMPARE(objects.size(), std::size_t(2));
    QCOMPARE(objects[1].name, QStringLiteral("Memo3"));
    // Undo puts Memo2 back at its old index, with its text.
    doc().undoStack().undo();
    QCOMPARE(doc().band(kMaster)->objects.size(), std::size_t(3));
    QCOMPARE(doc().object(kMemo2)->text, QStringLiteral("B"));
}

void DesignCanvasTest::copyPasteOffsetsByGridWithUniqueName()
{
    m_canvas->setSelection({kMemo1});
    // Copy puts both the canvas's own format and plain text naming the object on the clipboard,
    // and adds no undo step.
    QTest::keyClick(m_canvas.get(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime->hasFormat(DesignCanvas::objectsMimeType));
    QVERIFY(mime->text().contains(QStringLiteral("Memo1")));

    // The first paste happens with Memo1 still selected and the second with Memo3 selected. Both
    // land in the master band, giving five objects.
    QTest::keyClick(m_canvas.get(), Qt::Key_V, Qt::ControlModifier);
    m_canvas->setSelection({kMemo3});
    QTest::keyClick(m_canvas.get(), Qt::Key_V, Qt::ControlModifier);
    const auto& objects = doc().band(kMaster)->objects;
    QCOMPARE(objects.size(), std::size_t(5));
    QCOMPARE(m_canvas->selection().size(), std::size_t(1));
    // The selection is the last pasted object. It is Memo1's copy one grid step right and down
    // from Memo1 (15.12 → 30.24), even though Memo3 was selected.
    const ReportTemplate::Object* pasted = doc().object(m_canvas->selection().front());
    QCOMPARE(pasted->text, QStringLiteral("A"));
    QCOMPARE(describe(pasted->rect), describe(QRectF(15.12, 15.12, 100, 20).translated(kStep, kStep)));
    // Five distinct names, so neither paste reused Memo1's name or each other's.
    QSet<QString> names;
    for (const ReportTemplate::Object& object : objects)
        names.insert(object.name);
    QCOMPARE(names.size(), 5);
    QCOMPARE(doc().undoStack().count(), 2);
}

void DesignCanvasTest::fieldDropCreatesMemo_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("headerObjects");
    QTest::addRow("plain") << Qt::KeyboardModifiers() << 0;
    // With Ctrl, the drop also puts a title memo holding the field name into the page header.
    QTest::addRow("Ctrl: with its title") << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
}

void DesignCanvasTest::fieldDropCreatesMemo()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, headerObjects);
    const QString expression = QStringLiteral("[frxDBDataset1.\"ZAKAZKA\"]");
    // The field's expression travels as the drag's text, and the second argument is the title a
    // Ctrl drop writes.
    std::unique_ptr<QMimeData> mime(DesignCanvas::fieldMimeData(expression, QStringLiteral("ZAKAZKA")));
    QCOMPARE(mime->text(), expression);
    // 3 steps + 4 px across and 3 steps − 3 px down inside the master band; both snap to 3 * kStep
    // ≈ 45.35, as checked below.
    const QPointF at = m_canvas->viewRect(kMaster).topLeft() + QPointF(3 * kStep + 4, 3 * kStep - 3);
    // As a drag arrives: the drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::NoButton, modifiers);
    QApplication::sendEvent(view(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::NoButton, modifiers);
    QApplication::sendEvent(view(), &drop);
    QVERIFY(drop.isAccepted());

    const auto& master = doc().band(kMaster)->objects;
    // The new memo is appended after the three, with size 100 × 20.
    QCOMPARE(master.size(), std::size_t(4));
    QCOMPARE(master.back().text, expression);
    QCOMPARE(describe(master.back().rect), describe(QRectF(3 * kStep, 3 * kStep, 100, 20)));
    const auto& header = doc().band(kHeader)->objects;
    QCOMPARE(int(header.size()), headerObjects);
    if (!header.empty()) {
        QCOMPARE(header.front().text, QStringLiteral("ZAKAZKA"));
        // The title lines up with the field's left edge.
        QCOMPARE(header.front().rect.left(), master.back().rect.left());
    }
    // Memo and title together are one undo step.
    QCOMPARE(doc().undoStack().count(), 1);
    // The new memo becomes the selection.
    QCOMPARE(m_canvas->selection(), std::vector<Path>({master.back().path}));
}

void DesignCanvasTest::clickInsertsMemoAndBandGoesBelowLast()
{
    // Insert mode lasts for one click only.
    m_canvas->startInsert(DesignCanvas::Insert::Memo);
    QVERIFY(m_canvas->isInserting());
    // 2 steps + 3 px and 1 step − 2 px from the header's corner snap to 2 steps and 1 step.
    const QPointF at = m_canvas->viewRect(kHeader).topLeft() + QPointF(2 * kStep + 3, kStep - 2);
    QTest::mouseClick(view(), Qt::LeftButton, {}, at.toPoint());
    QVERIFY(!m_canvas->isInserting());
    QCOMPARE(doc().band(kHeader)->objects.size(), std::size_t(1));
    QCOMPARE(rectOf(m_canvas->selection().front()), describe(QRectF(2 * kStep, kStep, 100, 20)));

    // Escape leaves insert mode without inserting anything and adds no undo step.
    m_canvas->startInsert(DesignCanvas::Insert::Line);
    QTest::keyClick(m_canvas.get(), Qt::Key_Escape);
    QVERIFY(!m_canvas->isInserting());

    // The new band goes under the last band. The master ends at 80 + 80 = 160, and the summary
    // starts at 180, the same place the page footer gets in bandEdgeDragPushesBandsBelow.
    m_canvas->insertBand(ReportTemplate::BandKind::ReportSummary);
    const ReportTemplate::Band* summary = doc().band(m_canvas->selection().front());
    QVERIFY(summary);
    QCOMPARE(summary->top, 180.0);
    QCOMPARE(summary->height, 40.0);
    // Two steps, the memo and the band; the cancelled line adds none.
    QCOMPARE(doc().undoStack().count(), 2);
}

void DesignCanvasTest::inPlaceEditCommitsOrCancels()
{
    // A double-click opens the editor as a child of the viewport, found by its object name.
    QTest::mouseDClick(view(), Qt::LeftButton, {}, centre(kMemo1));
    auto* editor = m_canvas->viewport()->findChild<QPlainTextEdit*>("inPlaceEditor");
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, "X");
    // Plain Return adds a line break, and Ctrl+Return commits.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "Y");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(doc().object(kMemo1)->text, QStringLiteral("X\nY"));
    QCOMPARE(doc().undoStack().count(), 1);
    // The commit is one undo step labelled Text.
    QCOMPARE(doc().undoStack().text(0), QStringLiteral("Text"));
    // Polled, since the editor may still exist when the commit returns.
    QTRY_VERIFY(!m_canvas->viewport()->findChild<QPlainTextEdit*>("inPlaceEditor"));

    m_canvas->setSelection({kMemo2});
    // F2 edits the selected object, as a double-click does.
    QTest::keyClick(m_canvas.get(), Qt::Key_F2);
    editor = m_canvas->viewport()->findChild<QPlainTextEdit*>("inPlaceEditor");
    QVERIFY(editor);
    QTest::keyClicks(editor, "Z");
    // Escape throws away the typed Z, leaves the undo count at one and gives focus back to the
    // canvas.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(doc().object(kMemo2)->text, QStringLiteral("B"));
    QCOMPARE(doc().undoStack().count(), 1);
    QVERIFY(m_canvas->hasFocus());
}

void DesignCanvasTest::screenshotOfShippedTemplate()
{
    QString error;
    // Read straight from the source tree; nothing here saves it.
    auto shipped = DesignDocument::load(QStringLiteral(VORLANY_SOURCE_DIR "/fr3/vorla1.fr3"), error);
    QVERIFY2(shipped, qPrintable(error));
    m_canvas->setDocument(shipped.get());
    // Fit to page width, the zoom the saved screenshot shows.
    m_canvas->setZoomMode(DesignCanvas::ZoomMode::PageWidth);
    const Path memo {1, 2, 1}; // MemoZAKAZKA
    // Checks the fixed path first, so a reordered template fails here and not on a pixel.
    QCOMPARE(shipped->object(memo)->name, QStringLiteral("MemoZAKAZKA"));
    m_canvas->setSelection({memo});
    const QImage shot = m_canvas->grab().toImage();
    // Kept in the temp folder for a person to look at; the test itself checks only pixels.
    shot.save(QDir::temp().filePath(QStringLiteral("DesignCanvas.png")));
    // The selection's outline runs along the memo's top edge.
    const QRectF rect = m_canvas->viewRect(memo);
    // grab covers the whole canvas widget, so the viewport point is mapped into it. The point is a
    // quarter of the way along the memo's top edge.
    const QPoint edge
        = m_canvas->viewport()->mapTo(m_canvas.get(), QPointF(rect.left() + rect.width() / 4, rect.top()).toPoint());
    bool outlined = false;
    // Looks one pixel above and below as well, since rounding can put the line on either side of
    // the edge.
    for (int dy = -1; dy <= 1; ++dy)
        outlined = outlined || shot.pixelColor(edge + QPoint(0, dy)) == QColor(0, 102, 204);
    QVERIFY(outlined);
    // Detaches the local document before it is destroyed at the end of this function, while the
    // canvas lives on until cleanup.
    m_canvas->setDocument(nullptr);
}

QTEST_MAIN(DesignCanvasTest)
#include "DesignCanvasTest.moc"
