/*
 * Keeps one ini file per key in the current directory; ranToday reads the last date, writes
 * today's, and returns whether they matched, so the first call each day returns false and later
 * ones true.
 */
#include "update/DailyGate.h"

#include "common/AppDir.h"
#include "common/IniFile.h"

#include <QDir>

#include <stdexcept>

namespace {
const QString kSection = QStringLiteral("Dnes");
const QString kKey = QStringLiteral("Datum");
const QString kFormat = QStringLiteral("yyyyMMdd");
// A missing marker reads as a day long past.
constexpr int kDaysBackWhenMissing = 999;
}

QString DailyGate::markerFile(const QString& key)
{
    return AppDir::fileIn(QDir::currentPath(), key + QStringLiteral(".ini"));
}

bool DailyGate::ranToday(const QString& key, const QDate& today)
{
    IniFile marker(markerFile(key));
    const QString todayText = today.toString(kFormat);
    // Always written, even on a repeat day.
    const QString last = marker.readString(kSection, kKey, today.addDays(-kDaysBackWhenMissing).toString(kFormat));
    // A failed write throws instead of returning.
    if (!marker.writeString(kSection, kKey, todayText))
        throw std::runtime_error(QStringLiteral("Unable to write to %1").arg(marker.path()).toStdString());
    return last == todayText;
}
