#pragma once

#include "report/designer/DesignDocument.h"

#include <QUndoCommand>

// The whole tree exchanged for another as one step (a recovery copy taken over).
class ReplaceCommand : public QUndoCommand {
public:
    ReplaceCommand(DesignDocument& document, TemplateNode root, const QString& name);

    void redo() override;
    void undo() override;

private:
    void swap();

    DesignDocument& m_document;
    TemplateNode m_other;
};
