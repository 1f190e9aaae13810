/*
 * Runs the verify subcommand. parse turns the arguments into a folder and an optional language, or
 * into a message that ends the run as wrong usage. The language is stored in the application
 * state, the folder falls back to the program's archive folder, and ArchiveVerifier checks it. A
 * check that examined nothing reports its first problem on the console and takes its status from
 * that problem's kind. Otherwise every problem, every unprotected log, the head line and the
 * summary go to standard output, and the status follows check.sound().
 */
#include "verifycommand.h"

#include "commandline.h"
#include "console.h"

#include "base/appstate.h"
#include "archive/archivereport.h"
#include "archive/archivesettings.h"
#include "archive/archiveverifier.h"
#include "i18n/stringtable.h"

#include <cstdio>
#include <optional>
#include <variant>

namespace {
const QString Command = QStringLiteral("verify");
const QString LangOption = QStringLiteral("--lang");

struct VerifyRequest
{
    QString folder; // empty: the folder set in the program
    // Set only by --lang; left empty, the program's stored language stays as it is.
    std::optional<qint16> langOffset;
};

// The request, or the message that says what is wrong with it.
std::variant<VerifyRequest, QString> parse(const QStringList &arguments)
{
    VerifyRequest request;
    QStringList folders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Accepts both "--lang de" and "--lang=de".
        if (argument == LangOption || argument.startsWith(LangOption + QLatin1Char('='))) {
            // In the separate form ++i consumes the next argument; when --lang is last, value()
            // returns an empty string and the next test reports it.
            const QString value = argument == LangOption ? arguments.value(++i) : argument.mid(LangOption.size() + 1);
            if (value.isEmpty())
                return ResText(1175).arg(LangOption);
            request.langOffset = languageOffset(value);
            if (!request.langOffset)
                return ResText(1176).arg(value);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // Any other argument starting with a dash is unknown, "-" alone included.
            return ResText(1174).arg(argument);
        } else {
            folders << argument;
        }
    }
    // Two or more folders are refused rather than using the first.
    if (folders.size() > 1)
        return ResText(1234);
    // value(0) is empty when no folder was given, which runVerifyCommand then replaces.
    request.folder = folders.value(0);
    return request;
}

// A folder that is missing or cannot be listed is a fault of the archive; a
// file or a folder without a log is the wrong thing given to check.
int statusOfRefusal(ArchiveProblem::Kind kind)
{
    using Kind = ArchiveProblem::Kind;
    return kind == Kind::NotAFolder || kind == Kind::NotAnArchive ? WrongUsage : Failed;
}

void print(const QString &line)
{
    // One flushed-by-newline line per call, in the local 8-bit encoding.
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}
} // namespace

int runVerifyCommand(const QStringList &arguments)
{
    const std::variant<VerifyRequest, QString> parsed = parse(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed))
        return wrongUsage(*wrong, Command);
    VerifyRequest request = std::get<VerifyRequest>(parsed);
    // Applied only after a successful parse, so parse messages still appear in the previously
    // stored language.
    if (request.langOffset)
        appState().LangOffset = *request.langOffset;
    if (request.folder.isEmpty())
        request.folder = archiveFolder();
    // Both empty: no folder argument and none set in the program.
    if (request.folder.isEmpty())
        return wrongUsage(ResText(1235), Command);

    const ArchiveCheck check = ArchiveVerifier(request.folder, archiveHeadFor(request.folder)).run();
    // Such a refusal goes to the console through tell, and only its first problem is shown.
    if (check.checkedNothing()) {
        tell(problemText(check.problems.first()));
        return statusOfRefusal(check.problems.first().kind);
    }
    for (const ArchiveProblem &problem : check.problems)
        print(problemText(problem));
    for (const UnprotectedLog &log : check.unprotected)
        print(unprotectedLogText(log));
    print(headText(check));
    print(checkSummary(check));
    return check.sound() ? Done : Failed;
}
