/*
 * Maps each kind of port-open failure to its string-table message. The message names the port, or
 * the parameters when they were refused; None and Other fall through to one general message.
 */
#include "download/openfailuremessage.h"

#include "i18n/stringtable.h"

QString openFailureMessage(const OpenError &error, const QString &portName, const QString &parameters)
{
    switch (error.kind) {
    case OpenFailure::NoSuchPort:
        return ResText(1082).arg(portName);
    case OpenFailure::Busy:
        return ResText(1083).arg(portName);
    case OpenFailure::PermissionDenied:
        return ResText(1084).arg(portName);
    case OpenFailure::BadParameters:
        return ResText(1085).arg(parameters);
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return ResText(1072);
}
