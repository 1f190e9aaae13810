// orlo-stelvo-simulator: plays the welding controller at the other end of a
// serial line, for trying the program without one. It makes a
// pseudo-terminal (or opens a given port), prints the device to use as the
// program's port, and serves the protocol in a text file to the program's polls.
#include "base/settingsstore.h"
#include "serial/serialinit.h"
#include "simulator/controllersimulator.h"
#include "simulator/portsimulatorlink.h"
#include "simulator/protocolstream.h"

#ifdef Q_OS_UNIX
#include "simulator/pseudoterminal.h"
#include "simulator/ptysimulatorlink.h"

#include <csignal>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Shared by the signal handler below and by simulator.run in main. A std::atomic_bool cannot be
// copied, so run receives this very flag rather than a snapshot of it.
std::atomic_bool stopRequested = false;

#ifdef Q_OS_UNIX
// Only sets the flag; the signal number is not used.
void requestStop(int)
{
    stopRequested = true;
}

// SIGINT and SIGTERM both go to requestStop. Without this, Ctrl+C or kill would end the process by
// default, and the removal of the --link symbolic link after simulator.run would never be reached.
void stopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
#endif

// Writes "name: message" to stderr and ends with status 2 through std::exit, so destructors of
// main's locals do not run. Being [[noreturn]] lets the option readers below end with this call
// and no return after it.
[[noreturn]] void failWith(const QString &message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << Qt::endl;
    std::exit(2);
}

// Reads the option as an int and ends the program if it is not a whole number or is below minimum
// (0 by default). For example, --rate=-5 or --rate=fast stops with "--rate wants a whole number
// from 0". Options declared with a default always have text here; --hang-up-after has none, so
// readOptions checks isSet before calling this for it.
int countOption(const QCommandLineParser &parser, const QString &name, int minimum = 0)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum)
        failWith(QStringLiteral("--%1 wants a whole number from %2").arg(name).arg(minimum));
    return value;
}

// Matching ignores case, so "CRLF" and "CrLf" both give LineEnd::CrLf; any other text ends the
// program.
LineEnd lineEndOption(const QString &text)
{
    const QString name = text.toLower();
    if (name == u"crlf")
        return LineEnd::CrLf;
    if (name == u"lf")
        return LineEnd::Lf;
    if (name == u"cr")
        return LineEnd::Cr;
    if (name == u"lfcr")
        return LineEnd::LfCr;
    failWith(QStringLiteral("--line-end wants crlf, lf, cr or lfcr"));
}

// Same scheme as lineEndOption: "ff" or "si" in any case, otherwise the program ends.
PageBreak pageBreakOption(const QString &text)
{
    const QString name = text.toLower();
    if (name == u"ff")
        return PageBreak::FormFeed;
    if (name == u"si")
        return PageBreak::ShiftIn;
    failWith(QStringLiteral("--page-break wants ff or si"));
}

// Turns a comma list into raw bytes and skips empty items, so "0, 9,,27" gives the three bytes 0,
// 9 and 27. An unset --inject gives no bytes. Any item that is not a number from 0 to 255 ends the
// program.
QByteArray injectedOption(const QString &text)
{
    QByteArray bytes;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = item.trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 255)
            failWith(QStringLiteral("--inject wants byte values 0 to 255, separated by commas"));
        bytes.append(char(value));
    }
    return bytes;
}

// What the command line asked for. stream decides how the protocol file becomes bytes, and script
// steers the simulator. main fills script.protocol after this has been read.
struct Options
{
    QString protocolFile;
    QString device;
    QString parameters;
    QString link;
    QString logFile;
    bool useAsPort = false;
    StreamOptions stream;
    SimulatorScript script;
};

// Any bad value ends the program through failWith, so the Options that come back are complete
// apart from script.protocol.
Options readOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays the welding controller at the other end of a serial line. Prints the device to give the\n"
                       "program as its port, waits for its polls (byte 17) and answers them with the protocol."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("protocol"),
        QStringLiteral("Text file with the protocol; lines holding a form feed are page breaks."));
    parser.addOptions({
        { QStringLiteral("device"), QStringLiteral("Use this serial port instead of a new pseudo-terminal."),
            QStringLiteral("port") },
        { QStringLiteral("parameters"), QStringLiteral("Line parameters for --device (default 19200,N,8,1)."),
            QStringLiteral("text"), QStringLiteral("19200,N,8,1") },
        { QStringLiteral("link"), QStringLiteral("Also make this symbolic link to the pseudo-terminal."),
            QStringLiteral("path") },
        { QStringLiteral("quiet-polls"), QStringLiteral("Leave the first n polls unanswered (default 0)."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("busy-polls"), QStringLiteral("Then answer n polls with byte 34 (default 0)."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("line-end"), QStringLiteral("Line end sent: crlf, lf, cr or lfcr (default crlf)."),
            QStringLiteral("end"), QStringLiteral("crlf") },
        { QStringLiteral("page-break"), QStringLiteral("Byte sent for a page break: ff or si (default ff)."),
            QStringLiteral("byte"), QStringLiteral("ff") },
        { QStringLiteral("page-marker"), QStringLiteral("A line that is exactly this text is a page break too."),
            QStringLiteral("text") },
        { QStringLiteral("inject"), QStringLiteral("Bytes sent in the middle of every text line, e.g. 0,9,27,255."),
            QStringLiteral("list") },
        { QStringLiteral("rate"), QStringLiteral("Bytes per second; 0 as fast as possible (default 0)."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("hang-up-after"), QStringLiteral("Drop the line after n bytes of the protocol."),
            QStringLiteral("n") },
        { QStringLiteral("repeat"), QStringLiteral("Serve every later download too, instead of falling silent.") },
        { QStringLiteral("transfers"),
            QStringLiteral("With --repeat: fall silent after n protocols (default 0: never)."), QStringLiteral("n"),
            QStringLiteral("0") },
        { QStringLiteral("echo"),
            QStringLiteral("Send back every byte received, as a loop-back plug or a miswired adapter does.") },
        { QStringLiteral("use-as-port"),
            QStringLiteral("Store the device as the program's port, so its next download talks to this simulator.") },
        { QStringLiteral("log"), QStringLiteral("Write the log of polls to this file instead of stderr."),
            QStringLiteral("file") },
    });
    // Exits by itself for --help and for options it does not know.
    parser.process(app);
    // Exactly one protocol file is required; none or several prints the help and exits with status
    // 2, the same status failWith uses.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    Options options;
    options.protocolFile = parser.positionalArguments().constFirst();
    options.device = parser.value(QStringLiteral("device"));
    options.parameters = parser.value(QStringLiteral("parameters"));
    options.link = parser.value(QStringLiteral("link"));
    options.logFile = parser.value(QStringLiteral("log"));
    options.stream.lineEnd = lineEndOption(parser.value(QStringLiteral("line-end")));
    options.stream.pageBreak = pageBreakOption(parser.value(QStringLiteral("page-break")));
    options.stream.pageMarker = parser.value(QStringLiteral("page-marker")).toLocal8Bit();
    options.stream.injected = injectedOption(parser.value(QStringLiteral("inject")));
    options.script.quietPolls = countOption(parser, QStringLiteral("quiet-polls"));
    options.script.busyPolls = countOption(parser, QStringLiteral("busy-polls"));
    options.script.bytesPerSecond = countOption(parser, QStringLiteral("rate"));
    // --hang-up-after has no default, so it is read only when given; otherwise hangUpAfter keeps
    // the value SimulatorScript starts with.
    if (parser.isSet(QStringLiteral("hang-up-after")))
        options.script.hangUpAfter = countOption(parser, QStringLiteral("hang-up-after"));
    options.script.repeat = parser.isSet(QStringLiteral("repeat"));
    // Read and checked even without --repeat, although its help says it only matters together with
    // it.
    options.script.transfers = countOption(parser, QStringLiteral("transfers"));
    options.script.echo = parser.isSet(QStringLiteral("echo"));
    options.useAsPort = parser.isSet(QStringLiteral("use-as-port"));
    return options;
}

// Reads the whole file as bytes; an unreadable path ends the program with the path and Qt's error
// text.
QByteArray protocolText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failWith(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The device path is the only thing written to stdout, since the log goes to stderr or the --log
// file. A caller can therefore capture the path alone.
void announce(const QString &device, bool useAsPort)
{
    QTextStream(stdout) << device << Qt::endl;
    // A pseudo-terminal is not among the ports the settings dialog lists.
    if (useAsPort)
        WriteSetting(SettingKeys::ComPort, device);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orlo-stelvo-simulator"));
    Options options = readOptions(app);
    // The protocol is built before the log, the port or the pseudo-terminal is opened, so a
    // missing file fails before any symbolic link exists. The bytes are already shaped by the line
    // end, page break and injection options.
    options.script.protocol = protocolStream(protocolText(options.protocolFile), options.stream);

    // With --log, the file is appended to, which keeps earlier runs; without it, the same QFile
    // wraps stderr, so writeLog has a single target either way.
    QFile logFile(options.logFile);
    if (!options.logFile.isEmpty() && !logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        failWith(QStringLiteral("%1: %2").arg(options.logFile, logFile.errorString()));
    if (options.logFile.isEmpty() && !logFile.open(stderr, QIODevice::WriteOnly | QIODevice::Text))
        failWith(QStringLiteral("cannot write the log"));
    QTextStream log(&logFile);
    // Captures log by reference; simulator is declared after log, so it is destroyed before the
    // stream this lambda writes to.
    const auto writeLog = [&log](const QString &line) { log << line << Qt::endl; };

    // Holds either a PortSimulatorLink or a PtySimulatorLink, and the simulator is given only this
    // base.
    std::unique_ptr<SimulatorLink> link;
#ifdef Q_OS_UNIX
    stopOnSignals();
    // An optional, so a pseudo-terminal is made only when no --device is given, and it lives until
    // main returns.
    std::optional<PseudoTerminal> terminal;
#endif
    if (!options.device.isEmpty()) {
        OpenError error;
        // parameters is "19200,N,8,1" unless --parameters says otherwise; on failure, error
        // carries the device and the reason.
        const SerialHandle handle = OpenComPort(options.device, options.parameters, &error);
        if (handle == InvalidPortHandle)
            failWith(QStringLiteral("%1: %2").arg(error.device, error.detail));
        link = std::make_unique<PortSimulatorLink>(handle);
        announce(options.device, options.useAsPort);
    } else {
#ifdef Q_OS_UNIX
        terminal.emplace();
        if (!terminal->isOpen())
            failWith(QStringLiteral("no pseudo-terminal: %1").arg(terminal->errorString()));
        if (!options.link.isEmpty()) {
            // Whatever already sits at the --link path is removed first, because QFile::link does
            // not overwrite an existing file.
            QFile::remove(options.link);
            if (!QFile::link(terminal->slavePath(), options.link))
                failWith(QStringLiteral("%1: cannot make the link").arg(options.link));
        }
        link = std::make_unique<PtySimulatorLink>(*terminal);
        // The slave side's path is what the program must open as its port.
        announce(terminal->slavePath(), options.useAsPort);
#else
        // Without Unix there is no pseudo-terminal to make, so --device is required.
        failWith(QStringLiteral("give the port to use with --device"));
#endif
    }

    ControllerSimulator simulator(*link, options.script);
    simulator.setLog(writeLog);
    // The byte count is that of the shaped protocol, including line ends, page breaks and injected
    // bytes.
    writeLog(QStringLiteral("waiting for polls; %1 protocol bytes ready").arg(options.script.protocol.size()));
    simulator.run(stopRequested);
    // Removed once run returns, so a later session does not find a link to a pseudo-terminal that
    // no longer exists.
    if (!options.link.isEmpty())
        QFile::remove(options.link);
    return 0;
}
