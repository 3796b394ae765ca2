/*
 * Converts a parsed template tree into typed pages, bands and objects, checking every value it
 * reads. A Reader walks from the root to the pages, from each page to its bands, and from each
 * band to its objects. Each node's values go through an Attributes helper that records which names
 * were read, range-checks numbers, and parses colours and named choices. When it is destroyed it
 * warns about attributes nobody read. Bad values become errors, while unused attributes and
 * unprinted elements become warnings given once per name. Pictures are decoded from hex only after
 * their declared size passes the limits.
 */
#include "report/engine/ReportTemplate.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace ReportTemplate {

namespace {

    // Upper bounds: a value above them is reported and replaced by the fallback, never clamped.
    constexpr qreal maxPaperMm = 10000;
    constexpr qreal maxPixels = 100000;
    constexpr int maxFontPixels = 1000;
    constexpr qreal maxFrameWidth = 100;
    constexpr int maxPictureSide = 20000;
    // Checked together with maxPictureSide: 20000 × 20000 passes the side check but, at 400
    // million pixels, fails this one.
    constexpr qint64 maxPicturePixels = 100'000'000;
    // 0x1FFFFFFF: no colour at all.
    constexpr qint64 colourNone = 536870911;

    // Classic system colours by index, as a light desktop theme shows them.
    std::optional<QColor> systemColour(int index)
    {
        // Indexes without an entry give nullopt, which the caller reports as no colour.
        switch (index) {
        case 4: // menu
        case 15: // button face
            return QColor(0xf0, 0xf0, 0xf0);
        case 5: // window
        case 14: // highlighted text
        case 20: // button highlight
            return QColor(Qt::white);
        case 7: // menu text
        case 8: // window text
        case 18: // button text
            return QColor(Qt::black);
        case 13: // highlight
            return QColor(0x00, 0x78, 0xd7);
        case 16: // button shadow
            return QColor(0xa0, 0xa0, 0xa0);
        case 17: // grey text
            return QColor(0x6d, 0x6d, 0x6d);
        case 21: // dark 3D shadow
            return QColor(0x69, 0x69, 0x69);
        case 24: // tooltip background
            return QColor(0xff, 0xff, 0xe1);
        default:
            return std::nullopt;
        }
    }

    std::optional<qint64> namedColour(QStringView name)
    {
        // Values are as the files store them, with red in the low byte and blue in the high byte,
        // which is why clred is 0x0000FF and clblue 0xFF0000. The negative entries are system
        // colours.
        static const QHash<QString, qint64> names {
            {QStringLiteral("clblack"), 0x000000},
            {QStringLiteral("clmaroon"), 0x000080},
            {QStringLiteral("clgreen"), 0x008000},
            {QStringLiteral("clolive"), 0x008080},
            {QStringLiteral("clnavy"), 0x800000},
            {QStringLiteral("clpurple"), 0x800080},
            {QStringLiteral("clteal"), 0x808000},
            {QStringLiteral("clgray"), 0x808080},
            {QStringLiteral("clsilver"), 0xC0C0C0},
            {QStringLiteral("clred"), 0x0000FF},
            {QStringLiteral("cllime"), 0x00FF00},
            {QStringLiteral("clyellow"), 0x00FFFF},
            {QStringLiteral("clblue"), 0xFF0000},
            {QStringLiteral("clfuchsia"), 0xFF00FF},
            {QStringLiteral("claqua"), 0xFFFF00},
            {QStringLiteral("clwhite"), 0xFFFFFF},
            {QStringLiteral("clnone"), colourNone},
            {QStringLiteral("clmenu"), -16777212},
            {QStringLiteral("clwindow"), -16777211},
            {QStringLiteral("clmenutext"), -16777209},
            {QStringLiteral("clwindowtext"), -16777208},
            {QStringLiteral("clhighlight"), -16777203},
            {QStringLiteral("clhighlighttext"), -16777202},
            {QStringLiteral("clbtnface"), -16777201},
            {QStringLiteral("clbtnshadow"), -16777200},
            {QStringLiteral("clgraytext"), -16777199},
            {QStringLiteral("clbtntext"), -16777198},
            {QStringLiteral("clbtnhighlight"), -16777196},
            {QStringLiteral("cl3ddkshadow"), -16777195},
            {QStringLiteral("clinfobk"), -16777192},
        };
        // Lookup is case-insensitive because the name is lowered and all keys are lower case.
        const auto found = names.constFind(name.toString().toLower());
        return found == names.constEnd() ? std::nullopt : std::optional(*found);
    }

    // The colour a template value stands for; an invalid QColor for "none"; nullopt when the value
    // is no colour.
    std::optional<QColor> colourOf(const QString& text)
    {
        // Tries a colour name first, then '$' hexadecimal, then decimal. Example: "$0000FF" is
        // 255, which gives red 255, green 0, blue 0. "-16777211" as quint32 is 0xFF000005, system
        // index 5, which gives white.
        const QString value = text.trimmed();
        std::optional<qint64> number = namedColour(value);
        if (!number) {
            bool ok = false;
            const qint64 parsed = value.startsWith(u'$') ? value.mid(1).toLongLong(&ok, 16) : value.toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            number = parsed;
        }
        if (*number == colourNone)
            return QColor();
        if (*number >= 0 && *number <= 0xFFFFFF)
            return QColor(int(*number & 0xFF), int((*number >> 8) & 0xFF), int((*number >> 16) & 0xFF));
        // System colours are 0xFF0000nn, which the files write as negative numbers.
        const quint32 bits = quint32(*number);
        // Other negative numbers, and values above 0xFFFFFF other than none, are no colour.
        if (*number < 0 && (bits & 0xFFFFFF00u) == 0xFF000000u)
            return systemColour(int(bits & 0xFF));
        return std::nullopt;
    }

    // A picture stored as hex, possibly after a length byte and the name of the class that wrote it.
    QImage pictureOf(const QString& hex)
    {
        // An odd length or any non-hex character rejects the whole text before conversion. An
        // empty text passes, but then no size can be read and a null image is returned.
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]*$"));
        if (hex.size() % 2 != 0 || !hexDigits.match(hex).hasMatch())
            return {};
        QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // The first byte is read as a name length. When it is 1 to 63, the name starts with 'T',
        // is made only of letters, digits and '_', and bytes remain after it, the length byte and
        // the name are dropped. Otherwise all bytes are taken as the image file.
        const int nameLength = bytes.isEmpty() ? 0 : quint8(bytes.front());
        if (nameLength > 0 && nameLength < 64 && bytes.size() > nameLength + 1 && bytes.at(1) == 'T') {
            const QByteArray name = bytes.mid(1, nameLength);
            if (std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(quint8(c)) || c == '_'; }))
                bytes.remove(0, nameLength + 1);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The declared size is checked before any pixel is decoded, so a few bytes cannot claim gigabytes.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > maxPictureSide || size.height() > maxPictureSide
            || qint64(size.width()) * size.height() > maxPicturePixels)
            return {};
        // Returns a null image when the data cannot be decoded.
        return reader.read();
    }

    // Reads one template tree into the typed report, collecting errors and, once per name, the parts
    // it does not use.
    class Reader {
    public:
        // Filled as reading goes; fromNode and readPart move it out.
        ReadResult result;

        // A wrong root gives one error and nothing else is read. Pages get their child index as
        // path, data sets are only checked, and any other child warns.
        void readRoot(const TemplateNode& root)
        {
            if (root.name != u"TfrxReport") {
                result.errors.append(
                    QStringLiteral("Soubor není šablona sestavy: jeho kořenový prvek je „%1“, ne „TfrxReport“.")
                        .arg(root.name));
                return;
            }
            for (const auto& attribute : root.attributes)
                warnAttribute(attribute.first);
            for (int i = 0; i < int(root.children.size()); ++i) {
                const TemplateNode& child = root.children[i];
                if (child.name == u"TfrxReportPage")
                    readPage(child, {i});
                else if (child.name == u"Datasets")
                    readDatasets(child);
                else
                    warnElement(child);
            }
        }

        // Reads one node on its own. readPage appends the page to result, and it is moved back
        // out. A band is recognised by its element name. Anything else goes to readObject, whose
        // nullopt for an unknown element is stored as is.
        void readPart(const TemplateNode& node, const NodePath& path, PartResult& part)
        {
            if (node.name == u"TfrxReportPage") {
                readPage(node, path);
                part.page = std::move(result.report.pages.back());
            } else if (const auto kind = bandKind(node.name)) {
                part.band = readBand(node, *kind, path);
            } else {
                part.object = readObject(node, path);
            }
        }

    private:
        // Keys of warnings already given: '@' plus an attribute name or '<' plus an element name,
        // so an attribute and an element with the same name warn separately.
        QSet<QString> m_warned;

        // The attributes of one node that were read; the rest are named as unused when it is done.
        class Attributes {
        public:
            // Lives for one node. It is created at the start of a reading function, and its
            // destructor at the end issues the unused-attribute warnings. Every name passed to
            // take counts as read, even when it is absent or its value is rejected.
            Attributes(Reader& reader, const TemplateNode& node, QString what)
                : m_reader(reader)
                , m_node(node)
                , m_what(std::move(what))
            {
            }
            // Runs when the reading function leaves its scope, so every take must happen before
            // then.
            ~Attributes()
            {
                for (const auto& attribute : m_node.attributes)
                    if (!m_used.contains(attribute.first))
                        m_reader.warnAttribute(attribute.first);
            }
            Attributes(const Attributes&) = delete;
            Attributes& operator=(const Attributes&) = delete;

            std::optional<QString> take(const QString& name)
            {
                // Marked before the lookup, so an absent or invalid attribute never also warns as
                // unused.
                m_used.insert(name);
                if (!m_node.hasAttribute(name))
                    return std::nullopt;
                return m_node.attribute(name);
            }
            QString text(const QString& name, const QString& fallback = {}) { return take(name).value_or(fallback); }
            void error(const QString& name, const QString& problem)
            {
                m_reader.result.errors.append(QStringLiteral("%1: vlastnost „%2“ %3.").arg(m_what, name, problem));
            }
            // A size: not negative, at most the limit.
            qreal size(const QString& name, qreal fallback, qreal limit) { return number(name, fallback, 0, limit); }
            // A position: may be negative (outside the page prints nothing), but not huge.
            qreal position(const QString& name, qreal fallback, qreal limit)
            {
                // A symmetric range: with a limit of 100000, positions from -100000 to 100000 are
                // accepted.
                return number(name, fallback, -limit, limit);
            }
            bool flag(const QString& name, bool fallback)
            {
                const auto value = take(name);
                if (!value)
                    return fallback;
                // True and False are matched case-insensitively; anything else is an error and
                // gives the fallback.
                if (value->compare(u"True", Qt::CaseInsensitive) == 0)
                    return true;
                if (value->compare(u"False", Qt::CaseInsensitive) == 0)
                    return false;
                error(name, QStringLiteral("není True ani False („%1“)").arg(*value));
                return fallback;
            }
            std::optional<int> integer(const QString& name, int low, int high)
            {
                const auto value = take(name);
                if (!value)
                    return std::nullopt;
                bool ok = false;
                // Whitespace is trimmed. A non-integer or out-of-range value is an error and gives
                // nullopt, leaving the default to the caller. Example: a Frame.Typ of 16 against 0
                // to 15 is reported, and value_or(0) gives 0.
                const int parsed = value->trimmed().toInt(&ok);
                if (!ok) {
                    error(name, QStringLiteral("není celé číslo („%1“)").arg(*value));
                    return std::nullopt;
                }
                if (parsed < low || parsed > high) {
                    error(name, QStringLiteral("má hodnotu %1 mimo rozsah %2 až %3").arg(parsed).arg(low).arg(high));
                    return std::nullopt;
                }
                return parsed;
            }
            QColor colour(const QString& name, const QColor& fallback)
            {
                const auto value = take(name);
                if (!value)
                    return fallback;
                const auto parsed = colourOf(*value);
                if (!parsed) {
                    error(name, QStringLiteral("není barva („%1“)").arg(*value));
                    return fallback;
                }
                return *parsed;
            }
            // One of the named values, else the fallback and an error.
            template <typename T>
            T choice(
                const QString& name, const std::initializer_list<std::pair<const char16_t*, T>>& values, T fallback)
            {
                const auto value = take(name);
                if (!value)
                    return fallback;
                // Exact, case-sensitive comparison, and the first match wins. An absent attribute
                // gives the fallback without an error.
                for (const auto& [text, meaning] : values)
                    if (*value == QStringView(text))
                        return meaning;
                error(name, QStringLiteral("má neznámou hodnotu „%1“").arg(*value));
                return fallback;
            }

        private:
            // Text that is no number, or that is infinite or NaN, is rejected. A value below low
            // or above limit gives an error and the fallback. Example: a Height of "-5" with low 0
            // is reported as negative and returns the fallback.
            qreal number(const QString& name, qreal fallback, qreal low, qreal limit)
            {
                const auto value = take(name);
                if (!value)
                    return fallback;
                bool ok = false;
                const qreal parsed = value->trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(parsed)) {
                    error(name, QStringLiteral("není číslo („%1“)").arg(*value));
                    return fallback;
                }
                if (parsed < low) {
                    error(name,
                        low == 0 ? QStringLiteral("je záporná (%1)").arg(*value)
                                 : QStringLiteral("je příliš malá (%1; nejméně %2)").arg(*value).arg(low));
                    return fallback;
                }
                if (parsed > limit) {
                    error(name, QStringLiteral("je příliš velká (%1; nejvýš %2)").arg(*value).arg(limit));
                    return fallback;
                }
                return parsed;
            }

            Reader& m_reader;
            const TemplateNode& m_node;
            const QString m_what;
            QSet<QString> m_used;
        };

        // The key, not the text, decides whether a warning is repeated.
        void warnOnce(const QString& key, const QString& text)
        {
            if (m_warned.contains(key))
                return;
            m_warned.insert(key);
            result.report.warnings.append(text);
        }
        void warnAttribute(const QString& name)
        {
            warnOnce(u'@' + name, QStringLiteral("Vlastnost „%1“ se nepoužívá.").arg(name));
        }
        // Its content is kept in the tree but not looked into; an empty element carries nothing.
        void warnElement(const TemplateNode& node)
        {
            // An element with no attributes, children or text is skipped silently.
            if (node.attributes.isEmpty() && node.children.empty() && node.text.isEmpty())
                return;
            warnOnce(u'<' + node.name, QStringLiteral("Prvek „%1“ se netiskne.").arg(node.name));
        }

        // Names an item for messages: its Name attribute first, otherwise its element name, with
        // the source line when that is known (above 0).
        static QString describe(const QString& kind, const TemplateNode& node)
        {
            const QString name = node.attribute(u"Name");
            if (!name.isEmpty())
                return QStringLiteral("%1 „%2“").arg(kind, name);
            if (node.line > 0)
                return QStringLiteral("%1 „%2“ na řádku %3").arg(kind, node.name).arg(node.line);
            return QStringLiteral("%1 „%2“").arg(kind, node.name);
        }

        // Attributes on the list itself and children other than "item" only warn.
        void readDatasets(const TemplateNode& node)
        {
            for (const auto& attribute : node.attributes)
                warnAttribute(attribute.first);
            // The bands name their data set themselves; the list only declares them.
            for (const TemplateNode& item : node.children) {
                if (item.name != u"item") {
                    warnElement(item);
                    continue;
                }
                // Destroyed at the end of each pass, so any other attribute on the item warns. The
                // two data set attributes are taken only so they count as read.
                Attributes attributes(*this, item, describe(QStringLiteral("Datová sada"), item));
                attributes.take(QStringLiteral("DataSet"));
                attributes.take(QStringLiteral("DataSetName"));
                for (const TemplateNode& child : item.children)
                    warnElement(child);
            }
        }

        void readPage(const TemplateNode& node, const NodePath& path)
        {
            Page page;
            page.path = path;
            Attributes attributes(*this, node, describe(QStringLiteral("Stránka"), node));
            page.name = attributes.text(QStringLiteral("Name"));
            page.landscape = attributes.choice<bool>(
                QStringLiteral("Orientation"), {{u"poPortrait", false}, {u"poLandscape", true}}, false);
            // Width and height say how the sheet lies; PaperSize only names the sheet again.
            attributes.take(QStringLiteral("PaperSize"));
            // The default sheet is A4, turned for landscape; width and height fall back
            // separately.
            const QSizeF a4 = page.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
            page.paperMm = QSizeF(attributes.size(QStringLiteral("PaperWidth"), a4.width(), maxPaperMm),
                attributes.size(QStringLiteral("PaperHeight"), a4.height(), maxPaperMm));
            // A zero dimension is reported, but reading goes on so that further errors are found
            // too.
            if (page.paperMm.isEmpty())
                attributes.error(QStringLiteral("PaperWidth"), QStringLiteral("a „PaperHeight“ nedávají žádný papír"));
            page.marginsMm = QMarginsF(attributes.size(QStringLiteral("LeftMargin"), 10, maxPaperMm),
                attributes.size(QStringLiteral("TopMargin"), 10, maxPaperMm),
                attributes.size(QStringLiteral("RightMargin"), 10, maxPaperMm),
                attributes.size(QStringLiteral("BottomMargin"), 10, maxPaperMm));
            // Example: a width of 210 mm with left and right margins of 100 and 110 leaves no
            // room, since 210 >= 210.
            if (page.marginsMm.left() + page.marginsMm.right() >= page.paperMm.width()
                || page.marginsMm.top() + page.marginsMm.bottom() >= page.paperMm.height())
                result.errors.append(QStringLiteral("%1: okraje nenechávají na papíře %2 × %3 mm místo pro tisk.")
                                         .arg(describe(QStringLiteral("Stránka"), node))
                                         .arg(page.paperMm.width())
                                         .arg(page.paperMm.height()));

            // Appending the child index to the page's path gives each band its place in the tree.
            for (int i = 0; i < int(node.children.size()); ++i) {
                const TemplateNode& child = node.children[i];
                if (const auto kind = bandKind(child.name))
                    page.bands.push_back(readBand(child, *kind, appended(path, i)));
                else
                    warnElement(child);
            }
            // Pushed only after its bands are read; readPart takes the last page back out.
            result.report.pages.push_back(std::move(page));
        }

        static std::optional<BandKind> bandKind(QStringView element)
        {
            if (element == u"TfrxReportTitle")
                return BandKind::ReportTitle;
            if (element == u"TfrxPageHeader")
                return BandKind::PageHeader;
            if (element == u"TfrxMasterData")
                return BandKind::MasterData;
            if (element == u"TfrxPageFooter")
                return BandKind::PageFooter;
            if (element == u"TfrxReportSummary")
                return BandKind::ReportSummary;
            return std::nullopt;
        }

        static NodePath appended(NodePath path, int index)
        {
            path.push_back(index);
            return path;
        }

        Band readBand(const TemplateNode& node, BandKind kind, const NodePath& path)
        {
            Band band;
            band.kind = kind;
            band.path = path;
            Attributes attributes(*this, node, describe(QStringLiteral("Pás"), node));
            band.name = attributes.text(QStringLiteral("Name"));
            // Top is used only to order bands. Left and Width below are checked but not stored.
            band.top = attributes.position(QStringLiteral("Top"), 0, maxPixels);
            band.height = attributes.size(QStringLiteral("Height"), 0, maxPixels);
            // A band spans the printable width whatever the file says; the values are still checked.
            attributes.position(QStringLiteral("Left"), 0, maxPixels);
            attributes.size(QStringLiteral("Width"), 0, maxPixels);
            if (kind == BandKind::MasterData) {
                // DataSetName wins, and DataSet is its fallback, so either alone works.
                const QString dataSet = attributes.text(QStringLiteral("DataSet"));
                band.dataSetName = attributes.text(QStringLiteral("DataSetName"), dataSet);
            }
            for (int i = 0; i < int(node.children.size()); ++i) {
                const TemplateNode& child = node.children[i];
                // Children that are not objects warn as elements.
                if (const auto object = readObject(child, appended(path, i)))
                    band.objects.push_back(std::move(*object));
                else
                    warnElement(child);
            }
            return band;
        }

        std::optional<Object> readObject(const TemplateNode& node, const NodePath& path)
        {
            Object object;
            // Unknown elements return before an Attributes is made, so their attributes raise no
            // warnings; the caller warns about the element instead.
            if (node.name == u"TfrxMemoView")
                object.kind = Object::Kind::Memo;
            else if (node.name == u"TfrxLineView")
                object.kind = Object::Kind::Line;
            else if (node.name == u"TfrxPictureView")
                object.kind = Object::Kind::Picture;
            else
                return std::nullopt;
            object.path = path;
            const QString what = describe(QStringLiteral("Objekt"), node);
            Attributes attributes(*this, node, what);
            object.name = attributes.text(QStringLiteral("Name"));
            object.rect = QRectF(attributes.position(QStringLiteral("Left"), 0, maxPixels),
                attributes.position(QStringLiteral("Top"), 0, maxPixels),
                attributes.size(QStringLiteral("Width"), 0, maxPixels),
                attributes.size(QStringLiteral("Height"), 0, maxPixels));
            // Four frame-line bits, so 0 to 15.
            object.frameLines = attributes.integer(QStringLiteral("Frame.Typ"), 0, 15).value_or(0);
            object.frameColor = attributes.colour(QStringLiteral("Frame.Color"), Qt::black);
            object.frameWidth = attributes.size(QStringLiteral("Frame.Width"), 1, maxFrameWidth);

            switch (object.kind) {
            case Object::Kind::Memo:
                readMemo(attributes, object);
                break;
            case Object::Kind::Line:
                object.diagonal = attributes.flag(QStringLiteral("Diagonal"), false);
                break;
            case Object::Kind::Picture:
                // An absent or empty picture leaves the image null without a warning. An
                // undecodable one only warns and adds no error.
                if (const auto data = attributes.take(QStringLiteral("Picture.PropData")); data && !data->isEmpty()) {
                    object.picture = pictureOf(*data);
                    if (object.picture.isNull())
                        result.report.warnings.append(
                            QStringLiteral("%1: obrázek není v žádném známém formátu, netiskne se.").arg(what));
                }
                break;
            }
            for (const TemplateNode& child : node.children)
                warnElement(child);
            return object;
        }

        void readMemo(Attributes& attributes, Object& object)
        {
            object.text = attributes.text(QStringLiteral("Text"));
            // A memo bound to a field without a text of its own shows that field.
            const QString field = attributes.text(QStringLiteral("DataField"));
            const QString dataSet = attributes.text(QStringLiteral("DataSet"));
            const QString dataSetName = attributes.text(QStringLiteral("DataSetName"), dataSet);
            // Example: DataSet "frxDBDataset1" and DataField "Name" with no Text give the text
            // [frxDBDataset1."Name"].
            if (object.text.isEmpty() && !field.isEmpty() && !dataSetName.isEmpty())
                object.text = QStringLiteral("[%1.\"%2\"]").arg(dataSetName, field);
            object.allowExpressions = attributes.flag(QStringLiteral("AllowExpressions"), true);

            object.font.family = attributes.text(QStringLiteral("Font.Name"), object.font.family);
            // Negative is the character height, positive the cell height; both are taken as pixels.
            if (const auto height = attributes.integer(QStringLiteral("Font.Height"), -maxFontPixels, maxFontPixels);
                height && *height != 0)
                object.font.pixelHeight = std::abs(*height);
            // Bit 1 is bold, 2 italic, 4 underline and 8 strike-out, so 5 gives bold underlined.
            const int style = attributes.integer(QStringLiteral("Font.Style"), 0, 15).value_or(0);
            object.font.bold = style & 1;
            object.font.italic = style & 2;
            object.font.underline = style & 4;
            object.font.strikeOut = style & 8;
            object.font.color = attributes.colour(QStringLiteral("Font.Color"), Qt::black);
            // Text is Unicode here, so the character set a font was chosen by changes nothing.
            attributes.take(QStringLiteral("Font.Charset"));

            object.hAlign = attributes.choice<Qt::Alignment>(QStringLiteral("HAlign"),
                {{u"haLeft", Qt::AlignLeft}, {u"haRight", Qt::AlignRight}, {u"haCenter", Qt::AlignHCenter},
                    {u"haBlock", Qt::AlignJustify}},
                Qt::AlignLeft);
            object.vAlign = attributes.choice<Qt::Alignment>(QStringLiteral("VAlign"),
                {{u"vaTop", Qt::AlignTop}, {u"vaBottom", Qt::AlignBottom}, {u"vaCenter", Qt::AlignVCenter}},
                Qt::AlignTop);
            // The default is an invalid colour, which means transparent.
            object.fill = attributes.colour(QStringLiteral("Color"), QColor());
            object.wordWrap = attributes.flag(QStringLiteral("WordWrap"), true);
            // The memo growing with its text is what the engine does for every memo that wraps.
            object.stretchToBand = attributes.choice<bool>(QStringLiteral("StretchMode"),
                {{u"smDontStretch", false}, {u"smActualHeight", false}, {u"smMaxHeight", true}}, false);

            object.displayFormat.kind = attributes.choice<DisplayFormat::Kind>(QStringLiteral("DisplayFormat.Kind"),
                {{u"fkText", DisplayFormat::Kind::Text}, {u"fkNumeric", DisplayFormat::Kind::Numeric},
                    {u"fkDateTime", DisplayFormat::Kind::DateTime}},
                DisplayFormat::Kind::Text);
            object.displayFormat.format = attributes.text(QStringLiteral("DisplayFormat.FormatStr"));
            // Only the first character is kept; an empty value leaves the default.
            const QString separator = attributes.text(QStringLiteral("DisplayFormat.DecimalSeparator"));
            if (!separator.isEmpty())
                object.displayFormat.decimalSeparator = separator.front();
        }
    };

}

// Reads a whole template with a fresh Reader; errors and warnings travel in the result.
ReadResult fromNode(const TemplateNode& root)
{
    Reader reader;
    reader.readRoot(root);
    return std::move(reader.result);
}

// A fresh Reader per call, so warnings given elsewhere are given again for this node.
PartResult readPart(const TemplateNode& node, const NodePath& path)
{
    Reader reader;
    PartResult part;
    reader.readPart(node, path, part);
    part.errors = std::move(reader.result.errors);
    part.warnings = std::move(reader.result.report.warnings);
    return part;
}

}
