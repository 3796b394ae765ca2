/*
 * Checks PagePdf::write from outside. Each test saves a bitmap into one temporary folder and has
 * it turned into a single-page PDF. The result is then read with PdfFacts or rendered with
 * QPdfDocument. The data-driven tests pair an input image with what the written page must show:
 * the filter, colour space, bit depth and size limit, or the rectangle the image must cover. The
 * helpers reuse one bitmap name and one PDF name, so each test overwrites what the previous one
 * left. The failure tests require that a refused bitmap or an unwritable target leaves no PDF
 * behind.
 */
#include "PageImages.h"
#include "PdfFacts.h"
#include "TestFiles.h"

#include "documents/pagepdf/PagePdf.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// Page PDFs as a reader sees them: the page, how its image is stored, and what it renders to.
class PagePdfTest : public QObject {
    Q_OBJECT

private:
    // Made once for the whole test object, so files stay between test functions and data rows
    // until a later write replaces them.
    QTemporaryDir m_dir;

    QString bitmap(const QImage& image) const
    {
        // Always the same name, so each call overwrites the previous bitmap and a test holds only
        // one at a time.
        const QString path = m_dir.filePath(QStringLiteral("_str.bmp"));
        if (!image.save(path, "BMP"))
            QTest::qFail("cannot write the bitmap", __FILE__, __LINE__);
        return path;
    }
    QString pdfPath() const { return m_dir.filePath(QStringLiteral("_str.pdf")); }

    // The page as a viewer shows it on white paper, one pixel a point.
    static QImage rendered(const QString& pdf)
    {
        // Page 0 is rendered at 595 x 842, the page's size in points, so one image pixel is one
        // point.
        QPdfDocument document;
        document.load(pdf);
        QImage paper(595, 842, QImage::Format_RGB32);
        paper.fill(Qt::white);
        // Painting the render over white makes any area the renderer leaves transparent count as
        // paper.
        QPainter(&paper).drawImage(0, 0, document.render(0, paper.size()));
        return paper;
    }

    // Mean difference of the channels after both are reduced to a thumbnail: small for JPEG's
    // loss, large for a wrong colour space or inverted bits.
    static double difference(const QImage& a, const QImage& b)
    {
        // 60 x 85 keeps close to the page images' aspect (827 / 1169 is 0.707, 60 / 85 is 0.706).
        // Averaging over such large blocks smooths away JPEG noise but keeps a colour cast or an
        // inverted page.
        const QSize thumb(60, 85);
        const auto reduced = [thumb](const QImage& image) {
            // Converting to RGB32 first lets mono, grey and RGB888 images be compared pixel by
            // pixel with the same channel reads.
            return image.convertToFormat(QImage::Format_RGB32)
                .scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const QImage x = reduced(a);
        const QImage y = reduced(b);
        double sum = 0;
        for (int row = 0; row < thumb.height(); ++row) {
            for (int col = 0; col < thumb.width(); ++col) {
                const QRgb p = x.pixel(col, row);
                const QRgb q = y.pixel(col, row);
                // Each term is an absolute difference of one 0..255 channel, so one pixel adds
                // 0..765.
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        }
        // Divides by the number of channel samples, 3 x 60 x 85 = 15300, giving a mean per channel
        // in 0..255.
        return sum / (3.0 * thumb.width() * thumb.height());
    }

private slots:
    void encodesByContent_data()
    {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("colourSpace");
        QTest::addColumn<int>("bits");
        // An exclusive upper bound on the written file's size in bytes.
        QTest::addColumn<int>("maxBytes");

        // About 100 dpi: big enough for compression to show, small enough to stay quick.
        const QSize a4(827, 1169);
        // The photo rows expect JPEG and the letter rows a one-bit Flate image, whatever pixel
        // format the bitmap was saved in. The encoding must follow the content, not the BMP's
        // format.
        const QImage photo = PageImages::photo(a4);
        const QImage letter = PageImages::letter(a4);
        const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
        // At most a third of the raw pixels: 2.9 MB in colour, 967 kB in grey, 121 kB at one bit.
        QTest::addRow("colour, 24 bit") << photo.convertToFormat(QImage::Format_RGB888) << "/DCTDecode"
                                        << "/DeviceRGB" << 8 << 967'000;
        QTest::addRow("grey, 8 bit") << grey << "/DCTDecode"
                                     << "/DeviceGray" << 8 << 322'000;
        // A grey picture stored as 24-bit RGB must still come out as one-channel DeviceGray under
        // the grey size limit.
        QTest::addRow("grey, 24 bit") << grey.convertToFormat(QImage::Format_RGB888) << "/DCTDecode"
                                      << "/DeviceGray" << 8 << 322'000;
        QTest::addRow("line art, 1 bit") << letter.convertToFormat(QImage::Format_Mono) << "/FlateDecode"
                                         << "/DeviceGray" << 1 << 40'000;
        // Line art stored with 8 or 24 bits per pixel is expected to be reduced to one bit, as the
        // 1-bit row is.
        QTest::addRow("line art, 8 bit") << letter.convertToFormat(QImage::Format_Grayscale8) << "/FlateDecode"
                                         << "/DeviceGray" << 1 << 40'000;
        QTest::addRow("line art, 24 bit") << letter.convertToFormat(QImage::Format_RGB888) << "/FlateDecode"
                                          << "/DeviceGray" << 1 << 40'000;
        QImage inverted = letter.convertToFormat(QImage::Format_Mono);
        inverted.invertPixels();
        // With inverted indices and this palette, the rendered page is compared with the image as
        // its palette shows it. A writer that ignored the palette order would produce an inverted
        // page and fail the difference check.
        inverted.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        QTest::addRow("line art, 1 bit, white first in the palette") << inverted << "/FlateDecode"
                                                                     << "/DeviceGray" << 1 << 40'000;
    }

    void encodesByContent()
    {
        QFETCH(QImage, page);
        QFETCH(QString, filter);
        QFETCH(QString, colourSpace);
        QFETCH(int, bits);
        QFETCH(int, maxBytes);

        // A stale file at the target must be replaced, not kept or extended: the checks below
        // expect exactly one page.
        TestFiles::write(pdfPath(), "an earlier page");
        QVERIFY(PagePdf::write(bitmap(page), pdfPath()));

        const PdfFacts pdf = PdfFacts::read(pdfPath());
        QVERIFY2(pdf.valid, qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 1);
        const PdfFacts::Page& written = pdf.pages.first();
        // 595 x 842 points is A4 (210 mm is 8.27 in, times 72 points per inch), whatever the
        // bitmap's size.
        QCOMPARE(written.size, QSizeF(595, 842));
        // The embedded image keeps the bitmap's pixel size, so it is not resampled to fit the
        // page.
        QCOMPARE(QSize(written.imageWidth, written.imageHeight), page.size());
        QCOMPARE(written.filter, filter);
        QCOMPARE(written.colourSpace, colourSpace);
        QCOMPARE(written.bitsPerComponent, bits);
        const QString author = QStringLiteral("zAvivure");
        // QMap comparison is exact, so any extra info entry, such as a title or a date, fails
        // here.
        QCOMPARE(pdf.info, (QMap<QString, QString> {{"/Author", author}, {"/Subject", author}, {"/Creator", author}}));
        QVERIFY2(QFileInfo(pdfPath()).size() < maxBytes, qPrintable(QString::number(QFileInfo(pdfPath()).size())));
        const double off = difference(rendered(pdfPath()), page);
        // The message carries the measured difference, so a near miss can be told from a gross
        // error.
        QVERIFY2(off < 6, qPrintable(QString::number(off)));
    }

    void fitsAndCentres_data()
    {
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QRect>("shown"); // on the page, one pixel a point

        // Tall: the scale is 842 / 1000 = 0.842, giving 200 x 0.842 = 168.4 points wide, centred
        // at (595 - 168.4) / 2 = 213.3.
        QTest::addRow("tall") << QSize(200, 1000) << QRect(213, 0, 168, 842);
        // Wide: the scale is 595 / 1000 = 0.595, giving 200 x 0.595 = 119 points high, centred at
        // (842 - 119) / 2 = 361.5.
        QTest::addRow("wide") << QSize(1000, 200) << QRect(0, 361, 595, 119);
        // A small bitmap is scaled up by 842 / 100 = 8.42 to 421 x 842 and centred at (595 - 421)
        // / 2 = 87. It fills the page rather than keeping its pixel size.
        QTest::addRow("small, scaled up") << QSize(50, 100) << QRect(87, 0, 421, 842);
    }

    void fitsAndCentres()
    {
        QFETCH(QSize, bitmap);
        QFETCH(QRect, shown);

        // All black, so every dark pixel in the render belongs to the image.
        QImage black(bitmap, QImage::Format_RGB888);
        black.fill(Qt::black);
        QVERIFY(PagePdf::write(this->bitmap(black), pdfPath()));

        const QImage page = rendered(pdfPath());
        QRect dark;
        // Builds the bounding box of all pixels darker than mid grey. Uniting with 1 x 1
        // rectangles grows the initially null QRect.
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128)
                    dark |= QRect(x, y, 1, 1);
            }
        }
        // Each edge may be one point off, allowing for anti-aliased borders and fractional
        // positions such as 213.3 or 361.5.
        for (int edge = 0; edge < 4; ++edge) {
            const int got[] = {dark.left(), dark.top(), dark.right(), dark.bottom()};
            const int want[] = {shown.left(), shown.top(), shown.right(), shown.bottom()};
            QVERIFY2(std::abs(got[edge] - want[edge]) <= 1,
                qPrintable(QStringLiteral("shown %1,%2 %3x%4")
                               .arg(dark.x())
                               .arg(dark.y())
                               .arg(dark.width())
                               .arg(dark.height())));
        }
    }

    void refusesInvalidBitmap_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no bitmap file at all

        QImage page(300, 400, QImage::Format_RGB888);
        page.fill(Qt::white);
        // A real 300 x 400 BMP held in memory, from which the cut rows are taken.
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "BMP");

        // A null array means no file is written at all, while the empty but non-null one yields a
        // zero-byte file. The test tells them apart with isNull.
        QTest::addRow("missing") << QByteArray();
        QTest::addRow("empty") << QByteArray("");
        QTest::addRow("garbage") << QByteArray(5000, 'x');
        // Drops the last 100 bytes of pixel data, so the header promises more than the file holds.
        QTest::addRow("cut short") << bmp.left(bmp.size() - 100);
        // 54 bytes is the 14-byte file header plus the 40-byte info header, so only the pixels are
        // missing.
        QTest::addRow("header only") << bmp.left(54);
    }

    void refusesInvalidBitmap()
    {
        QFETCH(QByteArray, content);

        const QString path = m_dir.filePath(QStringLiteral("_str.bmp"));
        // Earlier tests leave a bitmap at this path, so it is removed for the missing row to
        // really have no file.
        QFile::remove(path);
        if (!content.isNull())
            TestFiles::write(path, content);
        // A stale PDF at the target must be gone after a refusal, not left in place.
        TestFiles::write(pdfPath(), "an earlier page");

        QVERIFY(!PagePdf::write(path, pdfPath()));
        QVERIFY(!QFile::exists(pdfPath()));
    }

    void throwsWhenPdfCannotBeWritten()
    {
        QImage page(100, 100, QImage::Format_RGB888);
        page.fill(Qt::white);
        // The subfolder is never created, so the PDF cannot be written. Unlike a bad bitmap, which
        // gives false, this must throw.
        const QString pdf = m_dir.filePath(QStringLiteral("missing/_str.pdf"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PagePdf::write(bitmap(page), pdf));
        // No partial file may remain after the throw.
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(PagePdfTest)
#include "PagePdfTest.moc"
