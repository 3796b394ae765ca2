#pragma once

#include <QObject>

// A request to give up work in progress, passed from the window that offers "Zrušit" to the
// transfers it stops. Once cancelled it stays so.
class Cancellation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }
    void cancel();

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};
