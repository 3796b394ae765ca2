#pragma once

#include <QString>
#include <QStringList>

class OrderList;
class QWidget;

// "Tisk": the template is read again at every press, prepared over the order list off the
// user-interface thread and shown in the preview. A missing template is an empty report; a
// template that cannot be read, and errors of the preparation, are said and nothing is shown.
class OrderPrintout {
public:
    OrderPrintout(OrderList& orders, QWidget* window);

    // The program's arguments, its own name first: "/ES" exactly as the first argument asks for
    // the designer.
    void run(const QStringList& arguments);

    // "fr3/vorla1.fr3" in the application directory.
    static QString templatePath();
    static bool designMode(const QStringList& arguments);

private:
    OrderList& m_orders;
    QWidget* m_window;
};
