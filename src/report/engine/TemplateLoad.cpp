/*
 * Reads the file's tree, then the report drawn from that tree; either failure gives nullopt and a
 * Czech message naming the path.
 */
#include "report/engine/TemplateLoad.h"

#include "report/engine/TemplateFile.h"

std::optional<LoadedTemplate> loadTemplate(const QString& path, QString& error)
{
    TemplateFile::ReadResult file = TemplateFile::read(path);
    if (!file.root) {
        error = file.error.message();
        return std::nullopt;
    }
    ReportTemplate::ReadResult read = ReportTemplate::fromNode(*file.root);
    if (!read.errors.isEmpty()) {
        // Report errors have no place in the file, so line and column are 0 and the message leaves
        // the place out.
        error = TemplateFile::Error {path, 0, 0, read.errors.join(u' ')}.message();
        return std::nullopt;
    }
    return LoadedTemplate {std::move(*file.root), std::move(read.report)};
}
