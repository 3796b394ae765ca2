/*
 * Checks that TemplateFile reads .fr3 report templates into a TemplateNode tree and writes them
 * back. dump flattens a tree into one comparable string, and element builds trees by hand. Each
 * slot feeds bytes or trees through parse, read, serialize or write. A parse result holds either a
 * root or an error with a reason, a line and a column, and message() wraps the reason with the
 * file name and the place. Round-trip slots require parse(serialize(tree)) to give the same tree,
 * and require serializing that tree again to give the same bytes. Write failures are forced with
 * FileSizeLimit or with bad paths, and they must leave the existing file and folder as they were.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include "report/engine/TemplateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Name(attr=value,…)"text"[children], with line breaks and tabs shown as escapes.
QString dump(const TemplateNode& node)
{
    // Takes the text by value, so escaping never changes the node. Each CR, LF or tab becomes a
    // two-character backslash sequence: "a\r\nb" dumps as a\r\nb written out, so a failing
    // comparison shows where the breaks are.
    const auto visible = [](QString text) {
        return text.replace(u'\r', QLatin1String("\\r"))
            .replace(u'\n', QLatin1String("\\n"))
            .replace(u'\t', QLatin1String("\\t"));
    };
    // For example, element a with Text=x and a child c dumps as a(Text=x)[c]. Attributes appear in
    // their stored order, which is how readsTheTree checks that file order is kept.
    QString out = node.name;
    if (!node.attributes.isEmpty()) {
        QStringList attributes;
        for (const auto& [name, value] : node.attributes)
            attributes.append(name + u'=' + visible(value));
        out += u'(' + attributes.join(u',') + u')';
    }
    // An empty text adds nothing, so dump cannot tell an empty text from a missing one.
    if (!node.text.isEmpty())
        out += u'"' + visible(node.text) + u'"';
    if (!node.children.empty()) {
        QStringList children;
        for (const TemplateNode& child : node.children)
            children.append(dump(child));
        out += u'[' + children.join(u',') + u']';
    }
    return out;
}

// Sets only name, attributes, children and text, so hand-built trees are compared through dump,
// which never looks at line or column.
TemplateNode element(const QString& name, QList<std::pair<QString, QString>> attributes = {},
    std::vector<TemplateNode> children = {}, const QString& text = {})
{
    TemplateNode node;
    node.name = name;
    node.attributes = std::move(attributes);
    node.children = std::move(children);
    node.text = text;
    return node;
}

// Joined at compile time by string-literal concatenation with the VORLANY_SOURCE_DIR macro, so it
// points into the source tree rather than the build folder.
const QString shippedTemplate = QStringLiteral(VORLANY_SOURCE_DIR "/fr3/vorla1.fr3");

}

class TemplateFileTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs raw file bytes with the dump the parsed tree must give.
    void readsTheTree_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("tree");
        QTest::addRow("bands and memo attributes in file order")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<TfrxReport>\r\n  <TfrxReportPage Name=\"Page1\" PaperWidth=\"297\">\r\n"
                          "    <TfrxMasterData Name=\"M\" Top=\"40\" Height=\"20\" DataSetName=\"frxDBDataset1\">\r\n"
                          "      <TfrxMemoView Name=\"Memo1\" Width=\"80\" Font.Height=\"-13\" HAlign=\"haRight\"/>\r\n"
                          "    </TfrxMasterData>\r\n    <TfrxPageFooter Name=\"F\"/>\r\n"
                          "  </TfrxReportPage>\r\n</TfrxReport>\r\n")
            << u"TfrxReport[TfrxReportPage(Name=Page1,PaperWidth=297)[TfrxMasterData(Name=M,Top=40,Height=20,"
               "DataSetName=frxDBDataset1)[TfrxMemoView(Name=Memo1,Width=80,Font.Height=-13,HAlign=haRight)],"
               "TfrxPageFooter(Name=F)]]"_qs;
        // Character references such as &#13;&#10; and &#9; survive as real CR, LF and tab inside
        // the value. Raw breaks and tabs, in the next row, do not.
        QTest::addRow("entities and line breaks in Text") << QByteArray(
            "<a Text=\"Strana&#13;&#10;[Page#] &amp; &lt;b&gt; &quot;x&quot; &apos;y&apos;&#9;&#x17E;\"/>")
                                                          << u"a(Text=Strana\\r\\n[Page#] & <b> \"x\" 'y'\\tž)"_qs;
        // XML attribute-value normalization turns the CR LF pair into a single break and then into
        // one space, and the tab into another space, so single spaces separate the words.
        QTest::addRow("raw line breaks and tabs in a value are spaces, as XML reads them")
            << QByteArray("<a Text=\"one\r\ntwo\tthree\"/>") << u"a(Text=one two three)"_qs;
        // Whitespace between child elements is dropped, yet the whitespace-only content of the
        // leaf Blank is kept. CDATA comes out as plain text with its markup characters intact.
        QTest::addRow("character data kept, indentation between children dropped")
            << QByteArray("<r>\n  <Script>begin&#13;&#10;  x := &apos;&lt;&apos;;&#13;&#10;end.</Script>\n"
                          "  <Blank>   </Blank>\n  <CData><![CDATA[<a> & b]]></CData>\n</r>")
            << u"r[Script\"begin\\r\\n  x := '<';\\r\\nend.\",Blank\"   \",CData\"<a> & b\"]"_qs;
        QTest::addRow("comments and processing instructions are not part of the tree")
            << QByteArray("<?xml version=\"1.0\"?><!-- made by hand --><r><?pi data?><c/></r>") << u"r[c]"_qs;
        QTest::addRow("prefixed names as written")
            << QByteArray("<r xmlns:x=\"urn:x\" x:Tag=\"1\"><x:Thing/></r>") << u"r(xmlns:x=urn:x,x:Tag=1)[x:Thing]"_qs;
        QTest::addRow("windows-1250 as declared") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a Text=\"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\"/>")
                                                  << u"a(Text=Příliš žluťoučký)"_qs;
        // The encoding name matches in any letter case, and the declaration may use single quotes.
        QTest::addRow("cp1250 as declared, any case")
            << QByteArray("<?xml version='1.0' encoding='CP1250'?><a Text=\"\xE8\x8A\"/>") << u"a(Text=čŠ)"_qs;
        // The byte order mark must not show up in the tree.
        QTest::addRow("UTF-8 with a byte order mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a Text=\"Stř.\"/>")
            << u"a(Text=Stř.)"_qs;
    }
    void readsTheTree()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, tree);
        const auto result = TemplateFile::parse(xml, QStringLiteral("t.fr3"));
        // On failure this prints the parse error message, so a failing row shows the reason and
        // not just a null root.
        QVERIFY2(result.root, qPrintable(result.error.message()));
        QCOMPARE(dump(*result.root), tree);
    }

    // Lines and columns are 1-based and point at the '<' of a start tag. The root sits at 2,1,
    // after the declaration line. <a/> sits at 3,3, after two spaces. <b sits at 3,7, just after
    // "<a/>", even though its attribute is on the next line. The leading tab counts as one column,
    // which puts <čč/> at 5,2.
    void elementsKnowWhereTheyStart()
    {
        const auto result = TemplateFile::parse(
            QByteArray("<?xml version=\"1.0\"?>\n<r>\n  <a/><b\n   x=\"1\"/>\n\t<čč/></r>"), QStringLiteral("t.fr3"));
        QVERIFY(result.root);
        const TemplateNode& root = *result.root;
        // Comparing line and column as one list makes a failure show both numbers together.
        QCOMPARE(QList<qint64>({root.line, root.column}), QList<qint64>({2, 1}));
        QCOMPARE(QList<qint64>({root.children[0].line, root.children[0].column}), QList<qint64>({3, 3}));
        QCOMPARE(QList<qint64>({root.children[1].line, root.children[1].column}), QList<qint64>({3, 7}));
        QCOMPARE(QList<qint64>({root.children[2].line, root.children[2].column}), QList<qint64>({5, 2}));
    }

    // A line of 0 in these rows means the reason concerns the whole file and has no place in it.
    void refusesWithPlaceAndReason_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("reason");

        QTest::addRow("tags that do not match")
            << QByteArray("<r>\n<a>\n</r>") << qint64(3) << u"chybný zápis XML (Opening and ending tag mismatch.)"_qs;
        QTest::addRow("file cut short") << QByteArray("<r>\n  <a Text=\"x\"/>\n") << qint64(3)
                                        << u"chybný zápis XML (Premature end of document.)"_qs;
        QTest::addRow("a control character XML cannot hold") << QByteArray("<r>\n<a Text=\"&#1;\"/></r>") << qint64(2)
                                                             << u"chybný zápis XML (Invalid character reference.)"_qs;
        QTest::addRow("entities declared in a document type") << QByteArray(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
            "<r Text=\"&b;&b;&b;\"/>") << qint64(2) << u"deklarace typu dokumentu (DOCTYPE) není v šabloně dovolena"_qs;
        // Writes maxDepth + 1 nested <a> tags, one per line, so the first element too deep starts
        // on line maxDepth + 1. The expected reason spells out 64, so it must change together with
        // maxDepth.
        QByteArray deep;
        for (int i = 0; i <= TemplateFile::maxDepth; ++i)
            deep += "<a>\n";
        QTest::addRow("nested too deep") << deep << qint64(TemplateFile::maxDepth + 1)
                                         << u"prvky jsou vnořeny hlouběji než 64 úrovní"_qs;
        // The XML reader's time grows with the square of an element's attributes.
        const auto attributes = [](int count) {
            // Builds one self-closing element on its own line with count attributes a0 to
            // a(count-1), each with the value '>.
            QByteArray tag("<a");
            for (int i = 0; i < count; ++i)
                tag += " a" + QByteArray::number(i) + "=\"'>\"";
            return tag + "/>\n";
        };
        QTest::addRow("too many attributes on one element") << "<r>\n" + attributes(TemplateFile::maxAttributes + 1)
                + "</r>" << qint64(2) << u"prvek má víc než 1000 vlastností"_qs;
        QTest::addRow("too many attributes over all")
            << "<r>\n" + attributes(TemplateFile::maxAttributes).repeated(101) + "</r>" << qint64(102)
            << u"prvky mají dohromady tolik vlastností, že by čtení trvalo neúměrně dlouho"_qs;
        // The unsupported encoding name appears lower-cased in the reason, and no line is given.
        QTest::addRow("declared encoding not read")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r/>") << qint64(0)
            << u"kódování „iso-8859-2“ se nepodporuje (šablona musí být v UTF-8 nebo windows-1250)"_qs;
        // The explicit length of 10 is needed because the bytes contain zeros. Without it, the
        // array would end at the first NUL after the FF FE byte order mark.
        QTest::addRow("UTF-16") << QByteArray("\xFF\xFE<\0r\0/\0>\0", 10) << qint64(0)
                                << u"kódování UTF-16 se nepodporuje (šablona musí být v UTF-8 nebo windows-1250)"_qs;
        QTest::addRow("windows-1250 bytes in a file that says nothing")
            << QByteArray("<r>\n<a Text=\"\xE8\"/></r>") << qint64(2)
            << u"soubor není v kódování UTF-8, jak říká (bajt, který v UTF-8 nic neznamená)"_qs;
        // Whitespace alone counts as an empty file, with no line.
        QTest::addRow("empty") << QByteArray(" \n") << qint64(0) << u"soubor je prázdný"_qs;
        QTest::addRow("no element") << QByteArray("<?xml version=\"1.0\"?>\n<!-- nothing -->") << qint64(2)
                                    << u"chybný zápis XML (Premature end of document.)"_qs;
    }
    void refusesWithPlaceAndReason()
    {
        QFETCH(QByteArray, xml);
        QFETCH(qint64, line);
        QFETCH(QString, reason);
        const auto result = TemplateFile::parse(xml, QStringLiteral("vorla1.fr3"));
        QVERIFY(!result.root);
        QCOMPARE(result.error.reason, reason);
        QCOMPARE(result.error.line, line);
    }

    void messageNamesFileAndPlace()
    {
        const auto broken = TemplateFile::parse("<r>\n<a>\n</r>", QStringLiteral("fr3/vorla1.fr3"));
        // The message has the form "Šablonu „name“ nelze načíst: reason (řádek L, sloupec C)." The
        // column is taken from the result, so the test pins only the line.
        QCOMPARE(broken.error.message(),
            u"Šablonu „fr3/vorla1.fr3“ nelze načíst: chybný zápis XML (Opening and ending tag mismatch.) "
            "(řádek 3, sloupec %1)."_qs.arg(broken.error.column));

        const QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vorla1.fr3"));
        // A missing file gets a reason with no place part, and read reports the path exactly as it
        // was given.
        QCOMPARE(TemplateFile::read(missing).error.message(),
            u"Šablonu „%1“ nelze načíst: soubor neexistuje."_qs.arg(missing));
        // A folder passed as the path gets a reason of its own, not the missing-file one.
        QCOMPARE(TemplateFile::read(dir.path()).error.reason, u"je to složka, ne soubor"_qs);
    }

    void refusesATooLargeFileWithoutReadingIt()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.fr3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: no 32 MB are written.
        QVERIFY(file.resize(TemplateFile::maxFileSize + 1));
        file.close();

        const auto result = TemplateFile::read(path);
        QVERIFY(!result.root);
        // One byte over maxFileSize still prints as 32 MB, so the size appears in whole megabytes.
        // A line of 0 shows the refusal concerns the whole file.
        QCOMPARE(result.error.reason, u"soubor má 32 MB, šablona smí mít nejvýš 32 MB"_qs);
        QCOMPARE(result.error.line, 0);
    }

    void writtenTreeReadsBackTheSame()
    {
        // Kept but not drawn: a script with its own line breaks, options, unknown makers' parts.
        const QByteArray original(
            "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
            "<TfrxReport Version=\"4.9\" ScriptLanguage=\"PascalScript\" "
            "ScriptText.Text=\"begin&#13;&#10;&#9;ShowMessage(&apos;Dobr\xFD den&apos;);&#13;&#10;end.\">\r\n"
            "  <Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"/></Datasets>\r\n"
            "  <Variables/>\r\n  <TfrxDataPage Name=\"Data\" Height=\"1000\"/>\r\n"
            "  <TfrxReportPage Name=\"Page1\" x:Extra=\" padded \" xmlns:x=\"urn:x\">\r\n"
            "    <TfrxScriptThing Name=\"S\">mixed <i/> content</TfrxScriptThing>\r\n"
            "    <TfrxMemoView Name=\"M\" Text=\"[frxDBDataset1.&quot;ZAKAZKA&quot;] &lt;&gt;&amp;  \"/>\r\n"
            "  </TfrxReportPage>\r\n</TfrxReport>\r\n");
        // The input uses windows-1250 and contains entities, mixed content and a prefixed
        // attribute with spaces at both ends. All of these must survive the round trip.
        const auto first = TemplateFile::parse(original, QStringLiteral("a.fr3"));
        QVERIFY(first.root);
        const QByteArray written = TemplateFile::serialize(*first.root);
        const auto second = TemplateFile::parse(written, QStringLiteral("b.fr3"));
        QVERIFY2(second.root, qPrintable(second.error.message()));
        // dump gives a readable difference if the trees disagree. The == comparison then also
        // covers whatever dump leaves out.
        QCOMPARE(dump(*second.root), dump(*first.root));
        QVERIFY(*second.root == *first.root);
        // Serializing the tree that was read back must give exactly the written bytes, so writing
        // is stable after the first pass.
        QCOMPARE(TemplateFile::serialize(*second.root), written);
    }

    void anyTextSurvivesAWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("spaces at both ends") << u"  Strana  "_qs;
        QTest::addRow("only spaces") << u"   "_qs;
        QTest::addRow("line breaks of every kind") << u"a\r\nb\nc\rd\n"_qs;
        QTest::addRow("tabs") << u"\tx\t"_qs;
        QTest::addRow("markup characters") << u"<a href=\"x\">&amp; 'q' ]]> </a>"_qs;
        QTest::addRow("Czech and outside the basic plane") << u"Žluťoučký kůň € \U0001F600"_qs;
    }
    // The same text goes into an attribute of the root, into an attribute and the text of a memo
    // that also has other attributes, and into a leaf. It can only come back unchanged if
    // serialize escapes CR, LF and tab in attribute values, since raw ones are read as spaces, and
    // keeps leading and trailing spaces.
    void anyTextSurvivesAWrite()
    {
        QFETCH(QString, text);
        const TemplateNode root = element(u"TfrxReport"_qs, {{u"ScriptText.Text"_qs, text}},
            {element(u"TfrxMemoView"_qs, {{u"Text"_qs, text}, {u"Font.Name"_qs, u"Arial"_qs}}, {}, text),
                element(u"Script"_qs, {}, {}, text)});
        const auto back = TemplateFile::parse(TemplateFile::serialize(root), QStringLiteral("t.fr3"));
        QVERIFY2(back.root, qPrintable(back.error.message()));
        QCOMPARE(dump(*back.root), dump(root));
    }

    void shippedTemplateIsWrittenAsItReads()
    {
        const QByteArray shipped = TestFiles::read(shippedTemplate);
        // Makes sure the final comparison is against real content.
        QVERIFY(!shipped.isEmpty());
        const auto result = TemplateFile::read(shippedTemplate);
        QVERIFY2(result.root, qPrintable(result.error.message()));

        const QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("vorla1.fr3"));
        // write returns an empty string on success. The copy must then match the shipped file byte
        // for byte.
        QCOMPARE(TemplateFile::write(*result.root, copy), QString());
        QCOMPARE(TestFiles::read(copy), shipped);
    }

    void aControlCharacterIsRefusedBeforeTheFileIsTouched()
    {
        const QTemporaryDir dir;
        const QString path = TestFiles::write(dir.filePath(QStringLiteral("vorla1.fr3")), "<old/>\n");
        const TemplateNode root
            = element(u"TfrxReport"_qs, {}, {element(u"TfrxMemoView"_qs, {{u"Text"_qs, u"a\u0007b"_qs}})});

        // U+0007 cannot be stored in XML 1.0, so write refuses the tree with a message naming the
        // attribute and the element.
        QCOMPARE(TemplateFile::write(root, path),
            u"Šablonu „%1“ nelze uložit: vlastnost „Text“ prvku „TfrxMemoView“ obsahuje řídicí znak U+0007, "
            "který XML neuloží."_qs.arg(path));
        // The old content is still there, so the check ran before anything reached the file.
        QCOMPARE(TestFiles::read(path), QByteArray("<old/>\n"));
    }

    void aFailedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // Targets are relative to the temporary folder. old.fr3 exists as a plain file, so the
        // third target leads through a file.
        QTest::addRow("full disk") << u"vorla1.fr3"_qs
                                   << u"zápis se nezdařil: soubor by byl větší, než systém dovolí; původní soubor "
                                      "zůstal beze změny"_qs;
        QTest::addRow("folder missing") << u"gone/vorla1.fr3"_qs
                                        << u"soubor nelze vytvořit: soubor nebo složka neexistuje"_qs;
        QTest::addRow("folder is a file")
            << u"old.fr3/vorla1.fr3"_qs << u"soubor nelze vytvořit: cesta vede přes soubor, který není složkou"_qs;
    }
    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QByteArray old(200, 'x');
        TestFiles::write(dir.filePath(QStringLiteral("vorla1.fr3")), old);
        TestFiles::write(dir.filePath(QStringLiteral("old.fr3")), old);
        TemplateNode root = element(u"TfrxReport"_qs);
        // 2000 memos of 20 characters each make the written file far larger than the 1000-byte
        // limit set below.
        for (int i = 0; i < 2000; ++i)
            root.children.push_back(element(u"TfrxMemoView"_qs, {{u"Text"_qs, QString(20, u'ž')}}));
        const QString path = dir.filePath(target);

        QString error;
        {
            // The limit lasts only for this block, so the checks below can read files freely.
            const FileSizeLimit fullDisk(1000);
            error = TemplateFile::write(root, path);
        }

        // Every write failure has the form "Šablonu „path“ nelze uložit: reason."
        QCOMPARE(error, u"Šablonu „%1“ nelze uložit: %2."_qs.arg(path, reason));
        // vorla1.fr3 is the target only in the full-disk row, yet it must be unchanged in every
        // row.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("vorla1.fr3"))), old);
        // Nothing half-written left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({u"old.fr3"_qs, u"vorla1.fr3"_qs}));
    }
};

// Runs the slots with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TemplateFileTest)
#include "TemplateFileTest.moc"
