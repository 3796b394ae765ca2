/*
 * Fills a drag-only tree with two non-selectable groups, the data set's fields and the system
 * values. Each leaf stores its expression and title under two item data roles. Drags read those
 * roles through expression() and title() and pass them to DesignCanvas::fieldMimeData; Enter on a
 * leaf emits fieldChosen with the same pair instead.
 */
#include "report/designer/DataTree.h"

#include "report/designer/DesignCanvas.h"

#include <QKeyEvent>
#include <QMimeData>

namespace {

// Item data roles on column 0; groups carry neither, which is why expression() is empty for them.
constexpr int expressionRole = Qt::UserRole;
constexpr int titleRole = Qt::UserRole + 1;

const QString dataSetName = QStringLiteral("frxDBDataset1");

// The order list's columns, as the data set offers them.
const char* const fields[]
    = {"id", "ZAKAZKA", "ICO", "NAZEVPODNI", "POPIS", "DATUMOD", "DATUMDO", "POPIS2", "STREDISKO"};

struct SystemValue {
    const char* name;
    const char* title;
};
const SystemValue systemValues[]
    = {{"Date", "Datum"}, {"Time", "Čas"}, {"Page#", "Strana"}, {"TotalPages#", "Počet stran"}};

QTreeWidgetItem* leaf(QTreeWidgetItem* group, const QString& text, const QString& expression, const QString& title)
{
    auto* item = new QTreeWidgetItem(group, {text});
    item->setData(0, expressionRole, expression);
    item->setData(0, titleRole, title);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

}

DataTree::DataTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);

    auto* dataSet = new QTreeWidgetItem(this, {dataSetName});
    dataSet->setFlags(Qt::ItemIsEnabled);
    for (const char* field : fields) {
        const QString name = QString::fromLatin1(field);
        // The expression quotes the field name after the data set name, as [frxDBDataset1."ICO"];
        // the title is the bare name.
        leaf(dataSet, name, QStringLiteral("[%1.\"%2\"]").arg(dataSetName, name), name);
    }
    auto* system = new QTreeWidgetItem(this, {QStringLiteral("Systémové hodnoty")});
    system->setFlags(Qt::ItemIsEnabled);
    for (const SystemValue& value : systemValues) {
        const QString name = QString::fromLatin1(value.name);
        // A system value's expression is its name in brackets, as [Page#], while its title is the
        // UTF-8 text from the table.
        leaf(system, name, u'[' + name + u']', QString::fromUtf8(value.title));
    }
    expandAll();
    // The first field starts current, so Enter works before any click.
    setCurrentItem(dataSet->child(0));
}

QString DataTree::expression(const QTreeWidgetItem* item)
{
    return item ? item->data(0, expressionRole).toString() : QString();
}

QString DataTree::title(const QTreeWidgetItem* item)
{
    return item ? item->data(0, titleRole).toString() : QString();
}

QStringList DataTree::mimeTypes() const
{
    return {QStringLiteral("application/x-vorlany-report-field")};
}

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item counts, as selection is single; a group has no expression and so yields
    // no drag.
    if (items.isEmpty() || expression(items.front()).isEmpty())
        return nullptr;
    return DesignCanvas::fieldMimeData(expression(items.front()), title(items.front()));
}

void DataTree::keyPressEvent(QKeyEvent* event)
{
    // Enter places the field; it must not reach the dialog, which would take it for its default.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // On a group the key is still swallowed, with no signal.
        if (const QString text = expression(currentItem()); !text.isEmpty())
            emit fieldChosen(text, title(currentItem()));
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
