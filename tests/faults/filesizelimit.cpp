/*
 * Lowers only the soft file-size limit and ignores SIGXFSZ, saving both first; if any step fails,
 * nothing stays changed, isActive() is false and the destructor restores nothing.
 */
#include "faults/filesizelimit.h"

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0 || ::sigaction(SIGXFSZ, &ignore, &m_savedAction) != 0)
        return;
    rlimit lowered = m_saved;
    lowered.rlim_cur = rlim_t(bytes);
    m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (!m_active)
        ::sigaction(SIGXFSZ, &m_savedAction, nullptr);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::sigaction(SIGXFSZ, &m_savedAction, nullptr);
}
