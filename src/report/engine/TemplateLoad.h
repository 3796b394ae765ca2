#pragma once

#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateNode.h"

#include <QString>

#include <optional>

// A template file read and checked, as the printout and the designer take it: its tree and what
// the engine draws of it.
struct LoadedTemplate {
    TemplateNode root;
    ReportTemplate::Report report;
};

// Nullopt and the Czech reason naming the file (with the line and column where there is one)
// when the file cannot be read or holds values the engine cannot use.
std::optional<LoadedTemplate> loadTemplate(const QString& path, QString& error);
