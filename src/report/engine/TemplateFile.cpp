/*
 * Turns a template file into a TemplateNode tree and writes such a tree back as XML. read() checks
 * the file on disk and hands its bytes to parse(), which decodes them as UTF-8 or windows-1250,
 * counts attributes ahead of the XML reader, and then builds nodes on a stack of open elements,
 * each stamped with its line and column. Writing goes the other way: write() refuses a tree that
 * XML cannot hold, then serialize() turns it into indented UTF-8 and QSaveFile replaces the old
 * file only on a successful commit. Every failure comes back as a Czech message that names the
 * file.
 */
#include "report/engine/TemplateFile.h"

#include "common/Cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cerrno>
#include <system_error>

namespace TemplateFile {

namespace {

    // Turns the errno of a failed open, read, write or commit into a Czech reason; a code without
    // its own wording falls back to the message of the C++ generic category, wrapped in "chyba
    // systému (…)".
    QString systemReason(int error)
    {
        switch (error) {
        case ENOENT:
            return QStringLiteral("soubor nebo složka neexistuje");
        case EACCES:
        case EPERM:
            return QStringLiteral("chybí oprávnění");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("na disku není místo");
        case EFBIG:
            return QStringLiteral("soubor by byl větší, než systém dovolí");
        case EROFS:
            return QStringLiteral("disk je jen pro čtení");
        case EISDIR:
            return QStringLiteral("na místě souboru je složka");
        case ENOTDIR:
            return QStringLiteral("cesta vede přes soubor, který není složkou");
        default:
            return QStringLiteral("chyba systému (%1)")
                .arg(QString::fromStdString(std::error_code(error, std::generic_category()).message()));
        }
    }

    // A failed ReadResult carries no tree; a line or column of 0 means the place is unknown, and
    // Error::message then leaves it out.
    ReadResult refused(const QString& fileName, const QString& reason, qint64 line = 0, qint64 column = 0)
    {
        return {std::nullopt, Error {fileName, line, column, reason}};
    }

    QString megabytes(qint64 bytes)
    {
        // Integer division rounds down to whole mebibytes, so a file of 5.9 MiB is reported as 5.
        return QString::number(bytes / (1024 * 1024));
    }

    // The encoding named in the XML declaration, lower case; empty when the file declares none.
    QString declaredEncoding(const QByteArray& bytes)
    {
        // The pattern is anchored, so only a declaration at the very start counts, with whitespace
        // allowed before it; the bytes are read as Latin-1, so an ASCII encoding name within the
        // first 256 bytes comes through unchanged.
        static const QRegularExpression declaration(
            QStringLiteral(R"(^\s*<\?xml\s[^>]*?\bencoding\s*=\s*["']([^"']*)["'])"));
        const QString head = QString::fromLatin1(bytes.left(256));
        const auto match = declaration.match(head);
        return match.hasMatch() ? match.captured(1).toLower() : QString();
    }

    struct Decoded {
        QString text;
        QString problem; // Czech reason when the bytes cannot be decoded
        qint64 problemLine = 0;
    };

    // With a stateless decoder, a failed decode leaves nothing carried over; the second pass then
    // decodes line by line to find the first line that holds an invalid byte.
    Decoded decodeUtf8(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return {text, {}, 0};
        // Find the line for the message; only done on failure, so the second pass costs nothing normally.
        qint64 line = 1;
        qsizetype start = 0;
        while (start <= bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            QStringDecoder lineDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The decoding runs when its result is taken as a string.
            const QString decodedLine = lineDecoder.decode(QByteArrayView(bytes).sliced(start, end - start));
            if (lineDecoder.hasError())
                break;
            start = end + 1;
            ++line;
        }
        return {{}, QStringLiteral("soubor není v kódování UTF-8, jak říká (bajt, který v UTF-8 nic neznamená)"), line};
    }

    Decoded decode(const QByteArray& bytes)
    {
        // The two UTF-16 byte order marks are refused before any declaration is looked for.
        if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"))
            return {
                {}, QStringLiteral("kódování UTF-16 se nepodporuje (šablona musí být v UTF-8 nebo windows-1250)"), 0};
        // The UTF-8 byte order mark is dropped first, so that the declaration pattern, anchored at
        // the start, still finds the declaration.
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
        const QString encoding = declaredEncoding(body);
        // A file that declares no encoding is taken as UTF-8; the name has already been lowered,
        // so "UTF-8" matches too.
        if (encoding.isEmpty() || encoding == u"utf-8" || encoding == u"utf8")
            return decodeUtf8(body);
        if (encoding == u"windows-1250" || encoding == u"cp1250" || encoding == u"x-cp1250")
            return {Cp1250::decode(body), {}, 0};
        return {{},
            QStringLiteral("kódování „%1“ se nepodporuje (šablona musí být v UTF-8 nebo windows-1250)").arg(encoding),
            0};
    }

    // Line and column (both from 1) of text positions visited in increasing order.
    class PositionCounter {
    public:
        explicit PositionCounter(const QString& text)
            : m_text(text)
        {
        }
        // Moves forward from the last position asked for, counting newlines on the way, so a whole
        // parse costs one pass over the text. Example: in "ab\ncd", at(4) passes the '\n' at index
        // 2, so the line becomes 2 and the line start 3, giving column 4 − 3 + 1 = 2. A smaller
        // position than before is not walked back.
        std::pair<qint64, qint64> at(qsizetype position)
        {
            for (; m_position < position; ++m_position) {
                if (m_text.at(m_position) == u'\n') {
                    ++m_line;
                    m_lineStart = m_position + 1;
                }
            }
            return {m_line, position - m_lineStart + 1};
        }

    private:
        // Only a reference is held, so the text must outlive the counter.
        const QString& m_text;
        qsizetype m_position = 0;
        qsizetype m_lineStart = 0;
        qint64 m_line = 1;
    };

    // The XML reader compares every attribute of an element with every other, so a file of a few
    // megabytes with thousands of attributes on its elements would keep it busy for hours. Counted
    // here first, in one pass.
    struct AttributeCount {
        qsizetype tag = -1; // the first start tag past the limits; -1: none
        // True when a single element has more than maxAttributes attributes; false when the sum of
        // squares across elements went over the budget.
        bool inOneElement = false;
    };

    // Each '=' outside quotes within a tag counts as one attribute, so end tags count none. Per
    // element, the count squared is added to a running sum, because that is how the reader's cost
    // grows; for example, three elements of 10 attributes add up to 300.
    AttributeCount tooManyAttributes(const QString& text)
    {
        // Real templates stay far below: 10,000 memos of 25 attributes are 6.25 million.
        constexpr qint64 squaresBudget = 100'000'000;
        qint64 squares = 0;
        const qsizetype size = text.size();
        qsizetype i = 0;
        // When the end marker is missing, i jumps to the end, and the scan stops without a
        // verdict, leaving that file to the reader.
        const auto skipPast = [&](QStringView end) {
            const qsizetype found = text.indexOf(end, i);
            i = found < 0 ? size : found + end.size();
        };
        while (i < size) {
            i = text.indexOf(u'<', i);
            if (i < 0)
                return {};
            const QStringView rest = QStringView(text).sliced(i);
            if (rest.startsWith(u"<!--")) {
                skipPast(u"-->");
            } else if (rest.startsWith(u"<![CDATA[")) {
                skipPast(u"]]>");
            } else if (rest.startsWith(u"<?")) {
                skipPast(u"?>");
            } else if (rest.startsWith(u"<!")) {
                // A document type declaration: the reader refuses the file when it gets there,
                // before any element.
                return {};
            } else {
                const qsizetype tag = i;
                qint64 attributes = 0;
                QChar quote;
                // Quotes are tracked so that an '=' or a '>' inside an attribute value neither
                // counts nor ends the tag.
                for (++i; i < size; ++i) {
                    const QChar c = text.at(i);
                    if (!quote.isNull()) {
                        if (c == quote)
                            quote = QChar();
                    } else if (c == u'"' || c == u'\'') {
                        quote = c;
                    } else if (c == u'=') {
                        ++attributes;
                    } else if (c == u'>') {
                        break;
                    }
                }
                // This is checked before the squares are added, so a single oversized element is
                // reported as that and not as the total.
                if (attributes > maxAttributes)
                    return {tag, true};
                squares += attributes * attributes;
                if (squares > squaresBudget)
                    return {tag, false};
            }
        }
        return {};
    }

    // An empty text counts as whitespace, because all_of holds on an empty range.
    bool isWhitespace(QStringView text)
    {
        return std::all_of(
            text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
    }

    // XML 1.0 cannot hold these, not even as character references.
    bool isUnwritable(char32_t c)
    {
        // Below 0x20, only tab, LF and CR are allowed; a surrogate only gets this far unpaired,
        // because callers step over valid pairs.
        if (c < 0x20)
            return c != u'\t' && c != u'\n' && c != u'\r';
        return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF;
    }

    // The reference is decimal: a tab becomes "&#9;".
    void appendReference(QString& out, uint code)
    {
        out += QLatin1String("&#");
        out += QString::number(code);
        out += u';';
    }

    // A double quote is escaped only inside attributes, since values are written between double
    // quotes; a single quote never needs escaping.
    void appendEscaped(QString& out, QStringView value, bool inAttribute)
    {
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value[i];
            // A valid surrogate pair is copied as it stands, so characters outside the BMP stay
            // literal instead of being written as references.
            if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
                out += c;
                out += value[++i];
                continue;
            }
            switch (c.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'"':
                if (inAttribute)
                    out += QLatin1String("&quot;");
                else
                    out += c;
                break;
            case u'\r':
            case u'\n':
            case u'\t':
                // As references, so that neither attribute normalisation nor the file's own line
                // breaks change them.
                appendReference(out, c.unicode());
                break;
            default:
                // What XML cannot hold is still written, as a reference the reader refuses, rather
                // than dropped; write() refuses such a tree before it touches the file.
                if (isUnwritable(c.unicode()))
                    appendReference(out, c.unicode());
                else
                    out += c;
            }
        }
    }

    void appendEndTag(QString& out, const QString& name)
    {
        out += QLatin1String("</");
        out += name;
        out += u'>';
    }

    // Each depth level is indented by two spaces, so depth 2 gets 4. Once compact is set, it holds
    // for the whole subtree. An element with neither children nor text is written self-closed and
    // reads back with empty text.
    void appendNode(QString& out, const TemplateNode& node, int depth, bool compact)
    {
        if (!compact)
            out += QString(depth * 2, u' ');
        out += u'<';
        out += node.name;
        for (const auto& [name, value] : node.attributes) {
            out += u' ';
            out += name;
            out += QLatin1String("=\"");
            appendEscaped(out, value, true);
            out += u'"';
        }
        if (node.children.empty() && node.text.isEmpty()) {
            out += QLatin1String("/>");
        } else if (node.children.empty()) {
            out += u'>';
            appendEscaped(out, node.text, false);
            appendEndTag(out, node.name);
        } else {
            out += u'>';
            // Text beside child elements could not be told from indentation, so such an element is
            // written on one line without any.
            const bool oneLine = compact || !node.text.isEmpty();
            appendEscaped(out, node.text, false);
            for (const TemplateNode& child : node.children) {
                if (!oneLine)
                    out += u'\n';
                appendNode(out, child, depth + 1, oneLine);
            }
            // In indented mode, the end tag goes on its own line at the element's own indentation.
            if (!oneLine) {
                out += u'\n';
                out += QString(depth * 2, u' ');
            }
            appendEndTag(out, node.name);
        }
    }

    bool isName(QStringView name)
    {
        // A simplified XML name check: it must start with a letter, '_' or ':', followed by
        // letters, digits, '_', ':', '.' or '-'.
        static const QRegularExpression pattern(QStringLiteral(R"(^[\p{L}_:][\p{L}\p{N}_:.\-]*$)"));
        return pattern.match(name).hasMatch();
    }

    // Checks depth first and stops at the first problem: the element name, then each attribute's
    // name and value in order, then the text, then the children in order.
    QString unwritableIn(const TemplateNode& node)
    {
        const auto badCharacter = [](QStringView value) {
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
                    ++i;
                else if (isUnwritable(value[i].unicode()))
                    return QStringLiteral("U+%1").arg(
                        QString::number(value[i].unicode(), 16).toUpper(), 4, QChar(u'0'));
            }
            return QString();
        };
        if (!isName(node.name))
            return QStringLiteral("„%1“ není platný název prvku").arg(node.name);
        for (const auto& [name, value] : node.attributes) {
            if (!isName(name))
                return QStringLiteral("„%1“ není platný název vlastnosti prvku „%2“").arg(name, node.name);
            if (const QString bad = badCharacter(value); !bad.isEmpty())
                return QStringLiteral("vlastnost „%1“ prvku „%2“ obsahuje řídicí znak %3, který XML neuloží")
                    .arg(name, node.name, bad);
        }
        if (const QString bad = badCharacter(node.text); !bad.isEmpty())
            return QStringLiteral("text prvku „%1“ obsahuje řídicí znak %2, který XML neuloží").arg(node.name, bad);
        for (const TemplateNode& child : node.children)
            if (const QString problem = unwritableIn(child); !problem.isEmpty())
                return problem;
        return {};
    }

}

QString Error::message() const
{
    QString place;
    // Without a line, a column alone is never shown.
    if (line > 0 && column > 0)
        place = QStringLiteral(" (řádek %1, sloupec %2)").arg(line).arg(column);
    else if (line > 0)
        place = QStringLiteral(" (řádek %1)").arg(line);
    return QStringLiteral("Šablonu „%1“ nelze načíst: %2%3.").arg(fileName, reason, place);
}

ReadResult read(const QString& path)
{
    const QFileInfo info(path);
    // Existence, being a directory and size are all checked before the file is opened, so an
    // oversized file is never read.
    if (!info.exists())
        return refused(path, QStringLiteral("soubor neexistuje"));
    if (info.isDir())
        return refused(path, QStringLiteral("je to složka, ne soubor"));
    if (info.size() > maxFileSize)
        return refused(path,
            QStringLiteral("soubor má %1 MB, šablona smí mít nejvýš %2 MB")
                .arg(megabytes(info.size()), megabytes(maxFileSize)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // errno is read at once, before any other call can overwrite it.
        const int error = errno;
        return refused(path, QStringLiteral("soubor nelze otevřít: %1").arg(systemReason(error)));
    }
    // Read one byte past the limit: a file that grows meanwhile (or a device) is still bounded.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        const int error = errno;
        return refused(path, QStringLiteral("soubor nelze přečíst: %1").arg(systemReason(error)));
    }
    // parse() checks the size again, because the read may return maxFileSize + 1 bytes.
    return parse(bytes, path);
}

// The checks run in this order: size, blank content, decoding, attribute count, and only then the
// XML reader. Nodes are built on the open stack: a start tag pushes a node, text is appended to
// the top one, and an end tag pops it onto its parent or makes it the root.
ReadResult parse(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.size() > maxFileSize)
        return refused(fileName, QStringLiteral("šablona smí mít nejvýš %1 MB").arg(megabytes(maxFileSize)));
    // trimmed() removes ASCII whitespace, so a file of only spaces and newlines counts as empty.
    if (bytes.trimmed().isEmpty())
        return refused(fileName, QStringLiteral("soubor je prázdný"));
    const Decoded decoded = decode(bytes);
    if (!decoded.problem.isEmpty())
        return refused(fileName, decoded.problem, decoded.problemLine);

    // Decoded here rather than by the reader, which knows no Windows-1250; a reader given text
    // ignores the declared encoding.
    PositionCounter positions(decoded.text);
    if (const AttributeCount count = tooManyAttributes(decoded.text); count.tag >= 0) {
        const auto [line, column] = positions.at(count.tag);
        return refused(fileName,
            count.inOneElement
                ? QStringLiteral("prvek má víc než %1 vlastností").arg(maxAttributes)
                : QStringLiteral("prvky mají dohromady tolik vlastností, že by čtení trvalo neúměrně dlouho"),
            line, column);
    }
    QXmlStreamReader reader(decoded.text);
    // With namespace processing off, qualifiedName keeps a prefix as written, so "x:Memo" stays
    // the element's name.
    reader.setNamespaceProcessing(false);
    std::vector<TemplateNode> open;
    std::optional<TemplateNode> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: {
            // Entity declarations can expand a small file into gigabytes; templates have none.
            const auto [line, column] = positions.at(decoded.text.lastIndexOf(u"<!", reader.characterOffset() - 1));
            return refused(
                fileName, QStringLiteral("deklarace typu dokumentu (DOCTYPE) není v šabloně dovolena"), line, column);
        }
        case QXmlStreamReader::StartElement: {
            // Attribute values cannot contain a literal '<', so the last '<' before the end of the
            // start tag is the tag's own.
            const qsizetype start = decoded.text.lastIndexOf(u'<', reader.characterOffset() - 1);
            const auto [line, column] = positions.at(start);
            // The open stack holds the new element's ancestors. With a maxDepth of 3, a fourth
            // nested element finds 3 open and is refused.
            if (int(open.size()) >= maxDepth)
                return refused(
                    fileName, QStringLiteral("prvky jsou vnořeny hlouběji než %1 úrovní").arg(maxDepth), line, column);
            TemplateNode node;
            node.name = reader.qualifiedName().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            node.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& attribute : attributes)
                node.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            node.line = line;
            node.column = column;
            open.push_back(std::move(node));
            break;
        }
        // Text outside the root is dropped. Text split around child elements is joined, so
        // "a<b/>c" gives the text "ac".
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            // The reader reports an EndElement only for a matching start, so the stack is not
            // empty here.
            TemplateNode node = std::move(open.back());
            open.pop_back();
            // Between child elements whitespace is only the file's indentation.
            if (!node.children.empty() && isWhitespace(node.text))
                node.text.clear();
            if (open.empty())
                root = std::move(node);
            else
                open.back().children.push_back(std::move(node));
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // The column is raised to at least 1, so the message shows both line and column.
        const qint64 column = std::max<qint64>(reader.columnNumber(), 1);
        return refused(
            fileName, QStringLiteral("chybný zápis XML (%1)").arg(reader.errorString()), reader.lineNumber(), column);
    }
    // For example, a file holding only a declaration or a comment yields no root.
    if (!root)
        return refused(fileName, QStringLiteral("soubor neobsahuje žádný prvek"));
    return {std::move(root), {}};
}

QByteArray serialize(const TemplateNode& root)
{
    // Output is always UTF-8, so a template read as windows-1250 is saved in UTF-8 with a matching
    // declaration.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    appendNode(out, root, 0, false);
    out += u'\n';
    return out.toUtf8();
}

QString unwritable(const TemplateNode& root)
{
    // Empty when the tree can be written; otherwise a Czech reason for the first problem found.
    return unwritableIn(root);
}

QString write(const TemplateNode& root, const QString& path)
{
    const auto failed
        = [&path](const QString& reason) { return QStringLiteral("Šablonu „%1“ nelze uložit: %2.").arg(path, reason); };
    // The tree is checked before the file is opened, so a refused tree leaves the file on disk
    // untouched.
    if (const QString problem = unwritable(root); !problem.isEmpty())
        return failed(problem);
    const QByteArray bytes = serialize(root);
    // QSaveFile writes to a temporary file and only replaces the target on commit();
    // cancelWriting() discards the temporary file.
    QSaveFile file(path);
    // Unbuffered, so that a write the disk cuts short shows here: a buffered one reaches the disk
    // in commit(), which then renames a shortened file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        return failed(QStringLiteral("soubor nelze vytvořit: %1").arg(systemReason(error)));
    }
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        return failed(
            QStringLiteral("zápis se nezdařil: %1; původní soubor zůstal beze změny").arg(systemReason(error)));
    }
    if (!file.commit()) {
        const int error = errno;
        return failed(
            QStringLiteral("zápis se nezdařil: %1; původní soubor zůstal beze změny").arg(systemReason(error)));
    }
    // An empty string means success; any failure returns a message that names the path.
    return {};
}

}
