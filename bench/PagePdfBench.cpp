// Page PDFs of A4 pages at 150 and 300 dpi against the uncompressed page (raw 24-bit pixels) in
// the same run, and appending one page to slot files of 1, 10 and 100 pages against the qpdf
// command line doing the same merge.

#include "BenchSupport.h"
#include "PageImages.h"

#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PdfAppend.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr int kRuns = 5;

QSize a4(int dpi)
{
    // This converts A4's 210 × 297 mm to pixels at 25.4 mm per inch. At 150 dpi it gives 1240 ×
    // 1754, and at 300 dpi 2480 × 3508.
    return QSize(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi));
}

// The uncompressed page as a plain export writes it: the bitmap's pixels as 24-bit RGB.
void writeUncompressed(const QString& bitmapPath, const QString& pdfPath)
{
    // Whatever format the bitmap was saved in is converted to three bytes per pixel.
    const QImage image = QImage(bitmapPath).convertToFormat(QImage::Format_RGB888);
    std::string pixels;
    pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    // Only width × 3 bytes of each scan line are copied, because QImage rows may carry alignment
    // padding that a packed PDF image stream must not contain.
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), std::size_t(image.width()) * 3);
    QPDF pdf;
    pdf.emptyPDF();
    // The pixel stream becomes an 8-bit DeviceRGB image XObject of the bitmap's size, named /Im0
    // in the page resources.
    QPDFObjectHandle picture = pdf.newStream(pixels);
    picture.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    picture.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    picture.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(image.width()));
    picture.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(image.height()));
    picture.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    picture.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", picture);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    // 595 × 842 points is A4 at 72 points per inch. The content stream's matrix scales the
    // unit-square image to cover that whole box.
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595, 842)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(std::string("q 595 0 0 842 0 0 cm /Im0 Do Q\n")));
    // false adds the page after any existing pages rather than before them.
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
    QPDFWriter writer(pdf, QFile::encodeName(pdfPath).constData());
    // Streams are written uncompressed, so the file size reflects the raw pixel bytes.
    writer.setCompressStreams(false);
    writer.write();
}

void copy(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

void pagePdfs(const QTemporaryDir& dir)
{
    std::printf("Page PDF of an A4 page (median of %d runs)\n", kRuns);
    std::printf("%-9s %4s %12s %12s %7s %10s %10s %6s\n", "page", "dpi", "ours bytes", "raw bytes", "ratio", "ours ms",
        "raw ms", "ratio");
    // One bitmap path and one output path serve every page kind. Each is overwritten before the
    // next page kind is measured.
    const QString bitmap = dir.filePath(QStringLiteral("_str.bmp"));
    const QString ours = dir.filePath(QStringLiteral("_str.pdf"));
    const QString raw = dir.filePath(QStringLiteral("raw.pdf"));
    for (int dpi : {150, 300}) {
        const QImage photo = PageImages::photo(a4(dpi));
        const struct {
            const char* name;
            QImage image;
        } pages[] = {
            {"colour", photo.convertToFormat(QImage::Format_RGB888)},
            {"grey", photo.convertToFormat(QImage::Format_Grayscale8)},
            {"line art", PageImages::letter(a4(dpi)).convertToFormat(QImage::Format_Mono)},
        };
        // Each page is saved as BMP once, then both writers read that same file kRuns times. The
        // byte sizes come from the files of the last run.
        for (const auto& page : pages) {
            page.image.save(bitmap, "BMP");
            std::vector<double> oursTimes;
            std::vector<double> rawTimes;
            for (int run = 0; run < kRuns; ++run) {
                oursTimes.push_back(seconds([&] { PagePdf::write(bitmap, ours); }));
                rawTimes.push_back(seconds([&] { writeUncompressed(bitmap, raw); }));
            }
            const qint64 oursBytes = QFileInfo(ours).size();
            const qint64 rawBytes = QFileInfo(raw).size();
            // The ratios are ours over raw, for bytes and for median times.
            std::printf("%-9s %4d %12lld %12lld %7.3f %10.1f %10.1f %6.2f\n", page.name, dpi, oursBytes, rawBytes,
                double(oursBytes) / rawBytes, median(oursTimes) * 1000, median(rawTimes) * 1000,
                median(oursTimes) / median(rawTimes));
        }
    }
}

void appends(const QTemporaryDir& dir)
{
    // A colour page at 150 dpi, as offices scan invoices.
    const QString bitmap = dir.filePath(QStringLiteral("_str.bmp"));
    const QString page = dir.filePath(QStringLiteral("page.pdf"));
    PageImages::photo(a4(150)).convertToFormat(QImage::Format_RGB888).save(bitmap, "BMP");
    // The one-page PDF is built once and then reused as the page appended in every measurement.
    PagePdf::write(bitmap, page);

    const QString slot = dir.filePath(QStringLiteral("84.pdf"));
    const QString work = dir.filePath(QStringLiteral("85.pdf"));
    const QString workPage = dir.filePath(QStringLiteral("_str.pdf"));
    const QString cliOut = dir.filePath(QStringLiteral("_oba_cli.pdf"));
    std::printf("\nAppending one page (%lld bytes) to an N-page slot file (median of %d runs)\n",
        QFileInfo(page).size(), kRuns);
    std::printf("%4s %12s %12s %12s %7s\n", "N", "slot bytes", "ours ms", "qpdf cli ms", "ratio");
    // pages counts what slot already holds, so going from 1 to 10 to 100 only appends the missing
    // pages instead of rebuilding the file each time.
    int pages = 0;
    for (int n : {1, 10, 100}) {
        while (pages < n) {
            // Each append is given a fresh copy of the page in workPage, leaving page itself
            // untouched for the qpdf runs.
            copy(page, workPage);
            PdfAppend::append(slot, workPage);
            ++pages;
        }
        std::vector<double> oursTimes;
        std::vector<double> cliTimes;
        for (int run = 0; run < kRuns; ++run) {
            // Each timed append works on a copy of slot, so slot stays at N pages and every run
            // starts from the same file.
            copy(slot, work);
            copy(page, workPage);
            oursTimes.push_back(seconds([&] { PdfAppend::append(work, workPage); }));
            // The qpdf time includes starting the process. It builds cliOut from all of slot's
            // pages followed by the page.
            cliTimes.push_back(seconds([&] {
                QProcess::execute(QStringLiteral("qpdf"),
                    {QStringLiteral("--empty"), QStringLiteral("--pages"), slot, page, QStringLiteral("--"), cliOut});
            }));
        }
        std::printf("%4d %12lld %12.1f %12.1f %7.2f\n", n, QFileInfo(slot).size(), median(oursTimes) * 1000,
            median(cliTimes) * 1000, median(oursTimes) / median(cliTimes));
    }
}
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // One temporary directory holds every file of both measurements and is removed when main
    // returns.
    QTemporaryDir dir;
    pagePdfs(dir);
    appends(dir);
    return 0;
}
