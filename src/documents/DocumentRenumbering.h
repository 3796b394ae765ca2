#pragma once

#include <QString>

#include <functional>

class Connection;

// Whether the documents of an order follow it when its number changes. Documents stay where they
// are when the old number belongs to another order too, or when the new number already has
// documents of its own (said through the notice); otherwise the user is asked.
class DocumentRenumbering {
public:
    // The question with its go-ahead and keep captions; true for the go-ahead.
    using Ask = std::function<bool(const QString& text, const QString& go, const QString& keep)>;
    using Notice = std::function<void(const QString& text)>;

    DocumentRenumbering(Connection& connection, Ask ask, Notice notice);

    // What to run inside the order's save transaction to move the documents; empty when they stay.
    std::function<void()> plan(const QString& from, const QString& to, bool fromShared);

private:
    Connection& m_connection;
    Ask m_ask;
    Notice m_notice;
};
