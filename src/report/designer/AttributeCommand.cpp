/*
 * Applies a batch of attribute changes to template nodes as one undo step. redo records, for each
 * change in order, the attribute's old value and its index among the node's attributes, then sets
 * or removes it. undo walks the changes backwards, so a second change to the same attribute is
 * undone before the first, and reinserts each old value at its recorded index. Both end by having
 * the document re-read the distinct nodes touched.
 */
#include "report/designer/AttributeCommand.h"

namespace {

// Index of the attribute in the node's ordered list, or -1 when it is absent; the first match
// wins.
qsizetype positionOf(const TemplateNode& node, const QString& attribute)
{
    for (qsizetype i = 0; i < node.attributes.size(); ++i) {
        if (node.attributes[i].first == attribute)
            return i;
    }
    return -1;
}

}

AttributeCommand::AttributeCommand(
    DesignDocument& document, std::vector<DesignDocument::Change> changes, const QString& name)
    : QUndoCommand(name)
    , m_document(document)
    , m_changes(std::move(changes))
{
}

void AttributeCommand::redo()
{
    m_old.clear();
    m_old.reserve(m_changes.size());
    for (const DesignDocument::Change& change : m_changes) {
        TemplateNode& node = m_document.mutableNode(change.path);
        const qsizetype position = positionOf(node, change.attribute);
        m_old.push_back({position >= 0 ? std::optional(node.attributes[position].second) : std::nullopt, position});
        if (change.value)
            node.setAttribute(change.attribute, *change.value);
        else if (position >= 0)
            node.attributes.removeAt(position);
    }
    m_document.refresh(touched());
}

void AttributeCommand::undo()
{
    for (std::size_t i = m_changes.size(); i-- > 0;) {
        const DesignDocument::Change& change = m_changes[i];
        const Old& old = m_old[i];
        TemplateNode& node = m_document.mutableNode(change.path);
        const qsizetype position = positionOf(node, change.attribute);
        // The current entry is removed first so that the old value goes back at its old index;
        // with no old value the attribute simply stays removed.
        if (position >= 0)
            node.attributes.removeAt(position);
        if (old.value)
            node.attributes.insert(old.position, {change.attribute, *old.value});
    }
    m_document.refresh(touched());
}

std::vector<ReportTemplate::NodePath> AttributeCommand::touched() const
{
    std::vector<ReportTemplate::NodePath> paths;
    for (const DesignDocument::Change& change : m_changes) {
        if (std::find(paths.begin(), paths.end(), change.path) == paths.end())
            paths.push_back(change.path);
    }
    return paths;
}
