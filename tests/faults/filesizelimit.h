#pragma once
// A full disk, as far as this process can tell: while the guard lives, no file
// it writes grows beyond the limit. A write past it fails with "File too
// large" (EFBIG) instead of the signal that would end the process.
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    struct sigaction m_savedAction
    {
    };
    bool m_active = false;
};
