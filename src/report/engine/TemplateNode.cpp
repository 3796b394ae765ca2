/*
 * Name lookups on a node's attributes and children, each a linear scan for the first exact,
 * case-sensitive match. The set and remove methods act on that first match only, so a repeated
 * name further on is left as read.
 */
#include "report/engine/TemplateNode.h"

#include <algorithm>

namespace {

// One helper serves both const and mutable lists: the auto& parameter makes it a template, so each
// caller gets an iterator of its own constness.
auto findAttribute(auto& attributes, QStringView attributeName)
{
    return std::find_if(attributes.begin(), attributes.end(),
        [attributeName](const auto& attribute) { return attribute.first == attributeName; });
}

}

bool TemplateNode::hasAttribute(QStringView attributeName) const
{
    return findAttribute(attributes, attributeName) != attributes.end();
}

QString TemplateNode::attribute(QStringView attributeName, const QString& fallback) const
{
    const auto found = findAttribute(attributes, attributeName);
    return found == attributes.end() ? fallback : found->second;
}

void TemplateNode::setAttribute(const QString& attributeName, const QString& value)
{
    const auto found = findAttribute(attributes, attributeName);
    if (found == attributes.end())
        attributes.append({attributeName, value});
    else
        found->second = value;
}

void TemplateNode::removeAttribute(QStringView attributeName)
{
    const auto found = findAttribute(attributes, attributeName);
    if (found != attributes.end())
        attributes.erase(found);
}

const TemplateNode* TemplateNode::child(QStringView childName) const
{
    const auto found = std::find_if(
        children.begin(), children.end(), [childName](const TemplateNode& node) { return node.name == childName; });
    // The pointer points into children and goes stale when that vector reallocates or the node is
    // destroyed.
    return found == children.end() ? nullptr : &*found;
}
