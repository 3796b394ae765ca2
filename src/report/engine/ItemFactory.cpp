/*
 * Builds prepared items from template objects and interns their fonts and pictures in the report's
 * shared lists, so equal ones are stored once. The item method dispatches on the object's kind. A
 * memo interns its font, breaks its text with that font's measure and may grow its frame. A
 * picture interns its image. A line collapses its rect into a segment. Every item is built
 * relative to its band, and item translates it by the origin last.
 */
#include "report/engine/ItemFactory.h"

#include <algorithm>

namespace {

// The clamp below keeps zero or negative heights at 1 and oversized ones at this cap.
constexpr int kMaxFontPixels = 1000;

}

ItemFactory::ItemFactory(PreparedReport& report)
    : m_report(report)
{
}

ItemFactory::~ItemFactory() = default;

int ItemFactory::font(const ReportTemplate::Font& font)
{
    QFont qfont(font.family);
    qfont.setPixelSize(std::clamp(font.pixelHeight, 1, kMaxFontPixels));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    // Lines are broken once for every device: glyph widths must not depend on the device.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    // The key is the fully configured QFont, so template fonts that clamp alike share an entry:
    // heights 1200 and 1500 both land on 1000.
    const auto found = m_fontIndex.constFind(qfont);
    if (found != m_fontIndex.constEnd())
        return *found;
    // The index is taken before the push, so report.fonts, m_measures and the hash keep the same
    // index for one font.
    const int index = int(m_report.fonts.size());
    m_report.fonts.push_back(qfont);
    m_measures.push_back(std::make_unique<TextMeasure>(qfont));
    m_fontIndex.insert(qfont, index);
    return index;
}

int ItemFactory::image(const QImage& picture)
{
    if (picture.isNull())
        return -1;
    // Copies of a QImage that share data share a cacheKey, so one picture reused by several
    // objects is stored once.
    const auto found = m_imageIndex.constFind(picture.cacheKey());
    if (found != m_imageIndex.constEnd())
        return *found;
    const int index = int(m_report.images.size());
    m_report.images.push_back(picture);
    m_imageIndex.insert(picture.cacheKey(), index);
    return index;
}

QString ItemFactory::memoLines(const ReportTemplate::Object& memo, int font, const QString& text, int& lineCount)
{
    if (memo.wordWrap)
        return m_measures[font]->breakLines(text, memo.rect.width() - 2 * TextMeasure::gapX, lineCount);
    // Without wrapping, only explicit breaks count: "a\nb" gives 2, and empty text gives 1.
    lineCount = int(text.count(u'\n')) + 1;
    return text;
}

PreparedItem ItemFactory::line(const ReportTemplate::Object& line)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Line;
    const QRectF& r = line.rect;
    // The rect becomes a segment from its top left. A diagonal runs to the bottom right. Otherwise
    // the longer side wins: 100×2 gives a horizontal line along the top, 2×100 a vertical one
    // along the left edge, and a square a horizontal one.
    if (line.diagonal)
        item.rect = QRectF(r.topLeft(), r.bottomRight());
    else if (r.width() >= r.height())
        item.rect = QRectF(r.topLeft(), QPointF(r.right(), r.top()));
    else
        item.rect = QRectF(r.topLeft(), QPointF(r.left(), r.bottom()));
    // The painter draws a line in item.color, so the frame colour is copied into both fields.
    item.color = line.frameColor;
    item.frameColor = line.frameColor;
    item.frameWidth = line.frameWidth;
    return item;
}

std::optional<PreparedItem> ItemFactory::picture(const ReportTemplate::Object& picture, int image)
{
    if (image < 0)
        return std::nullopt;
    PreparedItem item;
    item.kind = PreparedItem::Kind::Image;
    item.rect = picture.rect;
    item.image = image;
    item.frameLines = quint8(picture.frameLines);
    item.frameColor = picture.frameColor;
    item.frameWidth = picture.frameWidth;
    return item;
}

std::optional<PreparedItem> ItemFactory::memo(
    const ReportTemplate::Object& memo, int font, QString lines, int lineCount)
{
    if (lines.isEmpty() && memo.frameLines == 0 && !memo.fill.isValid())
        return std::nullopt;
    PreparedItem item;
    item.rect = memo.rect;
    if (memo.wordWrap) {
        // The height only ever grows. Three lines of height 15 need 45 plus a gapY above and
        // below, and a shorter memo is stretched to that.
        const qreal needed = lineCount * m_measures[font]->lineHeight() + 2 * TextMeasure::gapY;
        if (needed > item.rect.height())
            item.rect.setHeight(needed);
    }
    item.text = std::move(lines);
    item.font = font;
    item.color = memo.font.color;
    item.fill = memo.fill;
    item.frameColor = memo.frameColor;
    item.frameWidth = memo.frameWidth;
    item.frameLines = quint8(memo.frameLines);
    // Horizontal and vertical flags are combined into one alignment.
    item.alignment = memo.hAlign | memo.vAlign;
    return item;
}

std::optional<PreparedItem> ItemFactory::item(const ReportTemplate::Object& object, const QString& text, QPointF origin)
{
    std::optional<PreparedItem> result;
    switch (object.kind) {
    case ReportTemplate::Object::Kind::Line:
        result = line(object);
        break;
    case ReportTemplate::Object::Kind::Picture:
        // A null picture maps to -1, which makes picture() return no item.
        result = picture(object, image(object.picture));
        break;
    case ReportTemplate::Object::Kind::Memo: {
        const int index = font(object.font);
        int lineCount = 0;
        QString lines = memoLines(object, index, text, lineCount);
        result = memo(object, index, std::move(lines), lineCount);
        break;
    }
    }
    if (result)
        result->rect.translate(origin);
    return result;
}
