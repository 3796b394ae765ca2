/*
 * Sleeps 10 to 39 ms times the attempt between retries; for example, before the fourth run it
 * sleeps 30 to 117 ms.
 */
#include "db/ConflictRetry.h"

#include <QRandomGenerator>
#include <QThread>

ConflictError::ConflictError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

void ConflictRetry::pauseBefore(int attempt)
{
    QThread::msleep(QRandomGenerator::global()->bounded(10, 40) * attempt);
}
