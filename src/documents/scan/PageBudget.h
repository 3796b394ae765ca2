#pragma once

#include <QString>

// Whether a page of a given size can be scanned here at all, decided before it is read: the
// memory and the disk it takes against what is free, and the largest picture a page PDF holds.
namespace PageBudget {
struct Page {
    int width = 0;
    int height = 0;
    qint64 memory = 0; // bytes held while the page is read
    qint64 disk = 0; // bytes of its bitmap file
};

// "" when the page fits; else the reason for the user, naming the page's size and suggesting a
// lower resolution. A free amount below 0 is unknown and not held against the page.
QString refusal(const Page& page, qint64 memoryFree, qint64 diskFree, const QString& folder);
}
