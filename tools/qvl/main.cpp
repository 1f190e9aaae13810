// orlo-stelvo-qvl: converts protocol files (".qvl") to plain text and back by
// the line rule of the program's Open and Save. Plain text is taken and given
// as the working file holds it: Windows-1252 bytes, lines ended by CR LF.
//   orlo-stelvo-qvl decode IN.qvl [OUT.txt]
//   orlo-stelvo-qvl encode IN.txt [OUT.qvl]
//   orlo-stelvo-qvl pdf ... (see pdfcommand.h)
// Without OUT the result goes to standard output. Messages go to standard
// error in the system's language where the program speaks it. Exit status:
// 0 done, 1 a file could not be read, written or converted, 2 wrong usage.
// An output file is replaced only once it is complete; a device, a FIFO or
// the standard output gets the result as it comes, so a failure may leave a
// part of it there.
#include "app/appstate.h"
#include "documents/protocolconverter.h"
#include "documents/targetfile.h"
#include "i18n/stringtable.h"

#include "console.h"
#include "pdfcommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <optional>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {
enum ExitStatus { Done = 0, Failed = 1, WrongUsage = 2 };

const char Usage[] = "usage: orlo-stelvo-qvl decode IN.qvl [OUT.txt]\n"
                     "       orlo-stelvo-qvl encode IN.txt [OUT.qvl]\n"
                     "       orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it]\n"
                     "       orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it]\n"
                     "Converts a protocol file to plain text, or plain text to a protocol file.\n"
                     "Plain text is Windows-1252, lines ended by CR LF. Without OUT the result\n"
                     "goes to standard output. pdf prints protocol files as the Print command\n"
                     "does, into OUT.pdf or DIR/NAME.pdf, in the language given (default: the\n"
                     "system's).\n";

QString fileAndReason(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + reason;
}

void cannotOpen(const QString &path, const QString &reason)
{
    tell(ResText(1088).arg(fileAndReason(path, reason)));
}

void cannotSave(const QString &path, const QString &reason)
{
    tell(ResText(1087).arg(fileAndReason(path, reason)));
}

// Converts `in` into `out`, saying on standard error what went wrong.
bool convertInto(const QString &command, QFile &in, QFileDevice &out, const QString &outputName)
{
    const auto direction = command == QLatin1String("decode") ? ProtocolConverter::Direction::Decode
                                                              : ProtocolConverter::Direction::Encode;
    const ProtocolConverter::Outcome outcome = ProtocolConverter(direction).convert(in, out);
    using Status = ProtocolConverter::Outcome::Status;
    switch (outcome.status) {
    case Status::Done:
        return true;
    case Status::ReadFailed:
        cannotOpen(in.fileName(), outcome.reason);
        break;
    case Status::WriteFailed:
        cannotSave(outputName, outcome.reason);
        break;
    case Status::Unstorable:
        tell(QDir::toNativeSeparators(in.fileName()) + QStringLiteral(":\r\n")
            + ResText(1089).arg(outcome.position.line).arg(outcome.position.column));
        break;
    }
    return false;
}

bool convertToStandardOutput(const QString &command, QFile &in)
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY); // CR LF stays CR LF
#endif
    const QString name = QStringLiteral("(standard output)");
    QFile out;
    // By descriptor: through the C library's buffer a refusal would show
    // only on flushing.
    if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        cannotSave(name, out.errorString());
        return false;
    }
    return convertInto(command, in, out, name);
}

// The output replaces an old file only once it is complete.
bool convertToFile(const QString &command, QFile &in, const QString &path)
{
    TargetFile out(path);
    if (!out.open()) {
        cannotSave(path, out.errorString());
        return false;
    }
    if (!convertInto(command, in, out.device(), path)) {
        out.cancel();
        return false;
    }
    if (out.commit())
        return true;
    cannotSave(path, out.errorString());
    return false;
}

int convert(const QString &command, const QString &input, const std::optional<QString> &output)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        cannotOpen(input, in.errorString());
        return Failed;
    }
    const bool done = output ? convertToFile(command, in, *output) : convertToStandardOutput(command, in);
    return done ? Done : Failed;
}
} // namespace

int main(int argc, char *argv[])
{
    // Printing needs a GUI application object, not the console one below.
    if (argc > 1 && std::strcmp(argv[1], "pdf") == 0)
        return runPdfCommand(argc, argv);
    QCoreApplication application(argc, argv);
    appState().LangOffset = systemLanguageOffset();
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (arguments.size() == 1 && (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return Done;
    }
    const bool knownCommand
        = !arguments.isEmpty() && (arguments[0] == QLatin1String("decode") || arguments[0] == QLatin1String("encode"));
    if (!knownCommand || arguments.size() < 2 || arguments.size() > 3) {
        std::fputs(Usage, stderr);
        return WrongUsage;
    }
    const std::optional<QString> output = arguments.size() == 3 ? std::optional(arguments[2]) : std::nullopt;
    return convert(arguments[0], arguments[1], output);
}
