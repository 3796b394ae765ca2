#pragma once

#include "report/engine/ReportTemplate.h"

#include <QString>
#include <QVariant>

#include <vector>

// Turns a value into the text a memo prints, by the memo's display format compiled once: dates by
// tokens (d dd m mm yy yyyy h hh n nn s ss), numbers by one %-specifier (%d %.2f %.2n %g). Also
// names the spreadsheet number format that shows the value the same way.
class ValueFormatter {
public:
    explicit ValueFormatter(const ReportTemplate::DisplayFormat& format = {});

    // Null values give an empty text.
    QString format(const QVariant& value) const;
    // "dd.mm.yyyy", "0", "#,##0.00"; empty for the general format.
    QString exportFormat(const QVariant& value) const;

private:
    struct DateToken {
        enum class Kind { Literal, Day, Month, Year, Hour, Minute, Second, Millisecond };
        Kind kind = Kind::Literal;
        int width = 0; // digits; 2 for "yy", 4 for "yyyy"
        QString literal;
    };
    struct NumberSpec {
        QString prefix;
        QString suffix;
        QChar type = u'g'; // d f n g e
        int width = 0;
        int precision = -1;
        bool leftJustify = false;
        bool valid = false;
    };

    QString formatDate(const QDateTime& value) const;
    QString formatNumber(double value, bool integral) const;
    static QString defaultText(const QVariant& value, QChar decimalSeparator);

    ReportTemplate::DisplayFormat::Kind m_kind;
    QChar m_decimalSeparator;
    std::vector<DateToken> m_dateTokens;
    NumberSpec m_number;
    QString m_exportFormat;
};
