#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Whether a table of the connection's database undoes its changes when a transaction rolls back.
// Every "all or nothing" save holds only on such a table (InnoDB); on one kept by an engine
// without transactions (MyISAM, Aria, MEMORY), a save that fails half way has already done the
// statements before the failure, a deleted old row included. Errors of the server throw DbError.
namespace TableEngines {
// True only when the table exists and its engine supports transactions, so that a caller never
// promises an intact old row it cannot be sure of.
bool transactional(Connection& connection, const QString& table);
// For the user: each of the existing tables that cannot roll back, with its engine and the
// statement that converts it. Empty when all of them can.
QString rollbackWarning(Connection& connection, const QStringList& tables);
}
