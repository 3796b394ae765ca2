/*
 * Removes a set of nodes from the document tree as one undoable step and puts them back on undo.
 * redo goes through the paths from last to first, moving each node into m_removed at the same
 * index, and undo reinserts them from first to last. Each direction then refreshes the document
 * for the distinct parents it touched.
 */
#include "report/designer/RemoveCommand.h"

RemoveCommand::RemoveCommand(DesignDocument& document, std::vector<ReportTemplate::NodePath> paths, const QString& name)
    : QUndoCommand(name)
    , m_document(document)
    , m_paths(std::move(paths))
    , m_removed(m_paths.size())
{
}

void RemoveCommand::redo()
{
    // For example, with sorted sibling paths {0,1} and {0,3}, index 3 goes first and index 1 is
    // unaffected; taking 1 first would move the other node to index 2.
    for (std::size_t i = m_paths.size(); i-- > 0;) {
        const ReportTemplate::NodePath parent(m_paths[i].begin(), m_paths[i].end() - 1);
        std::vector<TemplateNode>& children = m_document.mutableNode(parent).children;
        const auto at = children.begin() + m_paths[i].back();
        m_removed[i] = std::move(*at);
        children.erase(at);
    }
    m_document.refresh(parents());
}

void RemoveCommand::undo()
{
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        const ReportTemplate::NodePath parent(m_paths[i].begin(), m_paths[i].end() - 1);
        std::vector<TemplateNode>& children = m_document.mutableNode(parent).children;
        children.insert(children.begin() + m_paths[i].back(), std::move(m_removed[i]));
    }
    m_document.refresh(parents());
}

std::vector<ReportTemplate::NodePath> RemoveCommand::parents() const
{
    std::vector<ReportTemplate::NodePath> parents;
    for (const ReportTemplate::NodePath& path : m_paths) {
        ReportTemplate::NodePath parent(path.begin(), path.end() - 1);
        if (std::find(parents.begin(), parents.end(), parent) == parents.end())
            parents.push_back(std::move(parent));
    }
    return parents;
}
