#pragma once

#include <QString>
#include <QUrl>

// Whether the update server publishes a newer release than the one installed: the server's
// version file names a timestamp for a program of the suite, which is compared with the
// modification time of that program's copy in the application directory.
namespace VersionCheck {
enum class Result {
    NewVersion, // the server's timestamp is newer (and the installer, when asked for, arrived)
    NoNewVersion, // not newer, or the check could not complete
};

// The update server's base address: VORLANY_UPDATE_URL when set (https://, or http:// on a
// loopback address for tests), else the one built in. Throws when the variable names another
// address. File names are appended to it directly.
QUrl baseAddress();

// The server timestamp from the version file's second line, e.g. "sorbik.exe 2015-03-27
// 08:00:56.000" gives "2015-03-27 08:00:56": the program's name and ".000" (in any case) mark
// the field, which runs to the end of the line when there is no second mark; empty without a mark.
QString serverTimestamp(const QString& line, const QString& programFile);

// The file's modification time as "yyyy-MM-dd hh:mm:ss" in local time, to the even second;
// "1899-12-30 00:00:00" when there is no such file.
QString localTimestamp(const QString& path);

// Downloads <updateKey>.ver into the application directory, compares the timestamps, writes
// "verze.log" and, when the server's is newer and fetchInstaller is set, downloads
// <updateKey>.exe next to it. Throws when "verze.log" cannot be written.
Result run(const QString& updateKey, const QString& programFile, bool fetchInstaller);
}
