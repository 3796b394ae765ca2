/*
 * Parses a template display format once, in the constructor, and then applies it to each value. A
 * date format becomes a list of tokens (fields and literal text). A numeric one becomes a
 * printf-like spec with prefix, justification, width, precision, type and suffix. Both are also
 * rendered as a spreadsheet number format for exportFormat(). format() uses the parsed plan only
 * when the value's type suits the kind; other values, and formats that gave no plan, fall back to
 * defaultText().
 */
#include "report/engine/ValueFormatter.h"

#include "common/NullValue.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

using Kind = ReportTemplate::DisplayFormat::Kind;

// Czech groups thousands by a space; a no-break one, so that a wrapped memo never splits a number.
constexpr QChar kGroupSeparator = QChar(0x00A0);
// Templates' %g shows up to 15 significant digits.
constexpr int kGeneralDigits = 15;
// Enough for any double; keeps a format string from asking for a gigabyte of zeros.
constexpr int kMaxPrecision = 30;
// Caps the width read from a format. readNumber clamps after every digit, so "%99999d" gets width
// 255 rather than padding with a huge run of blanks.
constexpr int kMaxWidth = 255;

// A date format is applied only to these three types.
bool isDateValue(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
}

bool isNumberValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Called only after isNumberValue(), so every integer type counts and only Double and Float do
// not.
bool isIntegral(const QVariant& value)
{
    const int type = value.typeId();
    return type != QMetaType::Double && type != QMetaType::Float;
}

// A QDate becomes midnight of that day, so hour, minute and second tokens print zeros.
QDateTime asDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        // A time alone is a time on day zero, as templates expect.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    default:
        return value.toDateTime();
    }
}

// True only for a QDateTime whose time is not exactly midnight; a plain date or a midnight
// date-time is shown and exported without a time part.
bool hasTimeOfDay(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime && value.toDateTime().time() != QTime(0, 0);
}

// Left-pads a non-negative number with zeros up to width 2 or 3; width 1 adds nothing. Example: 7
// at width 3 gives "007", 45 gives "045", and 123 at width 2 stays "123".
void appendPadded(QString& text, int number, int width)
{
    if (width >= 2 && number < 10)
        text += u'0';
    if (width >= 3 && number < 100)
        text += u'0';
    text += QString::number(number);
}

// Swaps only the first '.', the point QString::number writes in the 'f', 'e' and 'g' forms used
// here.
QString withSeparator(QString number, QChar decimalSeparator)
{
    const qsizetype point = number.indexOf(u'.');
    if (point >= 0)
        number[point] = decimalSeparator;
    return number;
}

// "1234567.5" → "1 234 567.5", the sign and the decimals left alone.
QString grouped(const QString& number)
{
    qsizetype digitsStart = number.startsWith(u'-') ? 1 : 0;
    qsizetype digitsEnd = number.indexOf(u'.');
    if (digitsEnd < 0)
        digitsEnd = number.size();
    QString result = number.left(digitsStart);
    for (qsizetype i = digitsStart; i < digitsEnd; ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, never
        // before the first. Example: "1234" has digitsEnd 4; at i 1 three digits remain, giving "1
        // 234".
        if (i > digitsStart && (digitsEnd - i) % 3 == 0)
            result += kGroupSeparator;
        result += number[i];
    }
    result += QStringView(number).mid(digitsEnd);
    return result;
}

// A literal made only of blanks and . , : - / ( ) passes as it is, an empty one too. Any other
// literal is wrapped in double quotes, with inner quotes escaped by a backslash, so the
// spreadsheet shows it as text and does not read it as format codes.
QString quotedForSpreadsheet(const QString& literal)
{
    static const QString plain = QStringLiteral(" .,:-/()");
    if (std::all_of(literal.begin(), literal.end(), [](QChar c) { return plain.contains(c); }))
        return literal;
    QString escaped = literal;
    escaped.replace(u'"', QLatin1String("\\\""));
    return u'"' + escaped + u'"';
}

}

ValueFormatter::ValueFormatter(const ReportTemplate::DisplayFormat& format)
    : m_kind(format.kind)
    , m_decimalSeparator(format.decimalSeparator.isNull() ? QChar(u',') : format.decimalSeparator)
{
    const QString& text = format.format;
    if (m_kind == Kind::DateTime) {
        using Token = DateToken::Kind;
        bool afterHour = false;
        for (qsizetype i = 0; i < text.size();) {
            const QChar c = text[i].toLower();
            // Text in single or double quotes becomes one literal token, without the quotes, and
            // keeps its slashes; an unclosed quote runs to the end. Quoted text is pushed as its
            // own token and is not merged into an earlier literal.
            if (c == u'"' || c == u'\'') {
                const qsizetype end = text.indexOf(text[i], i + 1);
                const qsizetype stop = end < 0 ? text.size() : end;
                m_dateTokens.push_back({Token::Literal, 0, text.mid(i + 1, stop - i - 1)});
                i = stop + 1;
                continue;
            }
            // A run of one letter, case ignored, is one token, and its length sets the width: one
            // letter prints unpadded, two or more print two digits. Example: "d" prints 5, "dd"
            // and "ddd" print 05.
            qsizetype run = 1;
            while (i + run < text.size() && text[i + run].toLower() == c)
                ++run;
            DateToken token;
            token.width = run >= 2 ? 2 : 1;
            if (c == u'd') {
                token.kind = Token::Day;
            } else if (c == u'm') {
                // As templates mean it: "mm" right after an hour is minutes.
                token.kind = afterHour ? Token::Minute : Token::Month;
            } else if (c == u'y') {
                token.kind = Token::Year;
                // "y" and "yy" give two digits; three or more give the full year.
                token.width = run <= 2 ? 2 : 4;
            } else if (c == u'h') {
                token.kind = Token::Hour;
            } else if (c == u'n') {
                token.kind = Token::Minute;
            } else if (c == u's') {
                token.kind = Token::Second;
            } else if (c == u'z') {
                token.kind = Token::Millisecond;
                token.width = 3;
            } else {
                // The date separator of Czech settings.
                const QString literal = text.mid(i, run).replace(u'/', u'.');
                // Adjacent unquoted runs of different characters merge into one literal, so ", "
                // is one token.
                if (!m_dateTokens.empty() && m_dateTokens.back().kind == Token::Literal)
                    m_dateTokens.back().literal += literal;
                else
                    m_dateTokens.push_back({Token::Literal, 0, literal});
                i += run;
                continue;
            }
            // Literals never reach this line, so afterHour survives a separator. In "hh:mm" the
            // ':' keeps it set and "mm" is minutes; in "hh dd mm" the day clears it and "mm" is
            // the month.
            afterHour = token.kind == Token::Hour;
            m_dateTokens.push_back(token);
            i += run;
        }
        // Renders the tokens as a spreadsheet format. Each field becomes a letter from the table,
        // picked by its kind and repeated to its width; milliseconds become ".000", and literals
        // are quoted where needed.
        for (const DateToken& token : m_dateTokens) {
            static const char* const letters[] = {"", "d", "m", "y", "h", "m", "s", ""};
            if (token.kind == Token::Literal)
                m_exportFormat += quotedForSpreadsheet(token.literal);
            else if (token.kind == Token::Millisecond)
                m_exportFormat += QLatin1String(".000");
            else
                m_exportFormat += QString(token.width, QLatin1Char(letters[int(token.kind)][0]));
        }
    } else if (m_kind == Kind::Numeric) {
        // Finds the first '%' that is not part of a "%%" pair. Without one, the spec stays invalid
        // and values fall back to defaultText().
        qsizetype percent = text.indexOf(u'%');
        while (percent >= 0 && percent + 1 < text.size() && text[percent + 1] == u'%')
            percent = text.indexOf(u'%', percent + 2);
        if (percent < 0)
            return;
        NumberSpec spec;
        // Text before the spec, with "%%" reduced to "%".
        spec.prefix = text.left(percent).replace(QLatin1String("%%"), QLatin1String("%"));
        qsizetype i = percent + 1;
        if (i < text.size() && text[i] == u'-') {
            spec.leftJustify = true;
            ++i;
        }
        auto readNumber = [&]() {
            int number = 0;
            while (i < text.size() && text[i].isDigit())
                number = std::min(number * 10 + text[i++].digitValue(), kMaxWidth);
            return number;
        };
        spec.width = readNumber();
        if (i < text.size() && text[i] == u'.') {
            ++i;
            // Example: "%8.2f" gives width 8 and precision 2; a longer precision is cut to 30.
            spec.precision = std::min(readNumber(), kMaxPrecision);
        }
        // A format that ends right after the width or precision has no type, and the spec stays
        // invalid.
        if (i >= text.size())
            return;
        spec.type = text[i].toLower();
        // "u" is read as "d" and "m" as "n"; any other letter but d, f, n, g and e leaves the spec
        // invalid.
        if (spec.type == u'u')
            spec.type = u'd';
        if (spec.type == u'm')
            spec.type = u'n';
        if (!QStringView(u"dfnge").contains(spec.type))
            return;
        spec.suffix = text.mid(i + 1).replace(QLatin1String("%%"), QLatin1String("%"));
        spec.valid = true;
        m_number = spec;

        // For export, d pads to the precision in digits (at least one), f and n show the decimals
        // (2 by default, n also grouped), and e always shows two. g gives no body, so
        // m_exportFormat is not set.
        const int decimals = spec.precision < 0 ? 2 : spec.precision;
        QString body;
        if (spec.type == u'd')
            body = QString(std::max(1, spec.precision), u'0');
        else if (spec.type == u'f')
            body = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
        else if (spec.type == u'n')
            body = decimals == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(decimals, u'0');
        else if (spec.type == u'e')
            body = QStringLiteral("0.00E+00");
        if (!body.isEmpty())
            m_exportFormat = quotedForSpreadsheet(spec.prefix) + body + quotedForSpreadsheet(spec.suffix);
    }
}

QString ValueFormatter::format(const QVariant& value) const
{
    // A null prints nothing, whatever the format.
    if (isNullValue(value))
        return {};
    // A date format meeting a number, or a numeric format meeting a date, falls through to
    // defaultText().
    if (m_kind == Kind::DateTime && isDateValue(value) && !m_dateTokens.empty())
        return formatDate(asDateTime(value));
    if (m_kind == Kind::Numeric && isNumberValue(value) && m_number.valid)
        return formatNumber(value.toDouble(), isIntegral(value));
    return defaultText(value, m_decimalSeparator);
}

// Mirrors format(): the prepared format when the kind and the value match, else a fixed one chosen
// by the value's type. Doubles and strings outside a numeric format get none.
QString ValueFormatter::exportFormat(const QVariant& value) const
{
    if (isNullValue(value))
        return {};
    if (m_kind == Kind::DateTime && isDateValue(value) && !m_exportFormat.isEmpty())
        return m_exportFormat;
    if (m_kind == Kind::Numeric && isNumberValue(value) && m_number.valid)
        return m_exportFormat;
    if (value.typeId() == QMetaType::QDate)
        return QStringLiteral("dd.mm.yyyy");
    if (value.typeId() == QMetaType::QDateTime)
        return hasTimeOfDay(value) ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy");
    if (value.typeId() == QMetaType::QTime)
        return QStringLiteral("hh:mm:ss");
    if (isNumberValue(value) && isIntegral(value))
        return QStringLiteral("0");
    return {};
}

QString ValueFormatter::formatDate(const QDateTime& value) const
{
    using Token = DateToken::Kind;
    const QDate date = value.date();
    const QTime time = value.time();
    QString text;
    text.reserve(20);
    for (const DateToken& token : m_dateTokens) {
        switch (token.kind) {
        case Token::Literal:
            text += token.literal;
            break;
        case Token::Day:
            appendPadded(text, date.day(), token.width);
            break;
        case Token::Month:
            appendPadded(text, date.month(), token.width);
            break;
        case Token::Year:
            // A two-digit year prints its last two digits, padded: 2005 gives "05". A full year is
            // not padded.
            if (token.width == 2)
                appendPadded(text, date.year() % 100, 2);
            else
                text += QString::number(date.year());
            break;
        case Token::Hour:
            appendPadded(text, time.hour(), token.width);
            break;
        case Token::Minute:
            appendPadded(text, time.minute(), token.width);
            break;
        case Token::Second:
            appendPadded(text, time.second(), token.width);
            break;
        case Token::Millisecond:
            appendPadded(text, time.msec(), 3);
            break;
        }
    }
    return text;
}

QString ValueFormatter::formatNumber(double value, bool integral) const
{
    QString body;
    switch (m_number.type.unicode()) {
    case u'd': {
        // Rounds half away from zero, then zero-fills after any sign up to precision digits.
        // Example: -7.4 with "%.3d" rounds to -7 and prints "-007".
        body = QString::number(static_cast<qint64>(std::llround(value)));
        const bool negative = body.startsWith(u'-');
        const qsizetype digits = body.size() - (negative ? 1 : 0);
        if (m_number.precision > digits)
            body.insert(negative ? 1 : 0, QString(m_number.precision - digits, u'0'));
        break;
    }
    case u'f':
        body = withSeparator(
            QString::number(value, 'f', m_number.precision < 0 ? 2 : m_number.precision), m_decimalSeparator);
        break;
    case u'n':
        body = withSeparator(
            grouped(QString::number(value, 'f', m_number.precision < 0 ? 2 : m_number.precision)), m_decimalSeparator);
        break;
    case u'e':
        // 14 decimals by default; the exponent letter is upper-cased.
        body = withSeparator(QString::number(value, 'e', m_number.precision < 0 ? 14 : m_number.precision).toUpper(),
            m_decimalSeparator);
        break;
    default:
        // g prints an integral value under 1e15 as an exact integer. Others get 15 significant
        // digits, or the precision when it is above 0.
        body = integral && std::abs(value) < 1e15
            ? QString::number(static_cast<qint64>(value))
            : withSeparator(QString::number(value, 'g', m_number.precision <= 0 ? kGeneralDigits : m_number.precision),
                m_decimalSeparator);
        break;
    }
    // Blanks pad the number alone, not the prefix and suffix, and a longer body is not cut.
    // Example: "%6.2f" on 3.5 gives "  3,50".
    if (body.size() < m_number.width) {
        const QString padding(m_number.width - body.size(), u' ');
        body = m_number.leftJustify ? body + padding : padding + body;
    }
    return m_number.prefix + body + m_number.suffix;
}

// Takes the separator as a parameter instead of reading a member, so it needs no parsed format.
// Integers and other types go through QVariant::toString(). Doubles get 15 significant digits and
// the separator.
QString ValueFormatter::defaultText(const QVariant& value, QChar decimalSeparator)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(
            hasTimeOfDay(value) ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Double:
    case QMetaType::Float:
        return withSeparator(QString::number(value.toDouble(), 'g', kGeneralDigits), decimalSeparator);
    default:
        return value.toString();
    }
}
