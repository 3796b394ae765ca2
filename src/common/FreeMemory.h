#pragma once

#include <QtGlobal>

// What a large picture may still take: the memory the system can give without swapping.
namespace FreeMemory {
// Bytes; -1 when the system does not say.
qint64 available();
}
