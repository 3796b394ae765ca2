/*
 * Writes prepared reports of framed Czech text to PDF with PdfExport::write and checks the output
 * with outside tools: page count and sizes through PdfFacts, extracted text through pdftotext, and
 * font embedding through pdffonts. The other tests cover failing and cancelled writes. A failure
 * must return an error naming the file, and a cancel must return an empty string. In both cases
 * the target folder must be left with no partial or temporary files.
 */
#include "report/engine/PdfExport.h"
#include "report/engine/PreparedReport.h"

#include "FileSizeLimit.h"
#include "PdfFacts.h"
#include "TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Many accented letters, so the text that pdftotext reads back shows whether every character came
// through the export.
const QString kCzech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");

// Pages of framed Czech text, the second one landscape.
PreparedReport czechPages(int pageCount)
{
    PreparedReport report;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    report.fonts.push_back(font);
    for (int p = 0; p < pageCount; ++p) {
        PreparedPage page;
        const bool landscape = p % 2 == 1;
        // A4 in pixels at 96 per inch: 210 mm is 793.7 px, which the first test reads back as 595
        // points (793.7 × 0.75 = 595.3); the landscape width becomes 842.
        page.size = landscape ? QSizeF(1122.52, 793.7) : QSizeF(793.7, 1122.52);
        // Thirty rows 22 px apart, the last ending at 40 + 29 × 22 + 20 = 698 px, inside both page
        // heights.
        for (int i = 0; i < 30; ++i) {
            PreparedItem item;
            item.rect = QRectF(40, 40 + i * 22, 400, 20);
            // Each text ends with page/item numbers, such as 2/30 for the last item of page 1,
            // which the first test looks for.
            item.text = QStringLiteral("%1 %2/%3").arg(kCzech).arg(p + 1).arg(i + 1);
            item.frameLines = 15;
            item.frameColor = Qt::black;
            item.alignment = i % 2 ? Qt::AlignRight : Qt::AlignLeft;
            page.items.push_back(item);
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

// Returns the program's standard output, or an empty string when it does not finish within 60 s or
// exits non-zero, so the callers' checks on that text fail instead of hanging.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}

class PdfExportTest : public QObject {
    Q_OBJECT

private slots:
    void pagesTextAndFontsReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("seznam.pdf");
        const PreparedReport report = czechPages(3);
        int lastProgress = 0;
        // The callback continues only while count is 3, so a wrong page count would stop the
        // export; lastProgress proves the final call reported all three pages done.
        QCOMPARE(PdfExport::write(report, path,
                     [&](int done, int count) {
                         lastProgress = done;
                         return count == 3;
                     }),
            QString());
        QCOMPARE(lastProgress, 3);

        const PdfFacts facts = PdfFacts::read(path);
        QVERIFY2(facts.valid, qPrintable(facts.error));
        QCOMPARE(facts.pages.size(), 3);
        QCOMPARE(qRound(facts.pages[0].size.width()), 595);
        QCOMPARE(qRound(facts.pages[1].size.width()), 842);

        const QString text = run("pdftotext", {"-layout", path, "-"});
        QVERIFY2(text.contains(kCzech + " 2/30"), qPrintable(text.left(400)));
        const QString fonts = run("pdffonts", {path});
        // pdffonts prints two header lines and then one row per font; each row must show yes in
        // the emb column, with any sub and uni values, so every font is embedded.
        const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        for (const QString& row : rows)
            QVERIFY2(
                row.contains(QRegularExpression(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)")), qPrintable(row));
    }

    void failuresSayWhyAndLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addRow("folder is a file") << "notAFolder";
        QTest::addRow("disk full") << "full";
        QTest::addRow("read-only folder") << "readOnly";
    }
    void failuresSayWhyAndLeaveTheOldFile()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QString folder = dir.path();
        if (fault == "notAFolder") {
            // The folder becomes a regular file, so the PDF would have to be created inside a
            // file.
            folder = TestFiles::write(dir.filePath("soubor"), "x");
        } else if (fault == "readOnly") {
            // Root ignores permission bits, so the write would succeed there.
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QString path = folder + "/seznam.pdf";
        // An existing file that a failing write must leave as it was.
        if (fault == "full")
            TestFiles::write(path, "old");

        QString error;
        {
            // The limit lives only inside this block, so it is gone before the checks read any
            // file.
            std::optional<FileSizeLimit> limit;
            if (fault == "full")
                limit.emplace(4096);
            error = PdfExport::write(czechPages(20), path);
        }
        // Gives write access back so the folder can be listed and QTemporaryDir can remove it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.contains("seznam.pdf"), qPrintable(error));
        if (fault == "full")
            QCOMPARE(TestFiles::read(path), QByteArray("old"));
        // Hidden files are listed too, so no temporary file may remain beside the target.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left,
            fault == "notAFolder" ? QStringList {"soubor"}
                : fault == "full" ? QStringList {"seznam.pdf"}
                                  : QStringList {});
    }

    void cancelLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("seznam.pdf");
        // The callback returns false once two pages are done; a cancel is not an error, so write
        // returns an empty string and must leave no file behind.
        QCOMPARE(PdfExport::write(czechPages(3), path, [](int done, int) { return done < 2; }), QString());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(PdfExportTest)
#include "PdfExportTest.moc"
