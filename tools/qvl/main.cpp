// orlo-stelvo-qvl: converts protocol files (".qvl") to plain text and back by
// the line rule of the program's Open and Save. Plain text is taken and given
// as the working file holds it: Windows-1252 bytes, lines ended by CR LF.
//   orlo-stelvo-qvl decode IN.qvl [OUT.txt] [--force]
//   orlo-stelvo-qvl encode IN.txt [OUT.qvl]
//   orlo-stelvo-qvl pdf ... (see pdfcommand.h)
//   orlo-stelvo-qvl verify [DIR] ... (see verifycommand.h)
//   orlo-stelvo-qvl grep [-i] [-E] [-n] [-r] PATTERN FILE|DIR... (see grepcommand.h)
//   orlo-stelvo-qvl --help | --version
// Without OUT, or with OUT "-", the result goes to standard output. Messages
// go to standard error in the system's language where the program speaks it.
// Exit status: 0 done, 1 a file could not be read, written or converted, or
// was refused, 2 wrong usage (encode with a terminal as its output included).
// An output file is replaced only once it is complete; a device, a FIFO or
// the standard output (also by a name such as /dev/stdout) gets the result
// as it comes, so a failure may leave a part of it there. Refused before
// anything is written: an output that is one of the inputs, and for decode
// an input that does not look like a protocol file, unless --force is given.
#include "base/appstate.h"
#include "base/regexthreads.h"
#include "documents/protocolconverter.h"
#include "documents/targetfile.h"
#include "i18n/stringtable.h"

#include "commandline.h"
#include "console.h"
#include "grepcommand.h"
#include "pdfcommand.h"
#include "refusals.h"
#include "verifycommand.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {
struct ConvertRequest
{
    ProtocolConverter::Direction direction = ProtocolConverter::Direction::Decode;
    QString input;
    QString output = QStringLiteral("-");
    bool force = false;
};

void cannotOpen(const QString &path, const QString &reason)
{
    tell(ResText(1088).arg(fileAndReason(path, reason)));
}

void cannotSave(const QString &path, const QString &reason)
{
    tell(ResText(1087).arg(fileAndReason(path, reason)));
}

// The request, or the message that says what is wrong with it.
std::variant<ConvertRequest, QString> parse(const QString &command, const QStringList &arguments)
{
    ConvertRequest request;
    request.direction = command == QLatin1String("decode") ? ProtocolConverter::Direction::Decode
                                                           : ProtocolConverter::Direction::Encode;
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--force") && request.direction == ProtocolConverter::Direction::Decode)
            request.force = true;
        else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
            return ResText(1174).arg(argument);
        else
            files << argument;
    }
    if (files.isEmpty() || files.size() > 2)
        return ResText(1177).arg(command);
    request.input = files[0];
    if (files.size() == 2)
        request.output = files[1];
    return request;
}

// Says on standard error why converting failed.
void tellFailure(const ConvertRequest &request, const ProtocolConverter::Outcome &outcome)
{
    using Status = ProtocolConverter::Outcome::Status;
    switch (outcome.status) {
    case Status::Done:
        break;
    case Status::Foreign:
        tell(foreignRefusalOf(request.input));
        break;
    case Status::ReadFailed:
        cannotOpen(request.input, outcome.reason);
        break;
    case Status::WriteFailed:
        cannotSave(request.output, outcome.reason);
        break;
    case Status::Unstorable:
        tell(shownPath(request.input) + QStringLiteral(":\r\n")
            + ResText(1089).arg(outcome.position.line).arg(outcome.position.column));
        break;
    }
}

// Whether the input may be decoded; tells why not. The whole file is looked
// at before anything is written: mapped, so that a large file is not held
// in memory; a FIFO can be read only once, so its bytes are kept in `held`
// and converted from there.
bool inputAccepted(const ConvertRequest &request, QFile &in, QBuffer &held)
{
    std::optional<QString> refusal;
    const qint64 size = in.isSequential() ? 0 : in.size();
    if (uchar *mapped = size > 0 ? in.map(0, size) : nullptr) {
        refusal = refusalOf(request.input, QByteArrayView(mapped, size));
        in.unmap(mapped);
    } else {
        held.setData(in.readAll());
        if (in.error() != QFileDevice::NoError) {
            cannotOpen(request.input, in.errorString());
            return false;
        }
        held.open(QIODevice::ReadOnly);
        refusal = refusalOf(request.input, held.data());
    }
    if (refusal)
        tell(*refusal);
    return !refusal;
}

// The plain-text half of inputAccepted(), which reads the first megabyte
// only; the foreign lines are then looked for while decoding.
bool firstPartAccepted(const ConvertRequest &request, QFile &in)
{
    const qint64 size = std::min<qint64>(in.size(), 1 << 20);
    std::optional<QString> refusal;
    if (uchar *mapped = in.map(0, size)) {
        refusal = plainTextRefusalOf(request.input, QByteArrayView(mapped, size));
        in.unmap(mapped);
    } else {
        refusal = plainTextRefusalOf(request.input, in.read(size));
        if (in.error() != QFileDevice::NoError || !in.seek(0)) {
            cannotOpen(request.input, in.errorString());
            return false;
        }
    }
    if (refusal)
        tell(*refusal);
    return !refusal;
}

int convert(const ConvertRequest &request)
{
    QFile in(request.input);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        cannotOpen(request.input, in.errorString());
        return Failed;
    }
    // A shell pipeline may start the reader of a FIFO after this command.
    TargetFile out(request.output, WhenNoReader::Wait);
    if (isOneOfTheInputs(out, request.output, { request.input }))
        return Failed;
    QBuffer held;
    const bool check = request.direction == ProtocolConverter::Direction::Decode && !request.force;
    // Into a file that is replaced once complete, a refusal can still drop
    // what was written: the whole file is then looked at while it is
    // decoded, not in a pass of its own before. Anything else is looked at
    // first; so is the file when the answer is to be a refusal after all.
    bool checkWhileDecoding
        = check && !in.isSequential() && in.size() > 0 && !TargetFile::isWrittenDirectly(request.output);
    if (checkWhileDecoding ? !firstPartAccepted(request, in) : check && !inputAccepted(request, in, held))
        return Failed;

    if (!out.open()) {
        if (!checkWhileDecoding || inputAccepted(request, in, held))
            cannotSave(request.output, out.errorString());
        return Failed;
    }
    if (checkWhileDecoding && !out.isReplacing()) {
        checkWhileDecoding = false;
        if (!inputAccepted(request, in, held)) {
            out.cancel();
            return Failed;
        }
    }
    QIODevice &source = held.isOpen() ? static_cast<QIODevice &>(held) : in;
    ProtocolConverter converter(request.direction);
    if (checkWhileDecoding)
        converter.refuseForeign();
    const ProtocolConverter::Outcome outcome = converter.convert(source, out.device());
    if (!outcome.ok()) {
        out.cancel();
        if (!checkWhileDecoding || outcome.status == ProtocolConverter::Outcome::Status::Foreign
            || inputAccepted(request, in, held))
            tellFailure(request, outcome);
        return Failed;
    }
    if (out.commit())
        return Done;
    cannotSave(request.output, out.errorString());
    return Failed;
}

int runConvertCommand(const QString &command, const QStringList &arguments)
{
    const std::variant<ConvertRequest, QString> parsed = parse(command, arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed))
        return wrongUsage(*wrong, command);
    const ConvertRequest &request = std::get<ConvertRequest>(parsed);
    if (request.direction == ProtocolConverter::Direction::Encode && isTerminalOutput(request.output))
        return wrongUsage(ResText(1179), command);
    return convert(request);
}
} // namespace

int main(int argc, char *argv[])
{
    keepRegexMatchingOffThreadStorage();
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY); // CR LF stays CR LF, a PDF stays whole
#endif
    // Printing needs a GUI application object, not the console one below.
    if (argc > 1 && std::strcmp(argv[1], "pdf") == 0)
        return runPdfCommand(argc, argv);
    QCoreApplication application(argc, argv);
    appState().LangOffset = systemLanguageOffset();
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (arguments.isEmpty())
        return wrongUsage({});
    const QString &command = arguments[0];
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        showUsage();
        return Done;
    }
    if (command == QLatin1String("--version")) {
        showVersion();
        return Done;
    }
    if (command == QLatin1String("decode") || command == QLatin1String("encode"))
        return runConvertCommand(command, arguments.mid(1));
    if (command == QLatin1String("verify"))
        return runVerifyCommand(arguments.mid(1));
    if (command == QLatin1String("grep"))
        return runGrepCommand(arguments.mid(1));
    if (command.startsWith(QLatin1Char('-')))
        return wrongUsage(ResText(1174).arg(command));
    return wrongUsage(ResText(1173).arg(command));
}
