#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>

// The advances of one font's characters, each measured once, and memo lines broken with them:
// measuring every text of a long report would cost more than the rest of the layout. The fonts
// of prepared reports have no kerning and no hinting, so a line drawn on any device is as wide as
// the sum of its advances.
class TextMeasure {
public:
    // Between a memo's frame and its text.
    static constexpr qreal gapX = 2;
    static constexpr qreal gapY = 1;

    explicit TextMeasure(const QFont& font);

    // The same on every device: what layout and painter place lines by.
    static qreal lineHeight(const QFont& font);
    qreal lineHeight() const { return m_lineHeight; }
    qreal width(QStringView text);
    // Breaks at blanks where it can, inside a word where it must; '\n' always breaks. The lines
    // are joined by '\n'; lineCount gets their number.
    QString breakLines(const QString& text, qreal width, int& lineCount);

private:
    qreal advance(QChar c);

    QFont m_font;
    qreal m_lineHeight;
    // Latin-1 and Latin Extended-A hold all of Czech; the rest go to the hash.
    std::array<float, 0x180> m_latin;
    QHash<char16_t, qreal> m_other;
};
