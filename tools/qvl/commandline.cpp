#include "commandline.h"

#include "console.h"

#include <cstdio>

namespace {
const char ConvertUsage[] = "usage: orlo-stelvo-qvl decode IN.qvl [OUT.txt] [--force]\n"
                            "       orlo-stelvo-qvl encode IN.txt [OUT.qvl]\n";
const char PdfUsage[] = "       orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it] [--force]\n"
                        "       orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it] [--force]\n";
const char OtherUsage[] = "       orlo-stelvo-qvl --help | --version\n";
const char Explanation[] = "Converts a protocol file to plain text, or plain text to a protocol file.\n"
                           "Plain text is Windows-1252, lines ended by CR LF. Without OUT, or with OUT\n"
                           "given as -, the result goes to standard output; encode does not write to a\n"
                           "terminal. pdf prints protocol files as the Print command does, into OUT.pdf\n"
                           "or DIR/NAME.pdf, in the language given (default: the system's).\n"
                           "A file that does not look like a protocol file is converted only with\n"
                           "--force; an output that is one of the inputs is never written.\n";
} // namespace

void showUsage()
{
    std::fputs(ConvertUsage, stdout);
    std::fputs(PdfUsage, stdout);
    std::fputs(OtherUsage, stdout);
    std::fputs(Explanation, stdout);
}

void showVersion()
{
    std::fputs("orlo-stelvo-qvl " ORLO_VERSION "\n", stdout);
}

int wrongUsage(const QString &what, const QString &command)
{
    if (!what.isEmpty())
        tell(what);
    if (command == QLatin1String("pdf")) {
        std::fputs("usage:\n", stderr);
        std::fputs(PdfUsage, stderr);
    } else if (!command.isEmpty()) {
        std::fputs(ConvertUsage, stderr);
    } else {
        std::fputs(ConvertUsage, stderr);
        std::fputs(PdfUsage, stderr);
        std::fputs(OtherUsage, stderr);
    }
    return WrongUsage;
}
