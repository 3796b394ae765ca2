#pragma once

#include "report/engine/TemplateNode.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing template files. A file is UTF-8 XML, or Windows-1250 when its declaration
// says so; it is always written as UTF-8. Reading is bounded: a file larger than maxFileSize, a
// document type declaration (entities), or elements nested deeper than maxDepth are refused with
// a reason, so that no file can make the program hang or run out of memory. So are elements
// with more than maxAttributes attributes, or so many attributes over all that reading would
// take seconds.
namespace TemplateFile {

inline constexpr qint64 maxFileSize = 32 * 1024 * 1024;
inline constexpr int maxDepth = 64;
// Per element; the reader's time grows with the square of it.
inline constexpr int maxAttributes = 1000;

struct Error {
    QString fileName;
    // 0 when the fault has no place in the file (it cannot be opened, it is too large).
    qint64 line = 0;
    qint64 column = 0;
    // Czech, without the file name and place.
    QString reason;
    // "Šablonu „<file>“ nelze načíst: <reason> (řádek <line>, sloupec <column>)."; the place is
    // left out when there is none.
    QString message() const;
};

struct ReadResult {
    std::optional<TemplateNode> root;
    Error error; // meaningful when root is empty
};

// A missing file is an error too; the caller decides whether a missing file matters.
ReadResult read(const QString& path);
ReadResult parse(const QByteArray& bytes, const QString& fileName);

// Attributes in their order, one element per line, indented; line breaks, tabs and quotes in
// values written as character references, so that parse(serialize(root)) == root. Exceptions,
// because XML cannot tell them apart from layout or hold them at all: whitespace-only text of an
// element that also has child elements is not kept, and control characters other than tab and
// line breaks are written as references that parse() refuses (see unwritable()).
QByteArray serialize(const TemplateNode& root);

// Why the tree cannot be written as XML (a control character in a value, an invalid name),
// in Czech naming the element and attribute; empty when it can.
QString unwritable(const TemplateNode& root);

// Written beside the target and renamed into place; an empty string, else the Czech reason
// naming the file. A tree that unwritable() refuses is not written: the file stays as it was.
QString write(const TemplateNode& root, const QString& path);

}
