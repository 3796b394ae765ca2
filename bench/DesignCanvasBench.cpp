// The report designer's canvas while an object is dragged on a page of 500 memos: each of 60
// mouse moves repaints the viewport (target under 16 ms, one 60 Hz frame), against a full redraw
// of the same page measured in the same run; then the drop that writes the move into the document.

#include "BenchSupport.h"

#include "report/designer/DesignCanvas.h"
#include "report/designer/DesignDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
using BenchSupport::median;

// 20 columns by 25 rows gives the 500 memos.
constexpr int kColumns = 20;
constexpr int kRows = 25;
constexpr int kMoves = 60;

// Memo n sits at row n / 20 and column n % 20, with Left = column * 52 and Top = row * 22. Memo21,
// for example, is at 52, 22. Each memo is 50 by 20, which leaves a 2-unit gap between neighbours.
QByteArray pageOf500Memos()
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="297" PaperHeight="210" Orientation="poLandscape" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Top="20" Height="560" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
)";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            xml += QStringLiteral(
                R"(      <TfrxMemoView Name="Memo%1" Left="%2" Top="%3" Width="50" Height="20" Font.Name="Arial" Font.Height="-12" Frame.Typ="15" Text="[frxDBDataset1.&quot;ZAKAZKA&quot;] %1"/>
)")
                       .arg(row * kColumns + column)
                       .arg(column * 52)
                       .arg(row * 22)
                       .toUtf8();
        }
    }
    return xml + "    </TfrxMasterData>\n  </TfrxReportPage>\n</TfrxReport>\n";
}

// Same as BenchSupport::seconds but in milliseconds: 2,500,000 ns gives 2.5 ms.
double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.fr3"));
    QFile file(path);
    // A failed open or write stops here, before the designer tries to load a missing or partial
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(pageOf500Memos()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QString error;
    // load returns null on failure and puts the reason in error.
    auto document = DesignDocument::load(path, error);
    if (!document)
        qFatal("%s", qPrintable(error));

    DesignCanvas canvas;
    canvas.resize(1280, 900);
    canvas.setDocument(document.get());
    canvas.setZoom(1);
    canvas.show();
    // Without exposure, repaint would not draw to a real window and the timings would mean
    // nothing.
    if (!QTest::qWaitForWindowExposed(&canvas))
        qFatal("canvas not shown");
    QWidget* view = canvas.viewport();

    // Baseline: the whole page drawn again, as a drag would cost if it redrew the page each frame.
    std::vector<double> full;
    for (int i = 0; i < kMoves; ++i) {
        // This call with the step left unchanged comes before each baseline repaint and not before
        // the drag frames; it is the only difference between the two loops.
        canvas.setGrid(canvas.gridStep(), true);
        full.push_back(millisecondsOf([&] { view->repaint(); }));
    }

    const ReportTemplate::NodePath grabbed {0, 0, 0};
    canvas.setSelection({grabbed});
    // The press lands on the centre of the grabbed object's rectangle in viewport coordinates, so
    // the drag starts on it.
    const QPoint from = canvas.viewRect(grabbed).center().toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    std::vector<double> frames;
    for (int i = 1; i <= kMoves; ++i) {
        // Only the repaint after each move is timed, not the mouse event itself; the 60th move is
        // 420, 300 pixels from the press.
        QTest::mouseMove(view, from + QPoint(i * 7, i * 5));
        frames.push_back(millisecondsOf([&] { view->repaint(); }));
    }
    const double drop = millisecondsOf([&] {
        // The drop is timed with its release and the repaint after it, so it covers writing the
        // move into the document.
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(kMoves * 7, kMoves * 5));
        view->repaint();
    });
    // All 60 moves and the drop must be a single undo step.
    if (document->undoStack().count() != 1)
        qFatal("the drag was not one undo step");

    const double frameMedian = median(frames);
    const double frameMax = *std::max_element(frames.begin(), frames.end());
    const double fullMedian = median(full);
    std::printf("drag on a page of %d memos, %d moves\n", kColumns * kRows, kMoves);
    std::printf("  frame while dragging: median %.2f ms, max %.2f ms (target < 16 ms)\n", frameMedian, frameMax);
    std::printf("  full page redraw (baseline): median %.2f ms\n", fullMedian);
    std::printf("  ratio frame / full redraw: %.3f\n", frameMedian / fullMedian);
    std::printf("  drop (document updated, page redrawn): %.2f ms\n", drop);
    // The exit code looks only at the slowest frame: 1 if any frame took 16 ms or more.
    return frameMax < 16 ? 0 : 1;
}
