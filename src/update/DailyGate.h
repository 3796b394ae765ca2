#pragma once

#include <QDate>
#include <QString>

// Lets the start-up version check run at most once a day. The day of the last call is kept in
// "<key>.ini" in the current directory (section "Dnes", key "Datum", yyyymmdd); in the
// application directory that is the program's form-state file.
namespace DailyGate {
// Whether a call with this key already happened today. Every call records today first, so a
// check that breaks off still counts for the day. Throws "Unable to write to <file>" when the
// marker cannot be written.
bool ranToday(const QString& key, const QDate& today);

// The marker file for the key, resolved in the current directory.
QString markerFile(const QString& key);
}
