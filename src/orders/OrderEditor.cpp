#include "orders/OrderEditor.h"

#include "db/Statement.h"
#include "orders/OrderFolder.h"

OrderEditor::OrderEditor(Connection& connection, const QString& workstation)
    : m_connection(connection)
    , m_scratch(connection, QStringLiteral("vorlany"), ScratchTable::nameFor(workstation, QStringLiteral("vor")))
{
}

void OrderEditor::beginNew()
{
    const QString empty(u""_qs);
    m_scratch.beginNew({{QStringLiteral("id"), 0}, {QStringLiteral("ICO"), empty},
        {QStringLiteral("NAZEVPODNI"), empty}, {QStringLiteral("POPIS"), empty}, {QStringLiteral("ZAKAZKA"), empty},
        {QStringLiteral("DATUMOD"), {}, true}, {QStringLiteral("DATUMDO"), {}, true}});
}

void OrderEditor::beginCopy(qint64 id)
{
    m_scratch.beginCopy(id);
}

Record OrderEditor::row() const
{
    return m_scratch.read();
}

qint64 OrderEditor::save(const Record& edited, const QString& baseFolder, const std::function<void()>& alsoInTransaction)
{
    m_scratch.write(edited);
    OrderFolder::create(baseFolder, edited.value(u"ZAKAZKA").toString());
    return m_scratch.copyBack(alsoInTransaction);
}

bool OrderEditor::numberUsedElsewhere(const QString& orderNumber, qint64 id)
{
    Statement select(m_connection, QStringLiteral("select count(*) from vorlany where ZAKAZKA = ? and id <> ?"));
    select.bind(0, orderNumber);
    select.bind(1, id);
    select.execute();
    return select.next() && select.value(0).toLongLong() > 0;
}
