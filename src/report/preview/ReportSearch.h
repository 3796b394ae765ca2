#pragma once

#include <QString>

#include <vector>

struct PreparedReport;

// Finding a text over all pages of a prepared report, as the preview's find does.
namespace ReportSearch {

struct Hit {
    int page = 0;
    int item = 0; // index into the page's items

    friend bool operator==(const Hit&, const Hit&) = default;
};

// The text items holding the text, regardless of case, page by page in drawing order. A text broken
// over lines is found across the break too.
std::vector<Hit> findAll(const PreparedReport& report, const QString& text);

}
