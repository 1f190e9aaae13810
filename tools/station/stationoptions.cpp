/*
 * Reads the station's command line in two passes. The first finds --lang anywhere and sets the
 * language, so every message of the second pass is in it. The second takes --help, --version and
 * the value options from left to right, stops at the first fault and records it in wrong. A value
 * comes either as --name=value or as the next argument.
 */
#include "stationoptions.h"

#include "base/appstate.h"
#include "i18n/languagecode.h"
#include "i18n/stringtable.h"

#include <cstdio>

namespace {
const char Usage[]
    = "usage: orlo-stelvo-station [--port PORT] [--parameters TEXT] [--archive DIR] [--lang de|en|es|it]\n"
      "       orlo-stelvo-station --help | --version\n";
const char Explanation[]
    = "Polls the welding controller on the serial port as the program's Download command does, without a\n"
      "window and without end, and keeps every protocol it sends in the archive folder, with its line in\n"
      "downloads.csv. What is not given comes from the program's settings (File > Settings, File > Archive).\n"
      "Protocols wait in an intermediate folder on the local disk while the archive folder cannot be written.\n"
      "One line per event on standard output. Runs until SIGTERM or SIGINT (Ctrl+C), then exits with 0;\n"
      "wrong usage or no archive folder exits with 2.\n";

// The options that take a value; --lang is among them so that the second pass consumes its value,
// which chosenLanguage has already read.
const QStringList ValueOptions { QStringLiteral("--port"), QStringLiteral("--parameters"), QStringLiteral("--archive"),
    QStringLiteral("--lang") };

struct Argument
{
    QString name;
    std::optional<QString> value; // given as --name=value
};

// `--port --lang it`: the port is missing, not named "--lang". A value that
// does begin with a dash is given as --name=value.
bool isOption(const QString &argument)
{
    // A lone "-" counts as a value, while "-x" and "--x" count as options.
    return argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
}

// Only an argument that starts with "--" and contains '=' is split, at the first '='. For example,
// "--port=/dev/tty=1" gives name "--port" and value "/dev/tty=1", while "-p=x" stays whole with no
// value.
Argument split(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (!argument.startsWith(QLatin1String("--")) || equals < 0)
        return { argument, std::nullopt };
    return { argument.left(equals), argument.mid(equals + 1) };
}

// Joins the string table's CRLF-separated lines with spaces so a message stays on one line, then
// writes it in the local encoding.
void print(FILE *stream, const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::fputs((lines + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

// The language first: everything else is told in it.
std::optional<qint16> chosenLanguage(const QStringList &arguments, QString &unknown)
{
    // If --lang is given more than once, the last known code wins; of several unknown codes, the
    // last is remembered.
    std::optional<qint16> chosen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const Argument argument = split(arguments[i]);
        if (argument.name != QLatin1String("--lang"))
            continue;
        // arguments.value returns an empty string past the end, so a trailing "--lang" gives no
        // code, and the second pass reports the missing value.
        const QString code = argument.value ? *argument.value : arguments.value(i + 1);
        if (!argument.value && isOption(code))
            continue; // told as a missing value below
        if (const std::optional<qint16> offset = languageOffset(code))
            chosen = offset;
        else if (!code.isEmpty())
            unknown = code;
    }
    return chosen;
}
} // namespace

StationOptions readStationOptions(const QStringList &arguments)
{
    StationOptions options;
    QString unknownLanguage;
    options.langOffset = chosenLanguage(arguments, unknownLanguage);
    // Set before any ResText call below, so every message comes in the chosen language, or else
    // the system's.
    appState().LangOffset = options.langOffset.value_or(systemLanguageOffset());
    if (!unknownLanguage.isEmpty())
        options.wrong = ResText(1176).arg(unknownLanguage);

    // Stops once wrong is set, so only the first fault is told. If the language was unknown, no
    // argument is looked at, and a --help is not seen.
    for (qsizetype i = 0; i < arguments.size() && options.wrong.isEmpty(); ++i) {
        const Argument argument = split(arguments[i]);
        if (argument.name == QLatin1String("--help") || argument.name == QLatin1String("-h")) {
            options.action = StationOptions::Action::Help;
            return options;
        }
        if (argument.name == QLatin1String("--version")) {
            options.action = StationOptions::Action::Version;
            return options;
        }
        // An argument starting with a dash gets one message; any other word gets another.
        if (!ValueOptions.contains(argument.name)) {
            options.wrong = argument.name.startsWith(QLatin1Char('-')) ? ResText(1174).arg(argument.name)
                                                                       : ResText(1258).arg(argument.name);
            break;
        }
        QString value;
        if (argument.value) {
            value = *argument.value;
        } else if (i + 1 < arguments.size()) {
            // "--port --lang it" is told as --port missing its value, naming --lang as what came
            // instead.
            if (isOption(arguments[i + 1])) {
                options.wrong = ResText(1361).arg(argument.name, split(arguments[i + 1]).name);
                break;
            }
            value = arguments[++i];
        }
        // Both "--port=" and a value option last on the line arrive here empty and are told as a
        // missing value.
        if (value.isEmpty()) {
            options.wrong = ResText(1175).arg(argument.name);
            break;
        }
        // --lang matches none of these, since its value was taken in the first pass; a repeated
        // --port, --parameters or --archive replaces the earlier value.
        if (argument.name == QLatin1String("--port"))
            options.port = value;
        else if (argument.name == QLatin1String("--parameters"))
            options.parameters = value;
        else if (argument.name == QLatin1String("--archive"))
            options.archive = value;
    }
    return options;
}

void showStationUsage()
{
    std::fputs(Usage, stdout);
    std::fputs(Explanation, stdout);
}

void showStationVersion()
{
    // ORLO_VERSION is joined to the surrounding literals at compile time, so it must be a string
    // literal.
    std::fputs("orlo-stelvo-station " ORLO_VERSION "\n", stdout);
}

void showWrongUsage(const QString &what)
{
    print(stderr, what);
    std::fputs(Usage, stderr);
}
