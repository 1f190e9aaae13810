/*
 * Turns the findings of an archive check into sentences from the string table. Each kind of
 * problem picks its own string number and fills the placeholders with arg. Numbers and dates are
 * written in the locale of the language in force, and folder paths use native separators, while
 * file names are shown as stored. Counts use a singular text for one and a numbered text for any
 * other value.
 */
#include "archive/archivereport.h"

#include "archive/downloadlog.h"
#include "base/appstate.h"
#include "i18n/languagelocale.h"
#include "i18n/stringtable.h"

#include <QDir>

namespace {
using Kind = ArchiveProblem::Kind;

// Enough of a chain value to find its line in the log.
constexpr qsizetype ShownChainDigits = 16;

QLocale locale()
{
    // The locale is looked up on every call, so a change of language shows in the next text made.
    return languageLocale(appState().LangOffset);
}

QString number(qsizetype n)
{
    return locale().toString(n);
}

QString counted(qsizetype n, int one, int many)
{
    // For one the singular text is used without a number; for 0 or 12 the plural text gets the
    // locale's number, such as "12".
    return n == 1 ? ResText(one) : ResText(many).arg(number(n));
}

QString shownChain(const QString &chain)
{
    // Only the first 16 characters are kept and an ellipsis (U+2026) is added, even when the value
    // is shorter.
    return chain.left(ShownChainDigits) + QChar(0x2026);
}

QString dateText(const QDateTime &time)
{
    // Converted to local time so that the day matches the localDay of the archive records.
    return dayText(time.toLocalTime().date());
}
} // namespace

QString dayFormat()
{
    QString format = locale().dateFormat(QLocale::ShortFormat);
    // Without this check a format that already has "yyyy" would become "yyyyyyyy"; a short format
    // "M/d/yy" becomes "M/d/yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString dayText(const QDate &day)
{
    return locale().toString(day, dayFormat());
}

QString problemText(const ArchiveProblem &problem)
{
    // The line number is formatted once, and only some of the kinds below use it.
    const QString line = number(problem.line);
    switch (problem.kind) {
    case Kind::FolderMissing:
        return ResText(1159).arg(QDir::toNativeSeparators(problem.file));
    case Kind::NotAFolder:
        return ResText(1341).arg(QDir::toNativeSeparators(problem.file));
    case Kind::FolderUnreadable:
        return ResText(1227).arg(QDir::toNativeSeparators(problem.file), problem.detail);
    case Kind::NotAnArchive:
        return ResText(1342).arg(QDir::toNativeSeparators(problem.file), problem.detail);
    case Kind::LogUnreadable:
    case Kind::FileUnreadable:
        return ResText(1227).arg(problem.file, problem.detail);
    case Kind::NotALogLine:
        return ResText(1220).arg(problem.file, line);
    case Kind::LineCutOff:
        return ResText(1323).arg(problem.file, line);
    case Kind::ChainBroken:
        return ResText(1221).arg(problem.file, line);
    case Kind::NamedTwice:
        // detail holds the earlier line's number as text; it is parsed back so it can be written
        // in the locale, and text that is not a number gives 0.
        return ResText(1222).arg(
            QString::fromLatin1(DownloadLogName), line, problem.file, number(problem.detail.toLongLong()));
    case Kind::FileMissing:
        return ResText(1223).arg(problem.file, line);
    case Kind::FileChanged:
        return ResText(1224).arg(problem.file, line);
    case Kind::UnlistedFile:
        return ResText(1225).arg(problem.file);
    case Kind::HeadMissing:
        return ResText(1226).arg(shownChain(problem.detail));
    case Kind::ProtocolsInSubfolder:
        // detail holds how many protocol files were found below that subfolder.
        return ResText(1343).arg(problem.file, counted(problem.detail.toLongLong(), 1229, 1230));
    case Kind::NotHandedOver:
        return ResText(1320).arg(problem.file);
    }
    // Reached only for a value outside the enum, which gives an empty text.
    return {};
}

QString unprotectedLogText(const UnprotectedLog &log)
{
    return ResText(1228).arg(log.name, counted(log.protocols, 1229, 1230));
}

QString headText(const ArchiveCheck &check)
{
    if (!check.head)
        return ResText(1322);
    return ResText(1321).arg(QDir::toNativeSeparators(check.head->folder), shownChain(QString::fromLatin1(check.head->chain)));
}

QString checkSummary(const ArchiveCheck &check)
{
    const QString protocols = counted(check.protocols, 1229, 1230);
    const QString problems = counted(check.problems.size(), 1231, 1232);
    // With no protocols, first and last were never set, so the dated sentence is skipped and only
    // the two counts are joined.
    if (check.protocols == 0)
        return protocols + QStringLiteral(", ") + problems;
    return ResText(1233).arg(protocols, dateText(check.first), dateText(check.last), problems);
}
