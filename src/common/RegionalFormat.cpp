/*
 * Converts between the user's locale text and plain values. Dates print and parse in the locale's
 * short format widened to four-digit years, and day.month.year input is accepted with any spacing.
 * Decimals are reduced to a plain dot form.
 */
#include "common/RegionalFormat.h"

#include <QLocale>
#include <QRegularExpression>

QString RegionalFormat::shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A short format such as "d.M.yy" becomes "d.M.yyyy", so printed years are never cut to two
    // digits.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString RegionalFormat::date(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

namespace {
QDate parseAnyDate(const QString& text, const QDate& today)
{
    static const QRegularExpression dotted(
        QStringLiteral(R"(^\s*(\d{1,2})\s*\.\s*(\d{1,2})\s*\.\s*(\d{4}|\d{2})\s*$)"));
    const QRegularExpressionMatch m = dotted.match(text);
    if (!m.hasMatch())
        return QLocale().toDate(text.trimmed(), RegionalFormat::shortDateFormat());

    int year = m.captured(3).toInt();
    if (m.capturedLength(3) == 2) {
        // Two-digit years land within fifty years of today: when today's year is 2024, "30" gives
        // 2030, and "80" first gives 2080, which is more than fifty ahead, so it becomes 1980.
        year += today.year() - today.year() % 100;
        if (year > today.year() + 50)
            year -= 100;
        else if (year < today.year() - 50)
            year += 100;
    }
    // QDate yields an invalid date for an impossible day or month such as 31.2., which parseDate
    // then passes on as empty.
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}
}

QDate RegionalFormat::parseDate(const QString& text, const QDate& today)
{
    const QDate date = parseAnyDate(text, today);
    // The server keeps years 1 to 9999 only; any other would be stored as a zero date.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

std::optional<QString> RegionalFormat::plainDecimal(const QString& text)
{
    const QLocale locale;
    QString t = text.trimmed();
    // Group separators (a blank in Czech, often typed as an ordinary one) carry no value.
    t.remove(locale.groupSeparator());
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    // Both the locale's decimal point and a comma become '.', so " 1 234,5" gives "1234.5".
    t.replace(locale.decimalPoint(), QLatin1String("."));
    t.replace(u',', u'.');
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    return t;
}
