#pragma once

#include "report/designer/DesignDocument.h"

#include <QUndoCommand>

#include <vector>

// Nodes inserted side by side under one parent as one step; undo takes them out again from the
// index they were put at.
class InsertCommand : public QUndoCommand {
public:
    InsertCommand(DesignDocument& document, ReportTemplate::NodePath parent, int index, std::vector<TemplateNode> nodes,
        const QString& name);

    void redo() override;
    void undo() override;

private:
    DesignDocument& m_document;
    const ReportTemplate::NodePath m_parent;
    const int m_index;
    // Held here while undone; in the tree while done.
    std::vector<TemplateNode> m_nodes;
};
