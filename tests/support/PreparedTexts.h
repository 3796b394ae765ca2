#pragma once

#include "report/engine/PreparedReport.h"

#include <QStringList>

// The texts of a prepared report in drawing order, page after page. Only for tests that link the
// report engine.
inline QStringList preparedTexts(const PreparedReport& report)
{
    QStringList result;
    for (const PreparedPage& page : report.pages) {
        for (const PreparedItem& item : page.items) {
            if (item.kind == PreparedItem::Kind::Text)
                result << item.text;
        }
    }
    return result;
}
