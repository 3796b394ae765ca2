#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <vector>

// One thing to draw on a prepared page, in pixels at 96 dpi from the paper's top left corner.
struct PreparedItem {
    enum class Kind : quint8 { Text, Line, Image };
    Kind kind = Kind::Text;
    // Text: the frame of the memo (after stretching); Line: from topLeft to bottomRight;
    // Image: where the picture is fitted.
    QRectF rect;
    // Text: the lines as the layout broke them, joined by '\n'; every device draws these lines,
    // so that screen, printer and PDF break alike.
    QString text;
    // Text: the value when the memo shows one field alone (a date, a number), for typed export
    // cells; null otherwise.
    QVariant value;
    int font = 0; // index into PreparedReport::fonts
    int image = -1; // index into PreparedReport::images
    int exportFormat = -1; // index into PreparedReport::exportFormats; -1: general
    QColor color; // text colour; line colour for a line
    QColor fill; // invalid: transparent
    QColor frameColor;
    qreal frameWidth = 1;
    quint8 frameLines = 0; // ReportTemplate::FrameLine bits
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

struct PreparedPage {
    QSizeF size; // the paper as it lies, pixels at 96 dpi
    std::vector<PreparedItem> items; // in drawing order

    bool landscape() const { return size.width() > size.height(); }
    // The paper for a printer or a PDF: its size upright, turned when the page is landscape, no
    // margins (the items bring their own).
    QPageLayout layout() const;
};

// The pages of one run, ready to be drawn or exported; nothing in it refers to the template or to
// the data source any longer.
struct PreparedReport {
    std::vector<PreparedPage> pages;
    // Fonts with a pixel size set, shared by the items.
    std::vector<QFont> fonts;
    std::vector<QImage> images;
    // Spreadsheet number formats ("dd.mm.yyyy", "#,##0.00") of typed values.
    std::vector<QString> exportFormats;

    // Bytes held, for the memory figure per page.
    std::size_t memoryUsed() const;
};
