#pragma once

#include "report/engine/PreparedReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TextMeasure.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// Turns template objects into the items a prepared page draws, and keeps the fonts and pictures
// those items share in the prepared report. The engine's band layout and the designer's page
// both build their items here, so that the designer shows exactly what prints.
class ItemFactory {
public:
    // The report must outlive the factory; its fonts and images are appended to.
    explicit ItemFactory(PreparedReport& report);
    ~ItemFactory();
    ItemFactory(const ItemFactory&) = delete;
    ItemFactory& operator=(const ItemFactory&) = delete;

    // Index into the report's fonts; one entry per distinct font.
    int font(const ReportTemplate::Font& font);
    // Index into the report's images; -1 for a null picture.
    int image(const QImage& picture);
    TextMeasure& measure(int font) { return *m_measures[font]; }

    // The memo's text broken into lines as it prints: at its width when it wraps, else at '\n'.
    QString memoLines(const ReportTemplate::Object& memo, int font, const QString& text, int& lineCount);

    // Items relative to the band. A memo's frame grows to hold its lines when it wraps; a memo
    // that would show nothing (no text, frame or fill) and a picture without an image give none.
    static PreparedItem line(const ReportTemplate::Object& line);
    static std::optional<PreparedItem> picture(const ReportTemplate::Object& picture, int image);
    std::optional<PreparedItem> memo(const ReportTemplate::Object& memo, int font, QString lines, int lineCount);

    // The object's item placed with its band's top left at the origin, a memo showing the text
    // given (its own, unevaluated, in the designer).
    std::optional<PreparedItem> item(const ReportTemplate::Object& object, const QString& text, QPointF origin);

private:
    PreparedReport& m_report;
    QHash<QFont, int> m_fontIndex;
    QHash<qint64, int> m_imageIndex;
    std::vector<std::unique_ptr<TextMeasure>> m_measures;
};
