#pragma once

#include "report/designer/DesignDocument.h"

#include <QUndoCommand>

#include <optional>
#include <vector>

// Attributes of parts set or removed as one step. Undo puts each old value back where it stood
// among the node's attributes, so that an undone change leaves the file as it was, byte for byte.
class AttributeCommand : public QUndoCommand {
public:
    AttributeCommand(DesignDocument& document, std::vector<DesignDocument::Change> changes, const QString& name);

    void redo() override;
    void undo() override;

private:
    struct Old {
        std::optional<QString> value;
        qsizetype position = -1;
    };

    std::vector<ReportTemplate::NodePath> touched() const;

    DesignDocument& m_document;
    std::vector<DesignDocument::Change> m_changes;
    // Taken when the changes are made, in their order; the same attribute may change twice.
    std::vector<Old> m_old;
};
