/*
 * Exercises PagePreview::showFile with a real page PDF written by PagePdf, and with a file that is
 * not a PDF. The modal preview is handled by a ModalAnswer callback that receives the window and
 * acts as the user: it checks the window's state, fits, zooms and closes it with Esc so that
 * showFile can return.
 */
#include "ModalAnswer.h"
#include "PageImages.h"

#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PagePreview.h"

#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// The preview as the user meets it after a page was scanned.
class PagePreviewTest : public QObject {
    Q_OBJECT

private slots:
    void showsPageMaximisedUntilEsc()
    {
        QTemporaryDir dir;
        const QString bitmap = dir.filePath(QStringLiteral("_str.bmp"));
        const QString pdf = dir.filePath(QStringLiteral("_str.pdf"));
        PageImages::letter(QSize(827, 1169)).save(bitmap, "BMP");
        QVERIFY(PagePdf::write(bitmap, pdf));

        ModalAnswer answer([](QWidget* modal) {
            QVERIFY(qobject_cast<PagePreview*>(modal));
            QVERIFY(QTest::qWaitForWindowExposed(modal));
            QVERIFY(modal->isMaximized());
            QCOMPARE(modal->windowTitle(), QStringLiteral("Náhled strany"));
            auto* view = modal->findChild<QPdfView*>(QStringLiteral("pdfView"));
            QCOMPARE(view->document()->pageCount(), 1);

            // Fitted to the width the page is taller than the window; zooming in makes it taller still.
            modal->findChild<QPushButton*>(QStringLiteral("fitWidthButton"))->click();
            // The scroll range appears only once the view has laid out the page, so the test waits
            // for it instead of reading it at once.
            QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
            const int fittedRange = view->verticalScrollBar()->maximum();
            // Ctrl+Plus must zoom in, which lengthens the scroll range beyond the fitted one.
            QTest::keyClick(modal, Qt::Key_Plus, Qt::ControlModifier);
            QTRY_VERIFY(view->verticalScrollBar()->maximum() > fittedRange);

            QTest::keyClick(modal, Qt::Key_Escape);
            // Esc must close the preview; only then does showFile return and answer.succeeded()
            // get checked.
            QVERIFY(!modal->isVisible());
        });
        PagePreview::showFile(pdf, nullptr);
        QVERIFY(answer.succeeded());
    }

    void refusesFileThatIsNoPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("_str.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no PDF");
        file.close();
        // Content that is not a PDF must make showFile throw rather than open an empty preview.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PagePreview::showFile(path, nullptr));
    }
};

QTEST_MAIN(PagePreviewTest)
#include "PagePreviewTest.moc"
