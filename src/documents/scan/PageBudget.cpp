/*
 * Turns a page's size and needs into a refusal text for the user. Three checks run in a fixed
 * order: the largest picture side, then free memory, then free disk. Only the first failed check
 * is reported, and every refusal ends with the same hint to lower the resolution or area. A free
 * amount below zero skips its check, so an unknown figure never refuses a page.
 */
#include "documents/scan/PageBudget.h"

#include <QDir>
#include <QLocale>

namespace {
// JPEG, in which the page PDF keeps a photographic page, holds no picture larger than this.
constexpr int kLargestSide = 65500;

// Rounds up to whole decimal megabytes, so 1,000,001 bytes shows as 2 MB. The number is formatted
// in the user's locale.
QString megabytes(qint64 bytes)
{
    return QLocale().toString((bytes + 999'999) / 1'000'000);
}
}

QString PageBudget::refusal(const Page& page, qint64 memoryFree, qint64 diskFree, const QString& folder)
{
    const QString size = QStringLiteral("Stránka %1 × %2 bodů").arg(page.width).arg(page.height);
    const QString lower = QStringLiteral(" Zvolte nižší rozlišení nebo menší oblast skenování.");
    // The side limit comes first because no amount of free memory or disk can make such a page
    // fit.
    if (page.width > kLargestSide || page.height > kLargestSide)
        return size + QStringLiteral(" je větší, než pojme PDF (nejvýše %1 bodů na stranu).").arg(kLargestSide) + lower;
    if (memoryFree >= 0 && page.memory > memoryFree)
        return size
            + QStringLiteral(" potřebuje %1 MB paměti, volných je jen %2 MB.")
                  .arg(megabytes(page.memory), megabytes(memoryFree))
            + lower;
    if (diskFree >= 0 && page.disk > diskFree)
        return size
            + QStringLiteral(" potřebuje %1 MB na disku, ve složce „%2“ je volných jen %3 MB.")
                  .arg(megabytes(page.disk), QDir::toNativeSeparators(folder), megabytes(diskFree))
            + lower;
    return {};
}
