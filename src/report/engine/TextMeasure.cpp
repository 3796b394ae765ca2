/*
 * Measures each character's advance once, Latin ones into a fixed array and others into a hash,
 * and sums them for widths. breakLines fills each line greedily with those advances and breaks at
 * the last blank before the overflow. It returns the lines joined by '\n'.
 */
#include "report/engine/TextMeasure.h"

#include <QFontMetricsF>

#include <cmath>

TextMeasure::TextMeasure(const QFont& font)
    : m_font(font)
    , m_lineHeight(lineHeight(font))
{
    // -1 marks a slot not yet measured.
    m_latin.fill(-1);
}

qreal TextMeasure::lineHeight(const QFont& font)
{
    return QFontMetricsF(font).lineSpacing();
}

qreal TextMeasure::advance(QChar c)
{
    const char16_t code = c.unicode();
    // Codes below 0x180 use the array, stored as float. Every other code is measured once and kept
    // in the hash.
    if (code < m_latin.size()) {
        float& known = m_latin[code];
        if (known < 0)
            known = float(QFontMetricsF(m_font).horizontalAdvance(c));
        return known;
    }
    const auto found = m_other.constFind(code);
    if (found != m_other.constEnd())
        return *found;
    return m_other.insert(code, QFontMetricsF(m_font).horizontalAdvance(c)).value();
}

qreal TextMeasure::width(QStringView text)
{
    qreal sum = 0;
    for (const QChar c : text)
        sum += advance(c);
    return sum;
}

QString TextMeasure::breakLines(const QString& text, qreal width, int& lineCount)
{
    // Most cells fit on their line: the text is kept, not copied.
    if (!text.contains(u'\n') && this->width(text) <= width) {
        lineCount = 1;
        return text;
    }
    QString lines;
    lines.reserve(text.size() + 8);
    lineCount = 0;
    auto addLine = [&](QStringView line) {
        while (!line.isEmpty() && line.back() == u' ')
            line.chop(1);
        if (lineCount > 0)
            lines += u'\n';
        lines += line;
        ++lineCount;
    };
    // Each '\n' ends a paragraph; an empty paragraph, as between two '\n', becomes an empty line.
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
        const qsizetype size = paragraph.size();
        if (size == 0) {
            addLine(paragraph);
            continue;
        }
        qsizetype start = 0;
        while (start < size) {
            qreal used = 0;
            qsizetype lastBlank = -1;
            qsizetype end = start;
            // At least one character a line, so that a memo narrower than a letter still ends.
            for (; end < size; ++end) {
                const QChar c = paragraph[end];
                const qreal a = advance(c);
                // A blank never breaks the line: it may overhang the width, and addLine trims it.
                if (used + a > width && end > start && c != u' ')
                    break;
                if (c == u' ')
                    lastBlank = end;
                used += a;
            }
            if (end == size) {
                addLine(paragraph.mid(start));
                break;
            }
            qsizetype next;
            // Breaks after the last blank in the line and drops that blank. A blank at start does
            // not count, since breaking there would give an empty line, so the word is cut at end
            // instead. Example, five equal letters to a line: "ab cdef gh" gives "ab", "cdef",
            // "gh", lineCount 3.
            if (lastBlank > start) {
                addLine(paragraph.mid(start, lastBlank - start));
                next = lastBlank + 1;
            } else {
                addLine(paragraph.mid(start, end - start));
                next = end;
            }
            // Blanks at the break are skipped, so the next line starts with a word.
            while (next < size && paragraph[next] == u' ')
                ++next;
            start = next;
        }
    }
    return lines;
}
