#pragma once

#include "report/engine/TemplateNode.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the engine draws of a template, read from its node tree. Positions and sizes of bands and
// objects are pixels at 96 dpi, as in the file; paper and margins are millimetres. Each part
// keeps the path of child indices from the root to its node, so that an editor can write a change
// back into the tree it came from.
namespace ReportTemplate {

using NodePath = std::vector<int>;

// Millimetres of paper and margins in the pixels that bands and objects are placed in.
constexpr qreal pixels(qreal mm)
{
    return mm * 96.0 / 25.4;
}

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter, ReportSummary };

// Bits of "Frame.Typ".
enum FrameLine : int { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

struct Font {
    QString family = QStringLiteral("Arial");
    // Character height in pixels at 96 dpi ("Font.Height" -13 is 13 px, 10 pt).
    int pixelHeight = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
};

// "DisplayFormat.Kind" and "DisplayFormat.FormatStr": how a date or a number is shown.
struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime };
    Kind kind = Kind::Text;
    // For dates: tokens d dd m mm yyyy h hh n nn s ss; for numbers: %d %.2f %.2n %g.
    QString format;
    QChar decimalSeparator = u',';
};

struct Object {
    enum class Kind { Memo, Line, Picture };
    Kind kind = Kind::Memo;
    QString name;
    QRectF rect; // relative to the band
    // Memo: plain text with expressions in square brackets.
    QString text;
    bool allowExpressions = true;
    Font font;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignTop;
    int frameLines = 0; // FrameLine bits
    QColor frameColor = Qt::black;
    qreal frameWidth = 1;
    QColor fill; // invalid: transparent
    bool wordWrap = false;
    // The memo takes the height of its band when the band stretches ("StretchMode" smMaxHeight).
    bool stretchToBand = false;
    DisplayFormat displayFormat;
    // Line: a diagonal from the rect's top left to its bottom right; else the rect's top or left
    // edge, whichever is longer.
    bool diagonal = false;
    // Picture: null when the file holds no picture or one that is not an image.
    QImage picture;
    NodePath path;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    qreal top = 0;
    qreal height = 0;
    // Master data: the data set's name as templates refer to it ("frxDBDataset1").
    QString dataSetName;
    std::vector<Object> objects;
    NodePath path;
};

struct Page {
    QString name;
    // As the sheet lies when printed: a landscape A4 page is 297 × 210.
    QSizeF paperMm {210, 297};
    QMarginsF marginsMm {10, 10, 10, 10};
    bool landscape = false;
    // In the template's order; the engine lays them out by kind, not by this order.
    std::vector<Band> bands;
    NodePath path;
};

struct Report {
    std::vector<Page> pages;
    // Elements and attributes that are kept but not drawn, each named once, in Czech.
    QStringList warnings;
};

// Errors are values the engine cannot use (a size that is not a number, a negative or huge
// size); they name the part and the attribute. Unknown parts are warnings, not errors.
struct ReadResult {
    Report report;
    QStringList errors;
};
ReadResult fromNode(const TemplateNode& root);

// One part read from its node as fromNode reads it in its tree, for an editor that changes one
// part and reads only that part again: a page with its bands, a band with its objects, or an
// object, as the element says; none of them for any other element.
struct PartResult {
    std::optional<Page> page;
    std::optional<Band> band;
    std::optional<Object> object;
    QStringList errors;
    QStringList warnings;
};
PartResult readPart(const TemplateNode& node, const NodePath& path);

}
