#include "download/receivedtext.h"

#include "base/appstate.h"
#include "i18n/languagelocale.h"
#include "i18n/stringtable.h"

namespace {
QString counted(qint64 count, qint16 singular, qint16 plural)
{
    if (count == 1)
        return ResText(singular);
    return ResText(plural).arg(languageLocale(appState().LangOffset).toString(count));
}
} // namespace

QString receivedText(qint64 bytes, qint64 lines)
{
    return ResText(1180).arg(counted(bytes, 1181, 1182), counted(lines, 1183, 1184));
}
