#include "base/regexthreads.h"

#include <QtGlobal>

void keepRegexMatchingOffThreadStorage()
{
#if defined(Q_OS_WIN) && defined(Q_CC_MINGW)
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
}
