/*
 * Builds the exception text as "doing: SANE status text" and keeps the raw status for callers.
 */
#include "documents/scan/SaneError.h"

#include <sane/sane.h>

SaneError::SaneError(const QString& doing, int status)
    : std::runtime_error(QStringLiteral("%1: %2").arg(doing, statusText(status)).toStdString())
    , m_status(status)
{
}

QString SaneError::statusText(int status)
{
    return QString::fromUtf8(sane_strstatus(SANE_Status(status)));
}
