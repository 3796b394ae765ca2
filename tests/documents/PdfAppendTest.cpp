/*
 * Tests PdfAppend::append, which adds a single-page PDF made by PagePdf to the end of a slot file
 * and consumes the page file. Each test gets a fresh folder from init(). page() rewrites the same
 * page path each time and marks each page by its image width, so the page order in the slot can be
 * read back with PdfFacts. The failure rows damage one of the files before the third append. Both
 * files must then stay byte for byte as they were, and no further file may remain.
 */
#include "PdfFacts.h"
#include "TestFiles.h"

#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PdfAppend.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

// A slot file built page by page, and what a failed append leaves behind.
class PdfAppendTest : public QObject {
    Q_OBJECT

private:
    // A unique_ptr so that init() can replace the folder before each test, so every test starts
    // without a slot file.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString slotPath() const { return m_dir->filePath(QStringLiteral("84.pdf")); }
    QString pagePath() const { return m_dir->filePath(QStringLiteral("_str.pdf")); }

    // A page PDF told apart from others by its image's width.
    QString page(int width) const
    {
        QImage image(width, 400, QImage::Format_Mono);
        // Every pixel is set to index 1. Only the width matters, as the mark that tells pages
        // apart.
        image.fill(1);
        const QString bitmap = m_dir->filePath(QStringLiteral("_str.bmp"));
        image.save(bitmap, "BMP");
        if (!PagePdf::write(bitmap, pagePath()))
            QTest::qFail("no page PDF", __FILE__, __LINE__);
        return pagePath();
    }

    static QList<int> imageWidths(const PdfFacts& pdf)
    {
        QList<int> widths;
        for (const PdfFacts::Page& page : pdf.pages)
            widths << page.imageWidth;
        return widths;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void firstPageIsMoved()
    {
        // With no slot file yet, the first append must move the page file as it is: the slot's
        // bytes equal the page's.
        const QByteArray written = TestFiles::read(page(100));

        PdfAppend::append(slotPath(), pagePath());

        QCOMPARE(TestFiles::read(slotPath()), written);
        QVERIFY(!QFile::exists(pagePath()));
    }

    void keepsScanningOrder()
    {
        QByteArray firstImage;
        for (int width : {100, 200, 300}) {
            page(width);
            // The first page's image digest is taken before append consumes the page file.
            if (firstImage.isEmpty())
                firstImage = PdfFacts::read(pagePath()).pages.first().imageDigest;
            PdfAppend::append(slotPath(), pagePath());
            QVERIFY(!QFile::exists(pagePath()));
        }

        const PdfFacts slot = PdfFacts::read(slotPath());
        QVERIFY2(slot.valid, qPrintable(slot.error));
        QCOMPARE(imageWidths(slot), (QList<int> {100, 200, 300}));
        for (const PdfFacts::Page& page : slot.pages)
            QCOMPARE(page.size, QSizeF(595, 842));
        // Earlier pages are copied as stored, not decoded and compressed again.
        QCOMPARE(slot.pages.first().imageDigest, firstImage);
        QCOMPARE(slot.info.value("/Author"), QStringLiteral("zAvivure"));
        // No file of this name may remain after the appends. failedAppendKeepsBothFiles checks the
        // same after a failure.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("_oba.pdf"))));
    }

    void failedAppendKeepsBothFiles_data()
    {
        QTest::addColumn<QString>("damaged"); // "slot" or "page"
        QTest::addColumn<int>("keptPercent"); // of the damaged file's bytes, -1 for garbage

        QTest::addRow("slot file cut short") << "slot" << 70;
        QTest::addRow("slot file empty") << "slot" << 0;
        QTest::addRow("slot file no PDF") << "slot" << -1;
        QTest::addRow("page PDF cut short") << "page" << 70;
        QTest::addRow("page PDF no PDF") << "page" << -1;
    }

    void failedAppendKeepsBothFiles()
    {
        QFETCH(QString, damaged);
        QFETCH(int, keptPercent);

        // Two appends give a two-page slot, so the damaged-slot rows cut a real multi-page file.
        // The third page is left unappended.
        page(100);
        PdfAppend::append(slotPath(), pagePath());
        page(200);
        PdfAppend::append(slotPath(), pagePath());
        page(300);
        const QString path = damaged == QLatin1String("slot") ? slotPath() : pagePath();
        const QByteArray whole = TestFiles::read(path);
        // For a 10,000-byte file, 70 keeps the first 7,000 bytes and 0 leaves an empty file. -1
        // replaces the content with 3,000 '%' characters.
        TestFiles::write(path, keptPercent < 0 ? QByteArray(3000, '%') : whole.left(whole.size() * keptPercent / 100));
        // The snapshots are taken after the damage: the failed append must leave both files
        // untouched, not restore them.
        const QByteArray slotBefore = TestFiles::read(slotPath());
        const QByteArray pageBefore = TestFiles::read(pagePath());

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PdfAppend::append(slotPath(), pagePath()));

        QCOMPARE(TestFiles::read(slotPath()), slotBefore);
        QCOMPARE(TestFiles::read(pagePath()), pageBefore);
        // On failure the page file is not consumed.
        QVERIFY(QFile::exists(pagePath()));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("_oba.pdf"))));
    }
};

QTEST_MAIN(PdfAppendTest)
#include "PdfAppendTest.moc"
