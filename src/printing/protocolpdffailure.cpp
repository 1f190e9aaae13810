/*
 * Turns each failure status into a string-table message filled with the file as shown and, when a
 * reason was given, that reason on a second line; Done gives an empty text.
 */
#include "printing/protocolpdffailure.h"

#include "i18n/stringtable.h"

QString protocolPdfFailure(const ProtocolPdfResult &result, QString (*shown)(const QString &path))
{
    const QString fileAndReason
        = result.reason.isEmpty() ? shown(result.path) : shown(result.path) + QStringLiteral("\r\n") + result.reason;
    using Status = ProtocolPdfResult::Status;
    switch (result.status) {
    case Status::Done:
        break;
    case Status::InputFailed:
        return ResText(1088).arg(fileAndReason);
    case Status::Refused:
        // A refusal is shown as its reason alone, without the file.
        return result.reason;
    case Status::NoText:
        return ResText(1164).arg(shown(result.path));
    case Status::NotStarted:
        return ResText(1092).arg(fileAndReason);
    case Status::PrintFailed:
        return ResText(1093).arg(fileAndReason);
    case Status::OutputFailed:
        return ResText(1087).arg(fileAndReason);
    }
    return {};
}
