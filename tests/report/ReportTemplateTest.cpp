/*
 * Reads report templates from small XML snippets and checks the typed model that fromNode builds
 * from them: memo attributes, pages, bands and pictures, plus the errors and warnings it returns.
 * readTemplate parses bytes with TemplateFile::parse and hands the root node to fromNode.
 * memoTemplate wraps one memo in a page and a master band, so its result sits at
 * pages[0].bands[0].objects[0]. summary flattens every attribute-driven field of a memo into one
 * line, so each data row states only the part its attributes change. The last test reads the
 * template in the source tree and checks its order-list layout.
 */
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateFile.h"

#include <QBuffer>
#include <QTest>

using namespace ReportTemplate;

namespace {

// Parse failures abort the whole run through qFatal; only problems that fromNode finds reach the
// returned errors and warnings.
ReadResult readTemplate(const QByteArray& xml)
{
    const auto file = TemplateFile::parse(xml, QStringLiteral("t.fr3"));
    if (!file.root)
        qFatal("%s", qPrintable(file.error.message()));
    return fromNode(*file.root);
}

// One memo on a master band, with the given attributes.
QByteArray memoTemplate(const QByteArray& memoAttributes)
{
    // The band carries its own DataSetName and Height, so only the memo's attributes vary between
    // rows.
    return "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" Height=\"20\" "
           "DataSetName=\"frxDBDataset1\"><TfrxMemoView Name=\"Memo1\" "
        + memoAttributes + "/></TfrxMasterData></TfrxReportPage></TfrxReport>";
}

QString colourName(const QColor& colour)
{
    // An invalid colour prints as "none", which is how the default fill and clNone show up in the
    // expected strings.
    return colour.isValid() ? colour.name() : u"none"_qs;
}

// Everything a memo's attributes decide, as one line.
QString summary(const Object& memo)
{
    const Font& font = memo.font;
    // Serves both hAlign and vAlign, testing flags in a fixed order; a value with none of them
    // set, such as AlignLeft, prints as L.
    const auto align = [](Qt::Alignment a) {
        return QString(a & Qt::AlignRight ? u'R'
                : a & Qt::AlignHCenter    ? u'C'
                : a & Qt::AlignJustify    ? u'J'
                : a & Qt::AlignBottom     ? u'B'
                : a & Qt::AlignVCenter    ? u'M'
                : a & Qt::AlignTop        ? u'T'
                                          : u'L');
    };
    // Indexed by displayFormat.kind cast to int, so the names follow that enum's order: text,
    // number, date.
    const char* kinds[] = {"text", "number", "date"};
    QString text = memo.text;
    // Escapes CR and LF so a multi-line text still fits on one summary line, as in the line-break
    // row.
    text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
    return QStringLiteral("rect=%1,%2 %3x%4 font=%5/%6/%7%8%9%10/%11 align=%12%13 frame=%14/%15/%16 fill=%17 "
                          "wrap=%18 stretch=%19 expr=%20 format=%21'%22'%23 text='%24'")
        .arg(memo.rect.x())
        .arg(memo.rect.y())
        .arg(memo.rect.width())
        .arg(memo.rect.height())
        .arg(font.family)
        .arg(font.pixelHeight)
        .arg(font.bold ? u"b" : u"")
        .arg(font.italic ? u"i" : u"")
        .arg(font.underline ? u"u" : u"")
        .arg(font.strikeOut ? u"s" : u"")
        .arg(colourName(font.color))
        .arg(align(memo.hAlign), align(memo.vAlign))
        .arg(memo.frameLines)
        .arg(colourName(memo.frameColor))
        .arg(memo.frameWidth)
        .arg(colourName(memo.fill))
        .arg(memo.wordWrap)
        .arg(memo.stretchToBand)
        .arg(memo.allowExpressions)
        .arg(QLatin1String(kinds[int(memo.displayFormat.kind)]), memo.displayFormat.format,
            QString(memo.displayFormat.decimalSeparator), text);
}

QByteArray hexOf(const QImage& image, const QByteArray& className = {})
{
    // The image is saved as PNG into an in-memory buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    if (!className.isEmpty())
        bytes.prepend(className).prepend(char(className.size()));
    // Upper-case hex, the same form as the Picture.PropData attributes in the template files.
    return bytes.toHex().toUpper();
}

// The build supplies VORLANY_SOURCE_DIR, so the test reads the template from the source tree and
// not from a copy.
const QString shippedTemplate = QStringLiteral(VORLANY_SOURCE_DIR "/fr3/vorla1.fr3");

}

class ReportTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void memoAttributes_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("expected");
        // Absent attributes: what a memo is when the file says nothing.
        const QString defaults = u"rect=0,0 0x0 font=Arial/13//#000000 align=LT frame=0/#000000/1 fill=none wrap=1 "
                                 "stretch=0 expr=1 format=text'', text=''"_qs;
        QTest::addRow("nothing") << QByteArray() << defaults;
        QTest::addRow("place and size") << QByteArray("Left=\"-5\" Top=\"2.5\" Width=\"120\" Height=\"18.9\"")
                                        << QString(defaults).replace(u"rect=0,0 0x0"_qs, u"rect=-5,2.5 120x18.9"_qs);

        // Each row expects the defaults with a single substring replaced, so a row states only
        // what its attributes change.
        const auto row
            = [&defaults](const char* name, const QByteArray& attributes, const QString& from, const QString& to) {
                  QTest::addRow("%s", name) << attributes << QString(defaults).replace(from, to);
              };
        // Font.Height -16 gives 16 pixels; Style 5 is 1 + 4, printed as bold and underline; colour
        // 255 has its low byte as red, so it prints as #ff0000.
        row("font", "Font.Name=\"Tahoma\" Font.Height=\"-16\" Font.Style=\"5\" Font.Color=\"255\"",
            u"font=Arial/13//#000000"_qs, u"font=Tahoma/16/bu/#ff0000"_qs);
        // Style 10 is 2 + 8, printed as italic and strike-out.
        row("positive font height is pixels too", "Font.Height=\"20\" Font.Style=\"10\"", u"font=Arial/13/"_qs,
            u"font=Arial/20/is"_qs);
        row("system colours", "Font.Color=\"-16777208\" Color=\"-16777201\" Frame.Color=\"-16777211\"",
            u"frame=0/#000000/1 fill=none"_qs, u"frame=0/#ffffff/1 fill=#f0f0f0"_qs);
        row("colour names and no colour", "Font.Color=\"clWhite\" Color=\"clNone\"", u"/#000000 align"_qs,
            u"/#ffffff align"_qs);
        // Colours are read with the low byte as red: $00FF0000 sets only the top colour byte and
        // prints as blue #0000ff, and 32768 (0x008000) stays green.
        row("colour as BGR and in hex", "Color=\"$00FF0000\" Frame.Color=\"32768\"", u"frame=0/#000000/1 fill=none"_qs,
            u"frame=0/#008000/1 fill=#0000ff"_qs);
        // The expected text is unchanged, so this fill value must leave the memo without a fill.
        row("transparent fill", "Color=\"536870911\"", u"fill=none"_qs, u"fill=none"_qs);
        row("frame", "Frame.Typ=\"15\" Frame.Width=\"2.5\"", u"frame=0/#000000/1"_qs, u"frame=15/#000000/2.5"_qs);
        row("right and centred", "HAlign=\"haRight\" VAlign=\"vaCenter\"", u"align=LT"_qs, u"align=RM"_qs);
        row("centred and bottom", "HAlign=\"haCenter\" VAlign=\"vaBottom\"", u"align=LT"_qs, u"align=CB"_qs);
        row("justified", "HAlign=\"haBlock\"", u"align=LT"_qs, u"align=JT"_qs);
        row("no wrap, stretch to the band, text as is",
            "WordWrap=\"False\" StretchMode=\"smMaxHeight\" AllowExpressions=\"false\"", u"wrap=1 stretch=0 expr=1"_qs,
            u"wrap=0 stretch=1 expr=0"_qs);
        // The date format leaves the default "," separator after the format string.
        row("date format", "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy\"",
            u"format=text'',"_qs, u"format=date'dd.mm.yyyy',"_qs);
        row("number format",
            "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" "
            "DisplayFormat.DecimalSeparator=\".\"",
            u"format=text'',"_qs, u"format=number'%2.2n'."_qs);
        // The XML entities decode to CR LF and quotes, and summary escapes the line break.
        row("text with line breaks and a field", "Text=\"Zak&#225;zka:&#13;&#10;[frxDBDataset1.&quot;ZAKAZKA&quot;]\"",
            u"text=''"_qs, u"text='Zakázka:\\r\\n[frxDBDataset1.\"ZAKAZKA\"]'"_qs);
        // Without a Text attribute, a bound DataField becomes a field expression on the named data
        // set.
        row("a field bound without a text", "DataSet=\"frxDBDataset1\" DataField=\"POPIS\"", u"text=''"_qs,
            u"text='[frxDBDataset1.\"POPIS\"]'"_qs);
    }
    void memoAttributes()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, expected);
        // Every row must read cleanly: no errors and no warnings.
        const ReadResult result = readTemplate(memoTemplate(attributes));
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.report.warnings, QStringList());
        QCOMPARE(summary(result.report.pages.at(0).bands.at(0).objects.at(0)), expected);
    }

    void valuesTheEngineCannotUseAreErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        // Each row expects exactly one error text, naming the object and the offending property.
        QTest::addRow("size not a number")
            << memoTemplate("Width=\"12,5\"") << u"Objekt „Memo1“: vlastnost „Width“ není číslo („12,5“)."_qs;
        QTest::addRow("size not finite") << memoTemplate("Height=\"inf\"")
                                         << u"Objekt „Memo1“: vlastnost „Height“ není číslo („inf“)."_qs;
        QTest::addRow("negative size") << memoTemplate("Height=\"-3\"")
                                       << u"Objekt „Memo1“: vlastnost „Height“ je záporná (-3)."_qs;
        // Positions have a lower bound of -100000, so -1e9 is rejected as too small.
        QTest::addRow("huge position") << memoTemplate(
            "Left=\"-1e9\"") << u"Objekt „Memo1“: vlastnost „Left“ je příliš malá (-1e9; nejméně -100000)."_qs;
        QTest::addRow("unknown alignment") << memoTemplate("HAlign=\"haMiddle\"")
                                           << u"Objekt „Memo1“: vlastnost „HAlign“ má neznámou hodnotu „haMiddle“."_qs;
        QTest::addRow("not a colour") << memoTemplate("Font.Color=\"zelená\"")
                                      << u"Objekt „Memo1“: vlastnost „Font.Color“ není barva („zelená“)."_qs;
        QTest::addRow("unknown system colour")
            << memoTemplate("Color=\"-16777100\"") << u"Objekt „Memo1“: vlastnost „Color“ není barva („-16777100“)."_qs;
        // Frame.Typ holds four bits, so 15 is the largest value and 16 is out of range.
        QTest::addRow("frame bits") << memoTemplate("Frame.Typ=\"16\"")
                                    << u"Objekt „Memo1“: vlastnost „Frame.Typ“ má hodnotu 16 mimo rozsah 0 až 15."_qs;
        QTest::addRow("word wrap neither") << memoTemplate("WordWrap=\"Ano\"")
                                           << u"Objekt „Memo1“: vlastnost „WordWrap“ není True ani False („Ano“)."_qs;
        QTest::addRow("unnamed object") << QByteArray(
            "<TfrxReport><TfrxReportPage>\n<TfrxPageHeader>\n<TfrxLineView Width=\"x\"/>"
            "</TfrxPageHeader></TfrxReportPage></TfrxReport>")
                                        << u"Objekt „TfrxLineView“ na řádku 3: vlastnost „Width“ není číslo („x“)."_qs;
        QTest::addRow("band height") << QByteArray(
            "<TfrxReport><TfrxReportPage><TfrxPageFooter Name=\"F\" Height=\"-20\"/>"
            "</TfrxReportPage></TfrxReport>")
                                     << u"Pás „F“: vlastnost „Height“ je záporná (-20)."_qs;
        QTest::addRow("huge paper") << QByteArray(
            "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"20000\"/></TfrxReport>")
                                    << u"Stránka „P“: vlastnost „PaperWidth“ je příliš velká (20000; nejvýš 10000)."_qs;
        // Margins of 150 + 147 use the whole 297 mm width, leaving zero printable width, which is
        // an error.
        QTest::addRow("margins leave no room")
            << QByteArray("<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"297\" PaperHeight=\"210\" "
                          "LeftMargin=\"150\" RightMargin=\"147\"/></TfrxReport>")
            << u"Stránka „P“: okraje nenechávají na papíře 297 × 210 mm místo pro tisk."_qs;
        QTest::addRow("orientation") << QByteArray(
            "<TfrxReport><TfrxReportPage Name=\"P\" Orientation=\"landscape\"/></TfrxReport>")
                                     << u"Stránka „P“: vlastnost „Orientation“ má neznámou hodnotu „landscape“."_qs;
        // Any root other than TfrxReport is reported as an error, not a parse failure.
        QTest::addRow("not a template") << QByteArray(
            "<html/>") << u"Soubor není šablona sestavy: jeho kořenový prvek je „html“, ne „TfrxReport“."_qs;
    }
    void valuesTheEngineCannotUseAreErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        QCOMPARE(readTemplate(xml).errors, QStringList({error}));
    }

    void pagesAndBands()
    {
        // The summary band comes before the master band in the file even though its Top of 300 is
        // greater.
        const ReadResult result = readTemplate(
            "<TfrxReport><Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"/></Datasets>"
            "<TfrxReportPage Name=\"P1\"><TfrxReportSummary Name=\"S\" Top=\"300\" Height=\"0\"/>"
            "<TfrxMasterData Name=\"M\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\"/></TfrxReportPage>"
            "<TfrxReportPage Name=\"P2\" Orientation=\"poLandscape\" LeftMargin=\"5\" TopMargin=\"0\"/></TfrxReport>");
        QCOMPARE(result.errors, QStringList());
        const auto& pages = result.report.pages;
        QCOMPARE(pages.size(), 2u);
        // Without sizes a page is A4 as it lies.
        QCOMPARE(pages[0].paperMm, QSizeF(210, 297));
        // A landscape page without sizes swaps the A4 dimensions to 297 × 210.
        QCOMPARE(pages[1].paperMm, QSizeF(297, 210));
        QVERIFY(pages[1].landscape);
        // QMarginsF takes left, top, right, bottom: the given 5 and 0 are kept, and the right and
        // bottom margins fall back to 10.
        QCOMPARE(pages[1].marginsMm, QMarginsF(5, 0, 10, 10));
        // Paths index the root's children, Datasets included, so the pages are children 1 and 2.
        QCOMPARE(pages[0].path, NodePath({1}));
        QCOMPARE(pages[1].path, NodePath({2}));

        const auto& bands = pages[0].bands;
        QCOMPARE(bands.size(), 2u);
        // A band of no height is allowed; it prints nothing.
        QCOMPARE(bands[0].kind, BandKind::ReportSummary);
        QCOMPARE(bands[0].height, 0.0);
        QCOMPARE(bands[1].kind, BandKind::MasterData);
        QCOMPARE(bands[1].top, 100.0);
        QCOMPARE(bands[1].dataSetName, u"frxDBDataset1"_qs);
        // The master band is child 1 of page child 1.
        QCOMPARE(bands[1].path, NodePath({1, 1}));
    }

    void whatIsNotUsedIsNamedOnce()
    {
        const ReadResult result = readTemplate(
            "<TfrxReport Version=\"4.9\" ScriptText.Text=\"begin&#13;&#10;end.\">"
            "<Variables/><Style/><TfrxDataPage Name=\"Data\"/><TfrxDataPage Name=\"Data2\"/>"
            "<TfrxReportPage Name=\"P\" MirrorMode=\"[]\"><TfrxGroupHeader Name=\"G\"><TfrxMemoView Cursor=\"x\"/>"
            "</TfrxGroupHeader><TfrxMasterData Name=\"M\" RowCount=\"0\">"
            "<TfrxMemoView Name=\"A\" Cursor=\"crHand\" Text=\"a\"><Highlight Color=\"255\"/></TfrxMemoView>"
            "<TfrxMemoView Name=\"B\" Cursor=\"crHand\"/><TfrxShapeView Name=\"S1\"/><TfrxShapeView Name=\"S2\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>");
        QCOMPARE(result.errors, QStringList());
        // Each unused name is warned about once, however often it occurs: TfrxDataPage twice,
        // Cursor on A and B, and TfrxShapeView twice. Variables and Style produce no warning.
        QCOMPARE(result.report.warnings,
            QStringList({
                u"Vlastnost „Version“ se nepoužívá."_qs,
                u"Vlastnost „ScriptText.Text“ se nepoužívá."_qs,
                u"Prvek „TfrxDataPage“ se netiskne."_qs,
                u"Prvek „TfrxGroupHeader“ se netiskne."_qs,
                u"Prvek „Highlight“ se netiskne."_qs,
                u"Vlastnost „Cursor“ se nepoužívá."_qs,
                u"Prvek „TfrxShapeView“ se netiskne."_qs,
                u"Vlastnost „RowCount“ se nepoužívá."_qs,
                u"Vlastnost „MirrorMode“ se nepoužívá."_qs,
            }));
        // What is not drawn is not in the typed view either.
        QCOMPARE(result.report.pages.at(0).bands.size(), 1u);
        // The group header and both shapes are dropped, leaving one band with memos A and B.
        QCOMPARE(result.report.pages.at(0).bands.at(0).objects.size(), 2u);
    }

    void pictures_data()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        // Both the form with a length-prefixed class name and bare PNG bytes must decode to the 3
        // × 2 image.
        QTest::addRow("with the writer's class name") << hexOf(image, "TPngObject") << QSize(3, 2);
        QTest::addRow("image bytes alone") << hexOf(image) << QSize(3, 2);
        QTest::addRow("not hex") << QByteArray("89504E47ZZ") << QSize(0, 0);
        // Removing one hex digit leaves an odd count, which cannot form whole bytes.
        QTest::addRow("odd length") << hexOf(image).chopped(1) << QSize(0, 0);
        QTest::addRow("not an image") << QByteArray("0A54506E674F626A656374DEADBEEF") << QSize(0, 0);
        // A few bytes that decode to more pixels than any printout needs.
        QImage wide(20001, 1, QImage::Format_Mono);
        wide.fill(0);
        QTest::addRow("too many pixels") << hexOf(wide) << QSize(0, 0);
    }
    void pictures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const ReadResult result = readTemplate(
            "<TfrxReport><TfrxReportPage><TfrxPageHeader Height=\"50\"><TfrxPictureView Name=\"Picture1\" "
            "Width=\"40\" Height=\"40\" Picture.PropData=\""
            + data + "\"/></TfrxPageHeader></TfrxReportPage></TfrxReport>");
        // A bad picture is never an error: the object keeps an empty image and gets one warning.
        QCOMPARE(result.errors, QStringList());
        const QImage& picture = result.report.pages.at(0).bands.at(0).objects.at(0).picture;
        QCOMPARE(picture.size(), size);
        // An empty expected size marks the rows where the picture is rejected and the warning is
        // due.
        QCOMPARE(result.report.warnings,
            !size.isEmpty()
                ? QStringList()
                : QStringList({u"Objekt „Picture1“: obrázek není v žádném známém formátu, netiskne se."_qs}));
    }

    void shippedTemplatePrintsTheOrderList()
    {
        const auto file = TemplateFile::read(shippedTemplate);
        QVERIFY2(file.root, qPrintable(file.error.message()));
        const ReadResult result = fromNode(*file.root);
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.report.warnings, QStringList());

        QCOMPARE(result.report.pages.size(), 1u);
        const Page& page = result.report.pages.front();
        QVERIFY(page.landscape);
        QCOMPARE(page.paperMm, QSizeF(297, 210));
        QList<BandKind> kinds;
        for (const Band& band : page.bands)
            kinds.append(band.kind);
        QCOMPARE(kinds,
            QList<BandKind>({BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData, BandKind::PageFooter}));

        const Band& rows = page.bands.at(2);
        QCOMPARE(rows.dataSetName, u"frxDBDataset1"_qs);
        QStringList texts;
        qreal right = 0;
        for (const Object& memo : rows.objects) {
            texts.append(memo.text);
            QVERIFY(memo.stretchToBand);
            // Every column starts where the previous one ends, beginning at 0, so right ends up as
            // the total width.
            QCOMPARE(memo.rect.left(), right);
            right = memo.rect.right();
            const TemplateNode* node = &*file.root;
            // Walking memo.path down from the root must reach the element whose Name the memo
            // carries.
            for (const int index : memo.path)
                node = &node->children.at(index);
            QCOMPARE(node->attribute(u"Name"), memo.name);
        }
        QCOMPARE(texts,
            QStringList({u"[frxDBDataset1.\"id\"]"_qs, u"[frxDBDataset1.\"ZAKAZKA\"]"_qs, u"[frxDBDataset1.\"ICO\"]"_qs,
                u"[frxDBDataset1.\"NAZEVPODNI\"]"_qs, u"[frxDBDataset1.\"POPIS\"]"_qs,
                u"[frxDBDataset1.\"DATUMOD\"]"_qs, u"[frxDBDataset1.\"DATUMDO\"]"_qs, u"[frxDBDataset1.\"POPIS2\"]"_qs,
                u"[frxDBDataset1.\"STREDISKO\"]"_qs}));
        // The columns fill the printable width: 277 mm at 96 dpi.
        const qreal printable = (page.paperMm.width() - page.marginsMm.left() - page.marginsMm.right()) / 25.4 * 96;
        QVERIFY2(qAbs(right - printable) < 1, qPrintable(QString::number(right)));
        // The two date columns, DATUMOD and DATUMDO, keep the dd.mm.yyyy format.
        QCOMPARE(rows.objects.at(5).displayFormat.format, u"dd.mm.yyyy"_qs);
        QCOMPARE(rows.objects.at(6).displayFormat.format, u"dd.mm.yyyy"_qs);
    }
};

QTEST_GUILESS_MAIN(ReportTemplateTest)
#include "ReportTemplateTest.moc"
