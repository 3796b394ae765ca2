#include "documents/pagepdf/PdfAppend.h"

#include "documents/pagepdf/FilePipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {
const QString kMergedName = QStringLiteral("_oba.pdf");

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString reason(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Without recovery a damaged file is refused instead of being patched up with pages missing.
void open(QPDF& pdf, const QString& path)
{
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processFile(QFile::encodeName(path).constData());
    pdf.getAllPages();
    if (pdf.anyWarnings())
        throw std::runtime_error(pdf.getWarnings().front().what());
}

void writeMerged(const QString& slotFilePath, const QString& pagePdfPath, QFile& merged)
{
    QPDF slot;
    try {
        open(slot, slotFilePath);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Doklad %1 je poškozený, strana k němu nebyla připojena: %2").arg(slotFilePath, reason(e)));
    }
    // The page's objects are copied from it while the result is written, so it lives as long.
    QPDF page;
    try {
        open(page, pagePdfPath);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Stranu %1 nelze přečíst: %2").arg(pagePdfPath, reason(e)));
    }
    try {
        QPDFPageDocumentHelper slotPages(slot);
        for (QPDFPageObjectHelper& pageObject : QPDFPageDocumentHelper(page).getAllPages())
            slotPages.addPage(pageObject, false);
        if (!merged.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(merged.errorString().toStdString());
        FilePipeline output(merged, "slot file");
        QPDFWriter writer(slot);
        writer.setOutputPipeline(&output);
        // Stream data is copied as it is stored: nothing is decoded and compressed again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        merged.close();
        if (slot.anyWarnings() || page.anyWarnings())
            throw std::runtime_error((slot.anyWarnings() ? slot.getWarnings() : page.getWarnings()).front().what());
    } catch (const std::exception& e) {
        merged.close();
        merged.remove();
        fail(QStringLiteral("Stranu nelze připojit k dokladu %1: %2").arg(slotFilePath, reason(e)));
    }
}
}

void PdfAppend::append(const QString& slotFilePath, const QString& pagePdfPath)
{
    if (!QFile::exists(slotFilePath)) {
        if (!QFile::rename(pagePdfPath, slotFilePath))
            fail(QStringLiteral("Stranu %1 nelze přesunout do dokladu %2.").arg(pagePdfPath, slotFilePath));
        return;
    }
    QFile merged(QFileInfo(slotFilePath).dir().filePath(kMergedName));
    writeMerged(slotFilePath, pagePdfPath, merged);
    // rename() replaces the slot file in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(merged.fileName()).constData(), QFile::encodeName(slotFilePath).constData())
        != 0) {
        const QString reason = qt_error_string(errno);
        merged.remove();
        fail(QStringLiteral("Spojený doklad nelze přejmenovat na %1: %2").arg(slotFilePath, reason));
    }
    // The page is in the slot file now; a page PDF that cannot be deleted is replaced by the next
    // page's, so the append stays done.
    QFile::remove(pagePdfPath);
}
