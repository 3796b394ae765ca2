#pragma once

#include "report/designer/DesignDocument.h"

#include <QUndoCommand>

#include <vector>

// Nodes removed as one step. They go from the last path to the first, so that no removal shifts
// a path still to come, and come back from the first to the last at the indices they had.
class RemoveCommand : public QUndoCommand {
public:
    // The paths exist, none lies inside another, and they are sorted.
    RemoveCommand(DesignDocument& document, std::vector<ReportTemplate::NodePath> paths, const QString& name);

    void redo() override;
    void undo() override;

private:
    std::vector<ReportTemplate::NodePath> parents() const;

    DesignDocument& m_document;
    const std::vector<ReportTemplate::NodePath> m_paths;
    std::vector<TemplateNode> m_removed; // m_removed[i] was at m_paths[i]
};
