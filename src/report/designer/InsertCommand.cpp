/*
 * Applies and reverts one insertion of sibling nodes under a parent in the document's tree. redo
 * moves the held nodes into the parent's children at the stored index and leaves m_nodes as the
 * same number of empty nodes; undo moves that span of children back into those slots and erases
 * it. Each then has the document refresh the parent, which ends in changed().
 */
#include "report/designer/InsertCommand.h"

#include <iterator>

InsertCommand::InsertCommand(DesignDocument& document, ReportTemplate::NodePath parent, int index,
    std::vector<TemplateNode> nodes, const QString& name)
    : QUndoCommand(name)
    , m_document(document)
    , m_parent(std::move(parent))
    , m_index(index)
    , m_nodes(std::move(nodes))
{
}

void InsertCommand::redo()
{
    std::vector<TemplateNode>& children = m_document.mutableNode(m_parent).children;
    children.insert(
        children.begin() + m_index, std::make_move_iterator(m_nodes.begin()), std::make_move_iterator(m_nodes.end()));
    const std::size_t count = m_nodes.size();
    // The count is kept so that undo has exactly as many slots to move the nodes back into.
    m_nodes.clear();
    m_nodes.resize(count);
    m_document.refresh({m_parent});
}

void InsertCommand::undo()
{
    std::vector<TemplateNode>& children = m_document.mutableNode(m_parent).children;
    const auto first = children.begin() + m_index;
    // The span is as long as the number of nodes inserted, which is still m_nodes.size() thanks to
    // the resize in redo.
    const auto last = first + std::ptrdiff_t(m_nodes.size());
    std::move(first, last, m_nodes.begin());
    children.erase(first, last);
    m_document.refresh({m_parent});
}
