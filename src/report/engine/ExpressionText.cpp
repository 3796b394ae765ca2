/*
 * Splits a memo's text into literal runs and bracketed expressions, and sorts each expression into
 * a data-set field, a known system value or an unknown one. The parse normalises line breaks
 * first, then repeatedly finds the next '[' and its matching ']' by counting nesting depth. Text
 * before each expression is flushed as a literal part. An unmatched '[' ends the scan, and
 * everything from it on stays literal.
 */
#include "report/engine/ExpressionText.h"

namespace ExpressionText {

namespace {

    QString withPlainBreaks(QString text)
    {
        // "\r\n" must go before a lone '\r', or a Windows break would turn into two '\n'.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        return text;
    }

    Part expression(const QString& written)
    {
        // The written form keeps its brackets, so both ends are dropped, and then optional angle
        // brackets: "[<Date>]" gives "<Date>" and then "Date".
        QStringView inner = QStringView(written).mid(1, written.size() - 2).trimmed();
        if (inner.size() >= 2 && inner.front() == u'<' && inner.back() == u'>')
            inner = inner.mid(1, inner.size() - 2).trimmed();

        Part part;
        part.text = written;
        // Field form: a non-empty name, '."', at least one character, and a closing quote. For
        // ds."F" the dot is at 2, so the field is mid(4, 6-2-3) = "F".
        const qsizetype dotQuote = inner.indexOf(QLatin1String(".\""));
        if (dotQuote > 0 && inner.size() > dotQuote + 2 && inner.back() == u'"') {
            part.kind = Part::Kind::Field;
            part.dataSet = inner.left(dotQuote).trimmed().toString();
            part.field = inner.mid(dotQuote + 2, inner.size() - dotQuote - 3).toString();
            return part;
        }
        static const struct {
            const char16_t* name;
            Part::Kind kind;
        } systemValues[] = {
            {u"Date", Part::Kind::Date},
            {u"Time", Part::Kind::Time},
            {u"Page", Part::Kind::Page},
            {u"Page#", Part::Kind::Page},
            {u"TotalPages", Part::Kind::TotalPages},
            {u"TotalPages#", Part::Kind::TotalPages},
            {u"Line", Part::Kind::Line},
            {u"Line#", Part::Kind::Line},
        };
        // Names compare case-insensitively and the '#' forms share a kind, so "[page#]" is Page;
        // anything else, such as "[IIF(a, [b], c)]", stays Unknown.
        part.kind = Part::Kind::Unknown;
        for (const auto& value : systemValues) {
            if (inner.compare(QStringView(value.name), Qt::CaseInsensitive) == 0) {
                part.kind = value.kind;
                break;
            }
        }
        return part;
    }

}

std::vector<Part> parse(const QString& text, bool allowExpressions)
{
    std::vector<Part> parts;
    const QString plain = withPlainBreaks(text);
    // Empty text yields no parts at all.
    if (!allowExpressions) {
        if (!plain.isEmpty())
            parts.push_back({Part::Kind::Literal, plain, {}, {}});
        return parts;
    }
    QString literal;
    qsizetype i = 0;
    while (i < plain.size()) {
        const qsizetype open = plain.indexOf(u'[', i);
        if (open < 0)
            break;
        // Brackets nest, as in "[IIF(a, [b], c)]".
        qsizetype close = -1;
        // For "[IIF(a, [b], c)]" depth goes 1, 2, back to 1 at the inner ']', and 0 only at the
        // last one.
        int depth = 0;
        for (qsizetype j = open; j < plain.size(); ++j) {
            if (plain[j] == u'[') {
                ++depth;
            } else if (plain[j] == u']' && --depth == 0) {
                close = j;
                break;
            }
        }
        // No matching ']' remains: the tail, from this '[' on, is taken as literal below.
        if (close < 0)
            break;
        literal += QStringView(plain).mid(i, open - i);
        if (!literal.isEmpty())
            parts.push_back({Part::Kind::Literal, std::exchange(literal, QString()), {}, {}});
        // The expression part receives its text with both brackets included.
        parts.push_back(expression(plain.mid(open, close - open + 1)));
        i = close + 1;
    }
    literal += QStringView(plain).mid(i);
    if (!literal.isEmpty())
        parts.push_back({Part::Kind::Literal, literal, {}, {}});
    return parts;
}

}
