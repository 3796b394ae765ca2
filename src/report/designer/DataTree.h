#pragma once

#include <QTreeWidget>

// What a template can print: the order list's data set "frxDBDataset1" with its fields and the
// system values. An item is dragged onto the canvas as its expression; Enter on an item asks for
// it to be placed without the mouse.
class DataTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit DataTree(QWidget* parent = nullptr);

    // The expression of an item, "[frxDBDataset1."ZAKAZKA"]", and its title; empty for a group.
    static QString expression(const QTreeWidgetItem* item);
    static QString title(const QTreeWidgetItem* item);

signals:
    void fieldChosen(const QString& expression, const QString& title);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
