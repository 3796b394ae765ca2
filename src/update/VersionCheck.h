#pragma once

#include "update/Download.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class Cancellation;

// Whether the update server publishes a newer release than the one installed: the server's
// version file names a timestamp for a program of the suite, which is compared with the
// modification time of that program's copy in the application directory.
namespace VersionCheck {
enum class Result {
    NewVersion, // the server's timestamp is newer (and the installer, when asked for, arrived)
    NoNewVersion, // not newer, or the server's text is not a timestamp
    VersionFileMissing, // the version file did not arrive, and no earlier one was left to read
    InstallerMissing, // newer, but the installer did not arrive
    Cancelled,
};

struct Outcome {
    Result result;
    // Why the version file or the installer did not arrive.
    Download::Status transfer = Download::Status::Stored;
};

// An installer larger than this is refused while it downloads: the suite's installer is a few
// tens of megabytes, and anything this size is not it but would fill the disk.
constexpr qint64 kInstallerMaxBytes = 512LL * 1024 * 1024;

struct Limits {
    // The version file is a few short lines: the download's own limits.
    Download::Limits versionFile;
    // Time enough for the largest installer over a slow line; "Zrušit" ends it sooner.
    Download::Limits installer {Download::Limits().stall, std::chrono::minutes(30), kInstallerMaxBytes};
};

// The update server's base address: VORLANY_UPDATE_URL when set (https://, or http:// on a
// loopback address for tests), else the one built in. Throws when the variable names another
// address. File names are appended to it directly.
QUrl baseAddress();

// The server timestamp from the version file's second line, e.g. "sorbik.exe 2015-03-27
// 08:00:56.000" gives "2015-03-27 08:00:56": the program's name and ".000" (in any case) mark
// the field, which runs to the end of the line when there is no second mark; empty without a mark.
QString serverTimestamp(const QString& line, const QString& programFile);

// The text as a timestamp comparable with localTimestamp(): exactly "yyyy-MM-dd hh:mm:ss" naming
// a real date and time, brought down to the even second. Nullopt for anything else.
std::optional<QString> comparableTimestamp(const QString& text);

// The file's modification time as "yyyy-MM-dd hh:mm:ss" in local time, to the even second;
// "1899-12-30 00:00:00" when there is no such file.
QString localTimestamp(const QString& path);

// Downloads <updateKey>.ver into the application directory, compares the timestamps, writes
// "verze.log" and, when the server's is newer and fetchInstaller is set, downloads
// <updateKey>.exe next to it. Throws when "verze.log" cannot be written.
Outcome run(const QString& updateKey, const QString& programFile, bool fetchInstaller, const Limits& limits = {},
    const Cancellation* cancel = nullptr);
}
