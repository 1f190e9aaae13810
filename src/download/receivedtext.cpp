/*
 * Builds the progress and summary texts from string-table patterns, filling in byte and line
 * counts formatted with the locale of the language in force. counted picks the singular text for
 * exactly one and the plural pattern otherwise; the Ended stage falls back to the summary.
 */
#include "download/receivedtext.h"

#include "base/appstate.h"
#include "i18n/languagelocale.h"
#include "i18n/stringtable.h"

namespace {
QString counted(qint64 count, qint16 singular, qint16 plural)
{
    // Zero takes the plural pattern, so no lines gives the plural text with "0".
    if (count == 1)
        return ResText(singular);
    // The number is formatted by languageLocale, so German gets its own digit grouping.
    return ResText(plural).arg(languageLocale(appState().LangOffset).toString(count));
}
} // namespace

QString receivedText(qint64 bytes, qint64 lines)
{
    return ResText(1180).arg(counted(bytes, 1181, 1182), counted(lines, 1183, 1184));
}

QString progressText(DownloadStage stage, qint64 bytes, qint64 lines, int secondsLeft)
{
    switch (stage) {
    case DownloadStage::Waiting:
        return ResText(1363);
    case DownloadStage::Receiving:
        return ResText(1364).arg(counted(bytes, 1181, 1182), counted(lines, 1183, 1184));
    case DownloadStage::Finishing:
        return ResText(1365).arg(counted(bytes, 1181, 1182), counted(lines, 1183, 1184),
            languageLocale(appState().LangOffset).toString(secondsLeft));
    case DownloadStage::Ended:
        break;
    }
    return receivedText(bytes, lines);
}
