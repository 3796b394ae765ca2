/*
 * Counts a PDF's pages from memory with recovery off and any warning taken as failure, so damaged
 * bytes give nullopt rather than a patched-up count; any qpdf exception does the same.
 */
#include "documents/pagepdf/PdfPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

std::optional<int> PdfPages::count(const QByteArray& pdf)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.setAttemptRecovery(false);
        document.processMemoryFile("doklad", pdf.constData(), std::size_t(pdf.size()));
        const auto pages = QPDFPageDocumentHelper(document).getAllPages();
        if (document.anyWarnings())
            return std::nullopt;
        return int(pages.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
