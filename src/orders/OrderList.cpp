#include "orders/OrderList.h"

#include "db/Dataset.h"
#include "orders/OrderListModel.h"

namespace {
const QString kQuery = QStringLiteral("select id,ZAKAZKA,ICO,NAZEVPODNI,POPIS,DATUMOD,DATUMDO,\n"
                                      " POPIS2,STREDISKO\n"
                                      " from vorlany order by nazevpodni,zakazka");
}

OrderList::OrderList(Connection& connection, QObject* parent)
    : QObject(parent)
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
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

QString OrderList::currentOrderNumber() const
{
    return m_dataset->currentValue(u"ZAKAZKA").toString();
}
