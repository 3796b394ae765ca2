#pragma once

#include <QString>

// Copies a file for the user so that the destination is either the old file or the whole copy,
// never a part: the copy is written beside the destination and renamed over it when complete.
namespace FileCopy {
// Empty error text on success. On failure the text is Czech and names the file and the reason,
// ready for the user; the destination is then as it was before.
struct [[nodiscard]] Result {
    QString error;

    explicit operator bool() const { return error.isEmpty(); }
};

// The copy gets the source's modification time. A symbolic link at the destination is replaced
// by the copy, never written through. A destination that is the source itself keeps its content.
Result copyKeepingDate(const QString& source, const QString& destination);
}
