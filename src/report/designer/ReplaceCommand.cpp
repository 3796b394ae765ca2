/*
 * Exchanges the document's root with the held tree, so each redo or undo alternates the two.
 */
#include "report/designer/ReplaceCommand.h"

ReplaceCommand::ReplaceCommand(DesignDocument& document, TemplateNode root, const QString& name)
    : QUndoCommand(name)
    , m_document(document)
    , m_other(std::move(root))
{
}

void ReplaceCommand::redo()
{
    swap();
}

void ReplaceCommand::undo()
{
    swap();
}

void ReplaceCommand::swap()
{
    std::swap(m_document.m_root, m_other);
    m_document.refresh({});
}
