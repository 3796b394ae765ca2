#pragma once

#include <QIODevice>
#include <QString>

class QFile;

// A file written for the user goes to a new file beside its target first and is renamed over the
// target only when whole, so that the target is always either the old file or the new one.
namespace BesideFile {

// Opens a new hidden file with a unique name in the target's folder. The file is created by this
// call itself, so whatever stands at the name, a planted link too, is refused. False, with the
// file's error string set, when the folder takes no new file.
bool create(QFile& file, const QString& target, QIODevice::OpenMode extraMode = {});

// The data reaches the disk before the rename may: after a power cut the target would be empty.
bool syncToDisk(QFile& file);

// „path“ with the system's separators, for messages.
QString quoted(const QString& path);

// The system's text for the last failed call (errno).
QString lastSystemError();

}
