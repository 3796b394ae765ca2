#include "common/FreeMemory.h"

#include <QByteArray>
#include <QFile>

qint64 FreeMemory::available()
{
    // Linux's own estimate, page cache that can be dropped included; "MemFree" alone is far too low.
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
