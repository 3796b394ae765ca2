/*
 * Looks up each given table of the current database in the server's own catalogue, finding its
 * storage engine and whether the server's engine list marks that engine as supporting
 * transactions. Both public functions go through engineOf with one query per table, so
 * rollbackWarning makes as many round trips as it is given tables.
 */
#include "db/TableEngines.h"

#include "db/Statement.h"

#include <optional>

namespace {
struct Engine {
    QString name;
    bool transactional;
};

// The server's own list of engines says which of them roll back, also for engines added later.
std::optional<Engine> engineOf(Connection& connection, const QString& table)
{
    // The LEFT JOIN keeps a table whose engine is absent from ENGINES, so TRANSACTIONS comes back
    // NULL there. Rows without an engine are filtered out and so count as absent.
    Statement statement(connection,
        QStringLiteral("SELECT t.ENGINE, e.TRANSACTIONS FROM information_schema.TABLES t "
                       "LEFT JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE "
                       "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ? AND t.ENGINE IS NOT NULL"));
    statement.bind(0, table);
    statement.execute();
    // No row means the table does not exist here or has no engine.
    if (!statement.next())
        return std::nullopt;
    // Only an exact YES counts. NO, NULL from the join, or any other value reads as
    // non-transactional.
    return Engine {statement.value(0).toString(), statement.value(1).toString() == QLatin1String("YES")};
}
}

bool TableEngines::transactional(Connection& connection, const QString& table)
{
    const std::optional<Engine> engine = engineOf(connection, table);
    // A missing table gives false, so callers never rely on a rollback they cannot confirm.
    return engine && engine->transactional;
}

QString TableEngines::rollbackWarning(Connection& connection, const QStringList& tables)
{
    QStringList named;
    QStringList conversions;
    for (const QString& table : tables) {
        const std::optional<Engine> engine = engineOf(connection, table);
        // Missing tables are left out, so only existing tables without transactions are warned
        // about.
        if (engine && !engine->transactional) {
            named << QStringLiteral("%1 (%2)").arg(table, engine->name);
            conversions << QStringLiteral("ALTER TABLE %1 ENGINE=InnoDB;").arg(table);
        }
    }
    if (named.isEmpty())
        return {};
    return QStringLiteral("Tyto tabulky databáze neumějí vrátit nepovedený zápis zpět: když se uložení do nich "
                          "nepovede, může v nich zůstat zapsaná jen část a původní údaje se mohou ztratit.\n\n")
        + named.join(u'\n') + QStringLiteral("\n\nSprávce databáze je po záloze převede na InnoDB příkazy:\n")
        + conversions.join(u'\n');
}
