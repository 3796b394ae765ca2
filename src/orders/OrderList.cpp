/*
 * Wraps one dataset over the vorlany query, sorted by company name and then order number, with the
 * grid's model built on it. open, refresh and makeCurrent pass straight to the dataset, and the
 * current-order readers read its current row. countWithNumber asks the server directly, so it
 * counts the stored orders whatever the in-memory list holds.
 */
#include "orders/OrderList.h"

#include "db/Dataset.h"
#include "db/Statement.h"
#include "orders/OrderListModel.h"

namespace {
const QString kQuery = QStringLiteral("select id,ZAKAZKA,ICO,NAZEVPODNI,POPIS,DATUMOD,DATUMDO,\n"
                                      " POPIS2,STREDISKO\n"
                                      " from vorlany order by nazevpodni,zakazka");
}

// m_dataset is declared before m_model, so the dataset already exists when the model is built on
// it.
OrderList::OrderList(Connection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_dataset(std::make_unique<Dataset>(connection, kQuery))
    , m_model(std::make_unique<OrderListModel>(*m_dataset))
{
    m_dataset->setObjectName(QStringLiteral("zqVorl"));
}

OrderList::~OrderList() = default;

void OrderList::open()
{
    m_dataset->open();
}

void OrderList::refresh()
{
    m_dataset->refresh();
}

bool OrderList::makeCurrent(qint64 id)
{
    return m_dataset->makeCurrent(id);
}

std::optional<qint64> OrderList::currentId() const
{
    const QVariant id = m_dataset->currentValue(u"id");
    // A null id value gives nullopt rather than 0.
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

QString OrderList::currentOrderNumber() const
{
    return m_dataset->currentValue(u"ZAKAZKA").toString();
}

int OrderList::countWithNumber(const QString& number)
{
    Statement count(m_connection, QStringLiteral("select count(*) from vorlany where ZAKAZKA = ?"));
    count.bind(0, number);
    count.execute();
    // When no result row comes back, the count is 0.
    return count.next() ? count.value(0).toInt() : 0;
}
