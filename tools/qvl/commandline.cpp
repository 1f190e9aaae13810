/*
 * Holds the usage text of every command and prints it. showUsage writes all blocks and the
 * explanation to standard output, and showVersion writes the name with ORLO_VERSION. wrongUsage
 * tells the message on standard error, then the usage narrowed to the command. ownUsage picks the
 * block for pdf, verify or grep; decode, encode and every other command fall back to ConvertUsage.
 */
#include "commandline.h"

#include "console.h"

#include <cstdio>

namespace {
// Only ConvertUsage begins with "usage:"; the other blocks are indented follow-on lines, so each
// must come after it or after a "usage:" line of its own, as wrongUsage writes.
const char ConvertUsage[] = "usage: orlo-stelvo-qvl decode IN.qvl [OUT.txt] [--force]\n"
                            "       orlo-stelvo-qvl encode IN.txt [OUT.qvl]\n";
const char PdfUsage[] = "       orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it] [--force]\n"
                        "       orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it] [--force]\n";
const char VerifyUsage[] = "       orlo-stelvo-qvl verify [DIR] [--lang de|en|es|it]\n";
const char GrepUsage[] = "       orlo-stelvo-qvl grep [-i] [-E] [-n] [-r] PATTERN FILE|DIR...\n";
const char OtherUsage[] = "       orlo-stelvo-qvl --help | --version\n";
// Printed by showUsage alone, after every usage block; wrongUsage never shows it.
const char Explanation[] = "Converts a protocol file to plain text, or plain text to a protocol file.\n"
                           "Plain text is Windows-1252, lines ended by CR LF. Without OUT, or with OUT\n"
                           "given as -, the result goes to standard output; encode does not write to a\n"
                           "terminal. pdf prints protocol files as the Print command does, into OUT.pdf\n"
                           "or DIR/NAME.pdf, in the language given (default: the system's).\n"
                           "A file that does not look like a protocol file is converted only with\n"
                           "--force; an output that is one of the inputs is never written.\n"
                           "verify checks an archive folder (default: the program's archive folder):\n"
                           "the chain of downloads.csv, every archived file's SHA-256, and files that\n"
                           "no line names; one line per problem, then a summary. Status 0 when all is\n"
                           "sound, 1 when anything is wrong, 2 when DIR is a file or a folder without\n"
                           "downloads.csv.\n"
                           "grep prints the decoded lines of protocol files that hold PATTERN, as\n"
                           "FILE:LINE:TEXT in UTF-8; -E takes PATTERN as a regular expression, -i\n"
                           "ignores case, -r searches folders inside folders too (-n is taken; lines\n"
                           "always carry their numbers). A folder's .qvl files are searched, the newest\n"
                           "first; other files skipped there are told on standard error.\n"
                           "Status 0 when a line was found, 1 when none, 2 on errors.\n";

// The usage of a command that has lines of its own; none for decode and encode.
const char *ownUsage(const QString &command)
{
    // Case-sensitive comparisons: "PDF" gets no block of its own and falls back to ConvertUsage.
    if (command == QLatin1String("pdf"))
        return PdfUsage;
    if (command == QLatin1String("verify"))
        return VerifyUsage;
    if (command == QLatin1String("grep"))
        return GrepUsage;
    return nullptr;
}
} // namespace

void showUsage()
{
    std::fputs(ConvertUsage, stdout);
    std::fputs(PdfUsage, stdout);
    std::fputs(VerifyUsage, stdout);
    std::fputs(GrepUsage, stdout);
    std::fputs(OtherUsage, stdout);
    std::fputs(Explanation, stdout);
}

void showVersion()
{
    // ORLO_VERSION is joined to the literals at compile time, so the build must define it as a
    // string literal.
    std::fputs("orlo-stelvo-qvl " ORLO_VERSION "\n", stdout);
}

int wrongUsage(const QString &what, const QString &command)
{
    if (!what.isEmpty())
        tell(what);
    // A command with its own block gets a "usage:" header and that block. Any other named command,
    // decode and encode among them, gets ConvertUsage, which carries its own header. An empty
    // command gets every block, but never the Explanation.
    if (const char *usage = ownUsage(command)) {
        std::fputs("usage:\n", stderr);
        std::fputs(usage, stderr);
    } else if (!command.isEmpty()) {
        std::fputs(ConvertUsage, stderr);
    } else {
        std::fputs(ConvertUsage, stderr);
        std::fputs(PdfUsage, stderr);
        std::fputs(VerifyUsage, stderr);
        std::fputs(GrepUsage, stderr);
        std::fputs(OtherUsage, stderr);
    }
    // Returned so that callers can end with return wrongUsage(...) and exit with status 2.
    return WrongUsage;
}
