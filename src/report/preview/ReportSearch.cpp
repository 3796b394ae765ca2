/*
 * Scans pages in order and each page's items by index, so hits come sorted by page then item,
 * which the preview's find relies on. Non-text and empty items are skipped.
 */
#include "report/preview/ReportSearch.h"

#include "report/engine/PreparedReport.h"

namespace ReportSearch {

std::vector<Hit> findAll(const PreparedReport& report, const QString& text)
{
    std::vector<Hit> hits;
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return hits;
    for (std::size_t page = 0; page < report.pages.size(); ++page) {
        const auto& items = report.pages[page].items;
        for (std::size_t item = 0; item < items.size(); ++item) {
            const PreparedItem& candidate = items[item];
            if (candidate.kind != PreparedItem::Kind::Text || candidate.text.isEmpty())
                continue;
            // Word wrap put line breaks where the template had spaces.
            if (candidate.text.simplified().contains(wanted, Qt::CaseInsensitive))
                hits.push_back({int(page), int(item)});
        }
    }
    return hits;
}

}
