/*
 * Turns Qt's regular-expression JIT off through the environment, only in mingw-w64 Windows builds.
 */
#include "base/regexthreads.h"

#include <QByteArray>

void keepRegexMatchingOffThreadStorage()
{
#if defined(Q_OS_WIN) && defined(Q_CC_MINGW)
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
#endif
}
