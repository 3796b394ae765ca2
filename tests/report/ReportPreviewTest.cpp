/*
 * Drives the report preview window through real key presses, mouse clicks and a wheel event over a
 * three-page order list built by pagesOf, and checks what each view then shows. Each test builds a
 * ReportPreview from a PreparedReport, shows it and waits until the window is active before
 * sending input, because key clicks go to the active window. Widgets are found by object name
 * through child. MessageHook records message boxes, so a test can require that none or exactly one
 * appeared. The export test answers the save dialog with ModalAnswer and reads the written file
 * back with command-line tools.
 */
#include "ModalAnswer.h"

#include "common/MessageHook.h"
#include "report/engine/PreparedReport.h"
#include "report/preview/PageView.h"
#include "report/preview/ReportPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Pages of one text item a line: the texts given, one list a page; the second page is portrait.
PreparedReport pagesOf(const QList<QStringList>& pages)
{
    // Each page gets one text item per line, 22 pixels apart from top 40, so the first line of a
    // page sits at 40 and the second at 62; the find test compares against these tops.
    PreparedReport report;
    report.fonts.emplace_back(QStringLiteral("Arial"));
    report.fonts.back().setPixelSize(13);
    for (const QStringList& texts : pages) {
        PreparedPage page;
        // Counts the pages already added, so only the second list (index 1) gets the portrait 794
        // × 1123 size; the first and third pages are landscape.
        const bool landscape = report.pages.size() != 1;
        page.size = landscape ? QSizeF(1123, 794) : QSizeF(794, 1123);
        qreal top = 40;
        for (const QString& text : texts) {
            PreparedItem item;
            item.rect = {38, top, 300, 20};
            item.text = text;
            item.color = Qt::black;
            page.items.push_back(item);
            top += 22;
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

PreparedReport orders()
{
    return pagesOf({{QStringLiteral("Seznam zakázek"), QStringLiteral("Z-001 Alfa s.r.o.")},
        {QStringLiteral("Z-002 Beta a.s."), QStringLiteral("Z-003 Gama")},
        {QStringLiteral("Z-004 Alfa s.r.o."), QStringLiteral("Strana 3 z 3")}});
}

// Looks up a widget by object name and aborts the whole test run with qFatal when it is missing,
// so callers can dereference the result without checks.
template <typename T> T* child(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

}

class ReportPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void navigatesByButtonsKeysAndThePageBox()
    {
        ReportPreview preview(orders());
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        auto* pageBox = child<QSpinBox>(preview, "pageBox");
        QList<int> trail;
        // Runs one input action, records the zero-based page it leaves shown, and checks that the
        // one-based page box and the page view follow.
        const auto step = [&](const std::function<void()>& action) {
            action();
            trail << preview.currentPage();
            // Every view of the page agrees.
            QCOMPARE(pageBox->value(), preview.currentPage() + 1);
            QCOMPARE(child<PageView>(preview, "pageView")->page(), preview.currentPage());
        };

        step([&] { QTest::mouseClick(child<QToolButton>(preview, "nextButton"), Qt::LeftButton); });
        step([&] { QTest::keyClick(&preview, Qt::Key_End); });
        step([&] { QTest::mouseClick(child<QToolButton>(preview, "nextButton"), Qt::LeftButton); });
        step([&] { QTest::keyClick(&preview, Qt::Key_PageUp); });
        step([&] { QTest::keyClick(&preview, Qt::Key_Home); });
        step([&] {
            pageBox->setFocus();
            pageBox->selectAll();
            QTest::keyClicks(pageBox, QStringLiteral("3"));
            QTest::keyClick(pageBox, Qt::Key_Return);
        });
        // From page 0, Next gives 1, End gives 2, Next on the last page stays at 2, PageUp gives
        // 1, Home gives 0, and typing 3 into the page box gives index 2.
        QCOMPARE(trail, QList<int>({1, 2, 2, 1, 0, 2}));
        QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("z 3"));
        // On the last page only going back is possible.
        QVERIFY(!child<QToolButton>(preview, "nextButton")->isEnabled());
        QVERIFY(child<QToolButton>(preview, "previousButton")->isEnabled());
    }

    void anEmptyReportShowsAnEmptyPreviewAndTheNotice()
    {
        MessageHook hook;
        // An empty PreparedReport has zero pages, so the count reads "z 0" and every action that
        // needs a page is disabled.
        ReportPreview preview(PreparedReport {});
        preview.setNotice(QStringLiteral("Návrhář sestav není k dispozici."));
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QVERIFY(child<QLabel>(preview, "noticeLabel")->isVisible());
        QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("z 0"));
        for (const char* name : {"nextButton", "printButton", "exportPdfButton", "exportXlsxButton"})
            QVERIFY2(!child<QToolButton>(preview, name)->isEnabled(), name);
        // End with no pages must neither move anything nor raise a message box; the final hook
        // check covers that.
        QTest::keyClick(&preview, Qt::Key_End);
        preview.setNotice({});
        QVERIFY(!child<QLabel>(preview, "noticeLabel")->isVisible());
        QVERIFY(hook.shown().isEmpty());
    }

    void findGoesRoundAllPagesAndHighlightsTheHit()
    {
        MessageHook hook;
        ReportPreview preview(orders());
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        auto* view = child<PageView>(preview, "pageView");
        // Writes each highlight as one-based page@top, so "3@40" is the first line of page 3.
        const auto hitsShown = [&] {
            QStringList shown;
            for (const QRectF& rect : view->highlights())
                shown << QStringLiteral("%1@%2").arg(preview.currentPage() + 1).arg(rect.top());
            return shown.join(u' ');
        };

        // Moves to the second page, which has no match, so the first hit must come from a later
        // page.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(child<QLineEdit>(preview, "findEdit")->hasFocus());
        // Found from the page shown on, regardless of case, then round to the first page.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("alfa"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(hitsShown(), QStringLiteral("3@40"));
        QTest::keyClick(&preview, Qt::Key_F3);
        // F3 wraps past the last page back to page 1, where the match is the second line at top
        // 62; Shift+F3 then steps back to page 3.
        QCOMPARE(hitsShown(), QStringLiteral("1@62"));
        QTest::keyClick(&preview, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(hitsShown(), QStringLiteral("3@40"));
        QVERIFY(hook.shown().isEmpty());

        child<QLineEdit>(preview, "findEdit")->setText(QStringLiteral("Delta"));
        // A miss shows exactly one message box, clears the highlights and leaves the current page
        // where it was, index 2.
        QTest::keyClick(&preview, Qt::Key_F3);
        QCOMPARE(hook.texts(), QStringList({u"Text „Delta“ nebyl nalezen."_qs}));
        QCOMPARE(hitsShown(), QString());
        QCOMPARE(preview.currentPage(), 2);
    }

    void zoomFitsThePageWidthFirst()
    {
        ReportPreview preview(orders());
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        auto* view = child<PageView>(preview, "pageView");
        // The viewport width is the room the paper must fit: fitting the width leaves at most 40
        // pixels spare and no horizontal scrolling.
        const qreal room = view->viewport()->width();
        QVERIFY2(view->paperRect().width() <= room && view->paperRect().width() > room - 40,
            qPrintable(QStringLiteral("%1 of %2").arg(view->paperRect().width()).arg(room)));
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);

        QTest::mouseClick(child<QToolButton>(preview, "wholePageButton"), Qt::LeftButton);
        QVERIFY(view->paperRect().height() <= view->viewport()->height());
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);

        const qreal whole = view->zoom();
        // One Ctrl+wheel notch upward, an angle delta of 120, should zoom in from the whole-page
        // zoom.
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, {0, 120}, Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(view->zoom() > whole);
        // Ctrl+0 resets to 100 %, shown in both the zoom value and the label.
        QTest::keyClick(&preview, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(child<QLabel>(preview, "zoomLabel")->text(), QStringLiteral("100 %"));
    }

    void exportsToTheChosenFile_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("readBack");
        // Ctrl+Shift+E exports XLSX, read back by printing the first worksheet's XML with unzip;
        // Ctrl+E exports PDF, read back as text with pdftotext. The first entry is the program and
        // %1 marks where the exported path goes, so both tools must be on the path.
        QTest::newRow("xlsx") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << u"xlsx"_qs
                              << QStringList {u"unzip"_qs, u"-p"_qs, u"%1"_qs, u"xl/worksheets/sheet1.xml"_qs};
        QTest::newRow("pdf") << Qt::KeyboardModifiers(Qt::ControlModifier) << u"pdf"_qs
                             << QStringList {u"pdftotext"_qs, u"%1"_qs, u"-"_qs};
    }
    void exportsToTheChosenFile()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, suffix);
        QFETCH(QStringList, readBack);
        MessageHook hook;
        QTemporaryDir dir;
        // Chosen without a suffix; the reader later looks for this path plus "." and the suffix.
        const QString path = dir.filePath(QStringLiteral("seznam"));
        ReportPreview preview(orders());
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        {
            // Answers the file dialog the export opens: the proposed name must be the report's
            // first text plus the suffix, and then the temporary path is chosen. The block scope
            // ends the answer before the file is read.
            const ModalAnswer answer([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Seznam zakázek."_qs + suffix);
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the choice
            });
            QTest::keyClick(&preview, Qt::Key_E, modifiers);
            QVERIFY(answer.succeeded());
        }
        // A failed export would show a message, so none may have been recorded.
        QCOMPARE(hook.texts(), QStringList());
        QProcess reader;
        const QString program = readBack.takeFirst();
        readBack.replaceInStrings(u"%1"_qs, path + u'.' + suffix);
        reader.start(program, readBack);
        // Fails when the reader cannot start or runs past the default timeout.
        QVERIFY(reader.waitForFinished());
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        // The last row's text lies on page 3, so finding it shows that more than the first page
        // was exported.
        QVERIFY2(text.contains(u"Z-004 Alfa s.r.o."_qs), qPrintable(text));
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "ReportPreviewTest.moc"
