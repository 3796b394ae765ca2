#pragma once

#include <QString>

#include <vector>

// A memo's text split once into plain parts and the expressions in square brackets
// ("[frxDBDataset1."ZAKAZKA"]", "[<Date>]", "[Page#]"), so that a row's text is put together
// without parsing it again.
namespace ExpressionText {

struct Part {
    enum class Kind { Literal, Field, Date, Time, Page, TotalPages, Line, Unknown };
    Kind kind = Kind::Literal;
    // Literal: the text, line breaks as '\n'; otherwise the expression as written, brackets
    // included, for messages.
    QString text;
    // Field: the data set and the field as the template names them.
    QString dataSet;
    QString field;
};

// Without expressions allowed the whole text is one literal part.
std::vector<Part> parse(const QString& text, bool allowExpressions);

}
