// The report designer: opening the shipped template (reading it and laying out the page the
// canvas draws) against reading the file alone, and undo and redo of single steps on a page of
// 500 objects against reading the whole template tree again, all in the same run.

#include "BenchSupport.h"

#include "report/designer/DesignDocument.h"
#include "report/designer/ReportDesigner.h"
#include "report/engine/ReportDataSource.h"
#include "report/engine/TemplateFile.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;
using ReportTemplate::NodePath;

// The path comes from VORLANY_SOURCE_DIR, fixed when this file is compiled, so it names the source
// tree's template file.
const QString kShipped = QStringLiteral(VORLANY_SOURCE_DIR "/fr3/vorla1.fr3");

void openShippedTemplate()
{
    constexpr int kRuns = 20;
    std::vector<double> baseline, open;
    for (int run = 0; run < kRuns; ++run) {
        // The baseline only reads the file; opening also loads the document and lays out page 0.
        // Their ratio is printed.
        baseline.push_back(seconds([] { TemplateFile::read(kShipped); }));
        open.push_back(seconds([] {
            QString error;
            const auto document = DesignDocument::load(kShipped, error);
            // On a failed load the run still records its time, which then covers only the failed
            // attempt.
            if (!document) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return;
            }
            document->designPage(0);
        }));
    }
    std::printf("open the shipped template (load + design page): %.2f ms median, %.2f ms max; reading the file "
                "alone: %.2f ms; ratio %.1f (target < 300 ms)\n",
        median(open) * 1e3, *std::max_element(open.begin(), open.end()) * 1e3, median(baseline) * 1e3,
        median(open) / median(baseline));
}

// The designer's preview needs rows; opening it reads none.
class NoRows : public ReportDataSource {
public:
    // Named like the dataset the templates bind to, with no fields and no rows, so opening the
    // window reads no data.
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    int fieldCount() const override { return 0; }
    QString fieldName(int) const override { return {}; }
    QMetaType::Type fieldType(int) const override { return QMetaType::QString; }
    int rowCount() const override { return 0; }
    QVariant value(int, int) const override { return {}; }
    void moveTo(int) override { }
};

// From the press to the window drawn with its page, grid and tree.
void openTheDesignerWindow()
{
    constexpr int kRuns = 10;
    NoRows rows;
    std::vector<double> open;
    for (int run = 0; run < kRuns; ++run) {
        open.push_back(seconds([&rows] {
            QString error;
            // The designer is destroyed when the lambda returns, so its teardown is part of each
            // timing.
            ReportDesigner designer(DesignDocument::load(kShipped, error), rows);
            designer.show();
            // grab renders the widget into a pixmap, forcing the page, grid and tree to be drawn
            // before the timer stops.
            designer.grab();
        }));
    }
    std::printf("open the designer window on the shipped template and draw it: %.1f ms median, %.1f ms max "
                "(target < 300 ms)\n",
        median(open) * 1e3, *std::max_element(open.begin(), open.end()) * 1e3);
}

void undoAndRedoOnAFullPage()
{
    constexpr int kObjects = 500;
    constexpr int kSteps = 50;
    const QTemporaryDir dir;
    DesignDocument document(dir.filePath(QStringLiteral("vorla1.fr3")));
    // Built on the document's first page; the band inserted there holds every memo.
    const NodePath page = document.report().pages.front().path;
    const NodePath band = document
                              .insert(page, {DesignDocument::newBand(ReportTemplate::BandKind::MasterData, 0, 1000)},
                                  QStringLiteral("Vložit pás"))
                              .front();
    std::vector<TemplateNode> memos;
    // Ten memos of 70 by 20 per row: memo 37 sits at x 490, y 60.
    for (int i = 0; i < kObjects; ++i)
        memos.push_back(DesignDocument::newMemo(
            QRectF(i % 10 * 70, i / 10 * 20, 70, 20), QStringLiteral("[frxDBDataset1.\"POPIS\"] %1").arg(i)));
    // All 500 memos go in with one insert call, under one step name.
    const std::vector<NodePath> objects = document.insert(band, std::move(memos), QStringLiteral("Vložit"));

    // Moves, text changes, inserts and deletes in turn: every kind of step the designer makes.
    for (int step = 0; step < kSteps; ++step) {
        // The target is step * 7 % 500, e.g. memo 28 at step 4; with 50 steps the index never
        // wraps, so it stays below 343.
        const NodePath& target = objects[step * 7 % kObjects];
        // The steps cycle through move, text change, insert and remove, which gives each kind 12
        // or 13 steps.
        switch (step % 4) {
        case 0:
            document.setGeometry({{target, QRectF(step, step, 70, 20)}}, QStringLiteral("Přesunout"));
            break;
        case 1:
            document.change(
                {{target, QStringLiteral("Text"), QStringLiteral("Krok %1").arg(step)}}, QStringLiteral("Text"));
            break;
        case 2:
            document.insert(band, {DesignDocument::newMemo(QRectF(0, 900, 70, 20), QStringLiteral("Nový"))},
                QStringLiteral("Vložit text"));
            break;
        case 3:
            document.remove({target}, QStringLiteral("Smazat"));
            break;
        }
    }

    // The two steps that filled the page stay done.
    const int steps = document.undoStack().count() - 2;
    std::vector<double> baseline, undo, redo, undoAndPage;
    // One whole-tree read per step measured, so the baseline has as many samples as undo.
    for (int step = 0; step < steps; ++step)
        baseline.push_back(seconds([&] { ReportTemplate::fromNode(document.root()); }));
    // These undoes take the document back to the two filling steps; the redoes after them bring
    // back every step, so the last loop can undo them all again.
    for (int step = 0; step < steps; ++step)
        undo.push_back(seconds([&] { document.undoStack().undo(); }));
    for (int step = 0; step < steps; ++step)
        redo.push_back(seconds([&] { document.undoStack().redo(); }));
    for (int step = 0; step < steps; ++step) {
        undoAndPage.push_back(seconds([&] {
            document.undoStack().undo();
            document.designPage(0);
        }));
    }
    // Turns seconds into milliseconds for the printed maximum.
    const auto max = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()) * 1e3; };
    std::printf(
        "undo of one step (%d steps), %d objects: %.3f ms median, %.3f ms max; redo: %.3f ms median, %.3f ms max; "
        "reading the whole tree again: %.3f ms; ratio undo/read %.2f (target < 16 ms each)\n",
        steps, kObjects, median(undo) * 1e3, max(undo), median(redo) * 1e3, max(redo), median(baseline) * 1e3,
        median(undo) / median(baseline));
    std::printf("undo and the design page the canvas draws after it: %.3f ms median, %.3f ms max\n",
        median(undoAndPage) * 1e3, max(undoAndPage));
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    openShippedTemplate();
    openTheDesignerWindow();
    undoAndRedoOnAFullPage();
    return 0;
}
