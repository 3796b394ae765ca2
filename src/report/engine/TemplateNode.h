#pragma once

#include <QList>
#include <QString>

#include <utility>
#include <vector>

// One element of a template file as it was read: its name, its attributes in file order and its
// children. The whole file is kept this way, so that whatever the engine does not draw (scripts,
// options, elements of newer makers) is written back as it was read.
struct TemplateNode {
    QString name;
    QList<std::pair<QString, QString>> attributes;
    std::vector<TemplateNode> children;
    // Character data directly inside the element; templates rarely have any.
    QString text;
    // Where the element starts in the file (its "<", both from 1), for messages; 0 for an element
    // made in memory.
    qint64 line = 0;
    qint64 column = 0;

    bool hasAttribute(QStringView attributeName) const;
    QString attribute(QStringView attributeName, const QString& fallback = {}) const;
    // Changes the value in place, keeping the attribute's position; else appends it.
    void setAttribute(const QString& attributeName, const QString& value);
    void removeAttribute(QStringView attributeName);
    // The first child of that name; nullptr when there is none.
    const TemplateNode* child(QStringView childName) const;

    // Same content; where the elements stood in a file does not count, so that a tree read back
    // from a file it was written to equals the tree written.
    friend bool operator==(const TemplateNode& a, const TemplateNode& b)
    {
        return a.name == b.name && a.attributes == b.attributes && a.text == b.text && a.children == b.children;
    }
};
