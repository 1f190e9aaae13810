/*
 * Turns a station event into text from the string table and puts its time in front of it.
 * eventText picks one string per event kind and fills its placeholders in order from the event and
 * the settings, showing folder paths with the platform's separators. eventLine joins a time in ISO
 * 8601 with a space to such a text.
 */
#include "eventlines.h"

#include "i18n/stringtable.h"

#include <QDir>

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every Archived event shares one kind, and its outcome picks among five strings; any outcome not
// listed here gets 1242.
int protocolTextId(LoggedOutcome outcome)
{
    switch (outcome) {
    case LoggedOutcome::Broken:
        return 1243;
    case LoggedOutcome::Stopped:
        return 1244;
    case LoggedOutcome::Interrupted:
        return 1245;
    case LoggedOutcome::WorkingFileFailed:
        return 1246;
    default:
        return 1242;
    }
}
} // namespace

QString eventText(const StationEvent &event, const StationSettings &settings)
{
    using Kind = StationEvent::Kind;
    switch (event.kind) {
    case Kind::Started:
        // The four placeholders are filled in turn: event.detail, the line parameters, the archive
        // folder and the file.
        return ResText(1240).arg(event.detail, settings.parameters, native(settings.archiveFolder), native(event.file));
    case Kind::Receiving:
        return ResText(1241);
    case Kind::Archived:
        // The chained arg calls fill the placeholders as file name, bytes, lines; the file name
        // goes in as it is, not through native.
        return ResText(qint16(protocolTextId(event.outcome))).arg(event.file).arg(event.bytes).arg(event.lines);
    case Kind::KeptAsText:
        return ResText(1248)
            .arg(event.bytes)
            .arg(event.lines)
            .arg(event.position.line)
            .arg(event.position.column)
            .arg(native(event.file));
    case Kind::NoData:
        return ResText(1360);
    case Kind::Spooled:
        return ResText(1247).arg(event.bytes).arg(event.lines);
    case Kind::HeldInMemory:
        return ResText(1300).arg(event.bytes).arg(event.lines).arg(event.detail);
    // With a file name, the text names the file and the reason; without one, it gives bytes, lines
    // and the reason instead.
    case Kind::NotKept:
        if (!event.file.isEmpty())
            return ResText(1302).arg(event.file, event.detail);
        return ResText(1301).arg(event.bytes).arg(event.lines).arg(event.detail);
    case Kind::ArchiveUnreachable:
        return ResText(1249).arg(event.detail, native(event.file));
    case Kind::ArchiveReachable:
        return ResText(1250);
    case Kind::PortLost:
        return ResText(1251).arg(event.detail);
    case Kind::PortBusy:
        return ResText(1252).arg(event.detail);
    case Kind::PortNotOpened:
        return ResText(1253).arg(event.detail);
    case Kind::PortPaused:
        return ResText(1367).arg(event.detail);
    case Kind::PortDenied:
        return ResText(1362).arg(event.detail);
    case Kind::PortBack:
        return ResText(1254).arg(event.detail);
    case Kind::SpoolFailed:
        return ResText(1255).arg(event.detail);
    case Kind::Stopped:
        return ResText(1256);
    }
    // Reached only when kind holds a value none of the cases list, and gives an empty text.
    return {};
}

QString eventLine(const QDateTime &at, const QString &text)
{
    // As the log writes its times: "+01:00" and the like, "Z" for UTC.
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate) + QLatin1Char(' ') + text;
}
