#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// While an instance lives, this process cannot write a file past the given size: a write beyond
// it fails as on a full disk, without needing a small file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};
