/*
 * Runs the command-line converter as a child process and checks its exit status, its standard
 * output and error, and what it leaves in the directory. init gives each test, and each data row,
 * a fresh temporary directory and resets the run options. run() starts the program with a locale,
 * an optional standard output file, a file-size limit or a pseudo-terminal taken from those
 * members. Expected results are computed in-process with ProtocolFormat, so the program's encode
 * and decode must match the library byte for byte. Data rows write "<dir>" in arguments and
 * messages; it is replaced by the directory path before a run.
 */
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The input text for most tests: CRLF line ends, form feeds within and between lines, some bytes
// above 0x7F and no final line end. Decoding adds a CRLF after the last line, which is why the
// expected results append one.
const QByteArray Plain("Naht 1 \xe4\xf6\xfc \xb5m \xb0"
                       "C\r\n\f\r\n\r\nNaht 2\f3\r\nEnde");

// Status stays -1 when the program did not exit normally within the time limit, so comparisons
// against 0, 1 or 2 fail.
struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};
} // namespace

class tst_QvlTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void roundTripThroughFiles();
    void standardOutput();
    void failures_data();
    void failures();
    void fullStandardOutput();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void outputs_data();
    void outputs();
    void outputThatIsAnInputIsRefused_data();
    void outputThatIsAnInputIsRefused();
    void foreignInputNeedsForce_data();
    void foreignInputNeedsForce();
    void wrongUsageSaysWhatWasWrong_data();
    void wrongUsageSaysWhatWasWrong();
    void version();
    void binaryNotToATerminal_data();
    void binaryNotToATerminal();
    void messagesInTheSystemLanguage();

private:
    // Runs the companion, or `program` (a shell that runs it).
    Run run(const QStringList &arguments, const QString &language = QStringLiteral("C"), const QString &outputFile = {},
        const QString &program = {});
    // The arguments with "<dir>" as this test's directory.
    QStringList inDir(QStringList arguments) const;
    // The input each command converts in the tests below, made in the directory.
    QString putInputFor(const QString &command);
    // True when `bytes` are `times` results of `command` on that input.
    bool holdsResults(const QString &command, const QByteArray &bytes, int times = 1) const;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hidden and system entries are listed too, so a leftover temporary file with a leading dot
    // would also show up in the before and after comparisons.
    QStringList filesInDir() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    QString m_program;
    qint64 m_fileSizeLimit = 0; // for the program run, 0 for none
    bool m_appendOutput = false; // outputFile opened as `>>` opens it
    int m_terminal = -1; // made the program's standard output when set
    // Held by pointer so init can replace it for each test; the previous directory is removed with
    // its object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_QvlTool::initTestCase()
{
    // The program is found in the directory named by ORLO_BINARY_DIR; every test depends on it, so
    // a missing or non-executable file fails here once.
    m_program = qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-qvl");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void tst_QvlTool::init()
{
    // init runs before every test function and data row, so no row sees files left by another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Resetting these keeps a size limit, append mode or terminal set by one test out of the next.
    m_fileSizeLimit = 0;
    m_appendOutput = false;
    m_terminal = -1;
}

Run tst_QvlTool::run(
    const QStringList &arguments, const QString &language, const QString &outputFile, const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set because LC_ALL overrides LANG; "C" yields the English messages the
    // expected strings use.
    environment.insert(QStringLiteral("LC_ALL"), language);
    environment.insert(QStringLiteral("LANG"), language);
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile, m_appendOutput ? QIODevice::Append : QIODevice::Truncate);
    // The modifier runs in the child between fork and exec, so only the program's limit and
    // standard output change; the values are copied in because the test's members are not touched
    // from there.
    process.setChildProcessModifier([limit = rlim_t(m_fileSizeLimit), terminal = m_terminal] {
        if (limit > 0) {
            // A full disk as the program sees it: writes past the limit fail
            // with EFBIG (the signal that would end it is ignored, as by
            // `trap '' XFSZ; ulimit -f`).
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both set, so the program cannot raise its own limit.
            const rlimit lowered { limit, limit };
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        // Replaces the standard output the child was given with the pseudo-terminal, so the
        // program writes there rather than into the pipe read back as out.
        if (terminal >= 0)
            ::dup2(terminal, STDOUT_FILENO);
    });
    // Another program lets outputs() run the converter twice through sh.
    process.start(program.isEmpty() ? m_program : program, arguments);
    Run result;
    // A run that hangs for 30 s or ends by a signal returns the default Run with status -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void tst_QvlTool::roundTripThroughFiles()
{
    put(path("in.txt"), Plain);
    Run encoded = run({ "encode", path("in.txt"), path("out.qvl") });
    QCOMPARE(encoded.status, 0);
    QVERIFY(encoded.err.isEmpty());
    // The file must hold exactly what the library's encode produces from the same text.
    QCOMPARE(contentOf(path("out.qvl")), ProtocolFormat::encode(Plain).bytes);

    Run decoded = run({ "decode", path("out.qvl"), path("back.txt") });
    QCOMPARE(decoded.status, 0);
    // The text comes back with the CRLF that decode adds after "Ende".
    QCOMPARE(contentOf(path("back.txt")), Plain + "\r\n");
}

void tst_QvlTool::standardOutput()
{
    put(path("in.txt"), Plain);
    const Run encoded = run({ "encode", path("in.txt") });
    QCOMPARE(encoded.status, 0);
    // Without an output path the result goes to standard output, here a pipe rather than a
    // terminal, so binary output is allowed.
    QCOMPARE(encoded.out, ProtocolFormat::encode(Plain).bytes);
    put(path("in.qvl"), encoded.out);
    const Run decoded = run({ "decode", path("in.qvl") });
    QCOMPARE(decoded.status, 0);
    QCOMPARE(decoded.out, Plain + "\r\n");

    put(path("empty.qvl"), QByteArray());
    const Run empty = run({ "decode", path("empty.qvl") });
    QCOMPARE(empty.status, 0);
    // An empty protocol decodes to no bytes at all, without even the trailing CRLF.
    QCOMPARE(empty.out, QByteArray());
}

void tst_QvlTool::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Wrong usage exits with 2 and prints the usage; file errors further down exit with 1.
    QTest::newRow("no arguments") << QStringList {} << 2 << "usage:";
    QTest::newRow("unknown command") << QStringList { "scramble", "<dir>/in.txt" } << 2 << "usage:";
    QTest::newRow("input missing") << QStringList { "encode" } << 2 << "usage:";
    QTest::newRow("too many arguments") << QStringList { "decode", "a", "b", "c" } << 2 << "usage:";
    // The message gives the path on a line of its own, with native separators and a newline after
    // it.
    QTest::newRow("unreadable input") << QStringList { "decode", "<dir>/missing.qvl", "<dir>/out.txt" } << 1
                                      << "The file cannot be opened:\n<dir>/missing.qvl\n";
    QTest::newRow("input is a directory")
        << QStringList { "decode", "<dir>", "<dir>/out.txt" } << 1 << "The file cannot be opened:";
    QTest::newRow("unwritable output") << QStringList { "encode", "<dir>/in.txt", "<dir>/missing/out.qvl" } << 1
                                       << "The file cannot be saved:\n<dir>/missing/out.qvl\n";
    QTest::newRow("output inside a regular file")
        << QStringList { "encode", "<dir>/in.txt", "<dir>/in.txt/out.qvl" } << 1 << "The file cannot be saved:";
    // In bad.txt's second line, 'a' is column 1, 'b' column 2 and the byte 0xa2 column 3, which
    // the message must name together with the input path.
    QTest::newRow("unstorable line") << QStringList { "encode", "<dir>/bad.txt", "<dir>/out.txt" } << 1
                                     << "<dir>/bad.txt:\nLine 2, column 3 holds a character";
}

void tst_QvlTool::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The message shows the path with native separators, while the arguments use the path as
    // QTemporaryDir gives it.
    const QString dir = QDir::toNativeSeparators(m_dir->path());
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("<dir>"), m_dir->path());
    message.replace(QStringLiteral("<dir>"), dir);
    put(path("in.txt"), Plain);
    put(path("bad.txt"), "fine\r\nab\xa2");
    // Every failing run must leave an existing output untouched.
    put(path("out.txt"), "kept");

    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // A failing run writes nothing to standard output.
    QVERIFY(result.out.isEmpty());
    QCOMPARE(contentOf(path("out.txt")), QByteArray("kept"));
}

void tst_QvlTool::fullStandardOutput()
{
    // Writes to /dev/full fail with ENOSPC, which tests a standard output that cannot take the
    // result.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    put(path("in.txt"), Plain);
    // Standard output is opened on /dev/full; the program must report failure with 1 rather than
    // end with 0.
    const Run result = run({ "encode", path("in.txt") }, QStringLiteral("C"), QStringLiteral("/dev/full"));
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("The file cannot be saved:")), qPrintable(result.err));
}

void tst_QvlTool::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("outputExists");
    QTest::newRow("encode over an old file") << "encode" << true;
    QTest::newRow("encode into a new file") << "encode" << false;
    QTest::newRow("decode over an old file") << "decode" << true;
    QTest::newRow("decode into a new file") << "decode" << false;
}

void tst_QvlTool::fullDiskLeavesTheOldFile()
{
    QFETCH(QString, command);
    QFETCH(bool, outputExists);
    QByteArray plain;
    // The input is grown past 8192 bytes, so the output is expected to pass the 4096-byte limit
    // set below.
    while (plain.size() < 8192)
        plain += Plain + "\r\n";
    put(path("in.txt"), plain);
    put(path("in.qvl"), ProtocolFormat::encode(plain).bytes);
    if (outputExists)
        put(path("out"), "kept");
    const QStringList before = filesInDir();

    // The limit is in bytes; past it, writes fail with EFBIG, which the C library describes as
    // "File too large".
    m_fileSizeLimit = 4096;
    const QString input = path(command == QLatin1String("encode") ? "in.txt" : "in.qvl");
    const Run result = run({ command, input, path("out") });
    QCOMPARE(result.status, 1);
    const QString expected = QStringLiteral("The file cannot be saved:\n%1\nFile too large\n").arg(path("out"));
    // The whole error output must be this one message naming the output path.
    QCOMPARE(result.err, expected);
    QCOMPARE(filesInDir(), before); // no fragment, no temporary file
    if (outputExists)
        QCOMPARE(contentOf(path("out")), QByteArray("kept"));
}

// Same placeholder replacement as in failures(), without native separators, for arguments and for
// messages that name a path as it was given.
QStringList tst_QvlTool::inDir(QStringList arguments) const
{
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("<dir>"), m_dir->path());
    return arguments;
}

QString tst_QvlTool::putInputFor(const QString &command)
{
    if (command == QLatin1String("encode")) {
        put(path("in.txt"), Plain);
        return path("in.txt");
    }
    put(path("in.qvl"), ProtocolFormat::encode(Plain).bytes);
    return path("in.qvl");
}

bool tst_QvlTool::holdsResults(const QString &command, const QByteArray &bytes, int times) const
{
    // For PDF output, counting "%PDF-" headers tells how many documents were written one after
    // another, and the bytes must end with "%%EOF" once whitespace is trimmed.
    if (command == QLatin1String("pdf"))
        return bytes.startsWith("%PDF-") && bytes.count("%PDF-") == times && bytes.trimmed().endsWith("%%EOF");
    // Runs that share one output append whole results, so two runs must give the expected bytes
    // twice in a row.
    const QByteArray result = command == QLatin1String("encode") ? ProtocolFormat::encode(Plain).bytes : Plain + "\r\n";
    return bytes == result.repeated(times);
}

// Every command writes its output by the same rules: a regular file is
// replaced once complete; a device, a FIFO and the standard output by any of
// its names are written as they are, never replaced, reopened or truncated.
void tst_QvlTool::outputs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("output"); // for the redirects: how the standard output is named
    // Each command gets the same five kinds of output, followed by six more rows for other names
    // of standard output, a pipe and a symbolic link.
    for (const char *command : { "encode", "decode", "pdf" }) {
        const auto row
            = [command](const char *what) -> QTestData & { return QTest::addRow("%s: %s", command, what) << command; };
        row("old regular file") << "file"
                                << "";
        row("append-mode redirect, /dev/stdout") << "append"
                                                 << "/dev/stdout";
        row("one redirect for two runs, /dev/stdout") << "shared"
                                                      << "/dev/stdout";
        row("character device") << "device"
                                << "";
        row("FIFO with a reader") << "fifo"
                                  << "";
    }
    QTest::newRow("decode: append-mode redirect, -") << "decode"
                                                     << "append"
                                                     << "-";
    QTest::newRow("decode: append-mode redirect, /dev/fd/1") << "decode"
                                                             << "append"
                                                             << "/dev/fd/1";
    QTest::newRow("decode: append-mode redirect, /proc/self/fd/1") << "decode"
                                                                   << "append"
                                                                   << "/proc/self/fd/1";
    QTest::newRow("decode: one redirect for two runs, -") << "decode"
                                                          << "shared"
                                                          << "-";
    QTest::newRow("encode: standard output by name, a pipe") << "encode"
                                                             << "pipe"
                                                             << "/dev/stdout";
    // The result must go through the link into the file it points to, and the link must stay a
    // link.
    QTest::newRow("encode: symbolic link to a protocol file") << "encode"
                                                              << "link"
                                                              << "";
}

void tst_QvlTool::outputs()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, output);
    const QString input = putInputFor(command);
    const QString target = path("target");
    std::unique_ptr<FifoReader> reader;
    // The file type the target must still have after the run; a FIFO replaced by a regular file,
    // for example, would fail.
    mode_t type = S_IFREG;
    if (kind == QLatin1String("file")) {
        put(target, "old");
    } else if (kind == QLatin1String("device")) {
        // An empty result means the node could not be made, which usually takes privileges the
        // test does not have.
        if (makeNullDeviceNode(target).isEmpty())
            QSKIP("this process may not make device nodes");
        type = S_IFCHR;
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(target));
        // The reader exists before the run, so the program finds a reader on the FIFO and the data
        // written can be checked afterwards.
        reader = std::make_unique<FifoReader>(target);
        type = S_IFIFO;
    } else if (kind == QLatin1String("link")) {
        put(path("real"), "old");
        QVERIFY(QFile::link(path("real"), target));
        type = S_IFLNK;
    } else if (kind == QLatin1String("append")) {
        put(target, "earlier lines\n");
        // Standard output is opened in append mode on a file that already has a line, so the
        // program must write after that line instead of truncating the file.
        m_appendOutput = true;
    } else if (kind == QLatin1String("shared")) {
        put(target, "earlier run");
    }
    // Taken after the setup, so the comparison after the run only catches files the program
    // created or replaced.
    const QStringList before = filesInDir();
    if (output.isEmpty())
        output = target;
    // pdf names its output with -o; encode and decode take it as the second file.
    const QStringList arguments = command == QLatin1String("pdf") ? QStringList { "pdf", input, "-o", output }
                                                                  : QStringList { command, input, output };

    Run result;
    if (kind == QLatin1String("shared")) {
        // for f in a b; do orlo-stelvo-qvl ... /dev/stdout; done > target
        result = run(QStringList { "-c", R"("$0" "$@" && "$0" "$@")", m_program } + arguments, QStringLiteral("C"),
            target, QStringLiteral("sh"));
    } else {
        const bool redirected = kind == QLatin1String("append");
        // Only append mode redirects to the target; the other kinds name the target in the
        // arguments and leave standard output as a pipe.
        result = run(arguments, QStringLiteral("C"), redirected ? target : QString());
    }
    QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
    QCOMPARE(result.status, 0);
    QCOMPARE(filesInDir(), before); // nothing put in the target's place, no temporary file left

    if (kind == QLatin1String("pipe")) {
        // The program wrote to /dev/stdout while that was the pipe, so the result arrives in out.
        QVERIFY(holdsResults(command, result.out));
        return;
    }
    QVERIFY(result.out.isEmpty());
    QCOMPARE(fileTypeOf(target), type);
    if (kind == QLatin1String("file")) {
        QVERIFY(holdsResults(command, contentOf(target)));
    } else if (kind == QLatin1String("append")) {
        const QByteArray all = contentOf(target);
        QVERIFY2(all.startsWith("earlier lines\n"), all.left(40).constData());
        // 14 is the length of "earlier lines\n", so what follows it must be exactly one result.
        QVERIFY(holdsResults(command, all.mid(14)));
    } else if (kind == QLatin1String("shared")) {
        // QProcess truncated "earlier run" when it opened the file, so the file holds just the two
        // results.
        QVERIFY(holdsResults(command, contentOf(target), 2));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(holdsResults(command, reader->received()));
    } else if (kind == QLatin1String("link")) {
        // The file behind the link receives the result.
        QVERIFY(holdsResults(command, contentOf(path("real"))));
    }
}

// Before anything is written, whatever name leads to the input.
void tst_QvlTool::outputThatIsAnInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // as the message names it
    QTest::addColumn<bool>("appendToInput"); // standard output appended to the input

    QTest::newRow("encode: same path") << QStringList { "encode", "<dir>/in.txt", "<dir>/in.txt" } << "<dir>/in.txt"
                                       << false;
    QTest::newRow("decode: another path")
        << QStringList { "decode", "<dir>/in.qvl", "<dir>/sub/../in.qvl" } << "<dir>/sub/../in.qvl" << false;
    QTest::newRow("decode: symbolic link")
        << QStringList { "decode", "<dir>/in.qvl", "<dir>/link.qvl" } << "<dir>/link.qvl" << false;
    QTest::newRow("decode: hard link") << QStringList { "decode", "<dir>/in.qvl", "<dir>/hard.qvl" } << "<dir>/hard.qvl"
                                       << false;
    // Standard output is opened in append mode on in.qvl itself, so only the program can notice
    // that it would write into its input.
    QTest::newRow("decode: standard output appended to the input")
        << QStringList { "decode", "<dir>/in.qvl" } << "(standard output)" << true;
    QTest::newRow("pdf: -o the input") << QStringList { "pdf", "<dir>/in.qvl", "-o", "<dir>/in.qvl" } << "<dir>/in.qvl"
                                       << false;
    QTest::newRow("pdf: -o a link to the input")
        << QStringList { "pdf", "<dir>/in.qvl", "-o", "<dir>/link.qvl" } << "<dir>/link.qvl" << false;
}

void tst_QvlTool::outputThatIsAnInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(bool, appendToInput);
    put(path("in.txt"), Plain);
    const QByteArray stored = ProtocolFormat::encode(Plain).bytes;
    put(path("in.qvl"), stored);
    QVERIFY(QDir().mkpath(path("sub")));
    QVERIFY(QFile::link(path("in.qvl"), path("link.qvl")));
    // ::link makes a hard link to the same file, because QFile::link makes a symbolic one.
    QVERIFY(
        ::link(QFile::encodeName(path("in.qvl")).constData(), QFile::encodeName(path("hard.qvl")).constData()) == 0);
    const QStringList before = filesInDir();
    // Append mode matters here: a truncating open would empty in.qvl before the program even
    // starts.
    m_appendOutput = appendToInput;

    const Run result = run(inDir(arguments), QStringLiteral("C"), appendToInput ? path("in.qvl") : QString());
    QCOMPARE(result.status, 1);
    const QString told = QStringLiteral("%1 is also one of the input files and would be overwritten.\n"
                                        "Nothing was written to it.\n")
                             .arg(inDir({ output }).constFirst());
    QCOMPARE(result.err, told);
    // The refusal comes before any write, so both inputs keep their bytes and no new file appears.
    QCOMPARE(contentOf(path("in.qvl")), stored);
    QCOMPARE(contentOf(path("in.txt")), Plain);
    QCOMPARE(filesInDir(), before);
}

// What the program would ask about before opening is not converted without
// --force: a picture renamed to .qvl, or the PDFs of an earlier run.
void tst_QvlTool::foreignInputNeedsForce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("told");
    static const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    // Built with an explicit length, so the embedded NUL bytes stay in; sizeof minus 1 drops only
    // the terminating NUL.
    QByteArray picture(pngStart, sizeof pngStart - 1);
    // 400 bytes of 0x7f follow the start bytes.
    picture += QByteArray(400, '\x7f');
    // What decode gives: a protocol's own text, which the program would offer to open as text.
    const QByteArray plainText = "\r\nWELD PROTOCOL 12\r\nSeam 4, Station 2: 12.5 kA, 310 ms, ok\r\n"
                                 "Seam 5, Station 2: 12.4 kA, 305 ms, ok\r\n";
    const QString english = "<dir>/input.qvl does not look like a protocol file.\n"
                            "It was not converted; --force converts it all the same.\n";
    const QString englishText = "<dir>/input.qvl looks like plain text, not a protocol file.\n"
                                "It was not converted; --force converts it all the same.\n";
    QTest::newRow("decode") << "decode"
                            << "C" << picture << english;
    QTest::newRow("pdf") << "pdf"
                         << "C" << picture << english;
    QTest::newRow("decode, German") << "decode"
                                    << "de_DE.UTF-8" << picture
                                    << "<dir>/input.qvl sieht nicht wie eine Protokolldatei aus.\n"
                                       "Sie wurde nicht umgewandelt; mit --force wird sie trotzdem umgewandelt.\n";
    // Plain text gets its own message instead of the general one.
    QTest::newRow("decode, plain text") << "decode"
                                        << "C" << plainText << englishText;
    // Past the first megabyte and the first block that decode reads: a line
    // with a line feed in it, as a text file's editor would have made it.
    QByteArray longProtocol;
    // The loop stops once 3 * (1 << 20) / 2 = 1572864 bytes are reached, so the line appended
    // below lies past the first megabyte.
    for (int line = 0; longProtocol.size() < 3 * (1 << 20) / 2; ++line)
        longProtocol += "Seam " + QByteArray::number(line) + ", Station 2: 12.5 kA, 310 ms, ok\r\n";
    QTest::newRow("decode, a foreign line late in a long file")
        << "decode"
        << "C" << ProtocolFormat::encode(longProtocol).bytes + "Seam\nedited\r\n"
        << english;
    QTest::newRow("pdf, plain text") << "pdf"
                                     << "C" << plainText << englishText;
}

void tst_QvlTool::foreignInputNeedsForce()
{
    QFETCH(QString, command);
    QFETCH(QString, language);
    QFETCH(QByteArray, input);
    QFETCH(QString, told);
    put(path("input.qvl"), input);
    put(path("out"), "kept");
    // --force goes after the files, so the options are accepted after the file arguments.
    const auto arguments = [&](bool force) {
        QStringList list = command == QLatin1String("pdf") ? QStringList { "pdf", path("input.qvl"), "-o", path("out") }
                                                           : QStringList { command, path("input.qvl"), path("out") };
        if (force)
            list << "--force";
        return list;
    };

    const QStringList before = filesInDir();
    const Run refused = run(arguments(false), language);
    QCOMPARE(refused.status, 1);
    // replace changes the fetched copy, so the comparison is with the message for this directory.
    QCOMPARE(refused.err, told.replace(QStringLiteral("<dir>"), m_dir->path()));
    QCOMPARE(contentOf(path("out")), QByteArray("kept"));
    QCOMPARE(filesInDir(), before); // nor a part of the result under another name

    // The same input is converted with --force, into the same output file.
    const Run forced = run(arguments(true), language);
    QVERIFY2(forced.err.isEmpty(), qPrintable(forced.err));
    QCOMPARE(forced.status, 0);
    if (command == QLatin1String("decode"))
        QCOMPARE(contentOf(path("out")), ProtocolFormat::decode(input));
    else
        QVERIFY(contentOf(path("out")).startsWith("%PDF-"));
}

void tst_QvlTool::wrongUsageSaysWhatWasWrong_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told"); // before the usage
    QTest::newRow("misspelt command") << QStringList { "decod", "a.qvl" } << "C"
                                      << "Unknown command: decod\n";
    QTest::newRow("unknown option") << QStringList { "--verbose" } << "C"
                                    << "Unknown option: --verbose\n";
    QTest::newRow("--force for encode") << QStringList { "encode", "a.txt", "--force" } << "C"
                                        << "Unknown option: --force\n";
    QTest::newRow("no input") << QStringList { "encode" } << "C"
                              << "encode takes one input file and at most one output file.\n";
    QTest::newRow("three files") << QStringList { "decode", "a", "b", "c" } << "C"
                                 << "decode takes one input file and at most one output file.\n";
    QTest::newRow("pdf without -o")
        << QStringList { "pdf", "x.qvl" } << "C"
        << "pdf takes protocol files and either -o OUT.pdf (for one file) or --out-dir DIR.\n";
    QTest::newRow("pdf, unknown language") << QStringList { "pdf", "x.qvl", "-o", "x.pdf", "--lang", "fr" } << "C"
                                           << "Unknown language: fr (de, en, es or it)\n";
    QTest::newRow("pdf, -o without a file") << QStringList { "pdf", "x.qvl", "-o" } << "C"
                                            << "-o needs a value.\n";
    QTest::newRow("misspelt command, German") << QStringList { "decod", "a.qvl" } << "de_DE.UTF-8"
                                              << "Unbekannter Befehl: decod\n";
    QTest::newRow("pdf, unknown language, German")
        << QStringList { "pdf", "x.qvl", "-o", "x.pdf", "--lang=fr" } << "de_DE.UTF-8"
        << "Unbekannte Sprache: fr (de, en, es oder it)\n";
}

void tst_QvlTool::wrongUsageSaysWhatWasWrong()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, told);
    const Run result = run(arguments, language);
    // Every wrong usage exits with 2, unlike the file errors' 1.
    QCOMPARE(result.status, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.startsWith(told), qPrintable(result.err));
    // The specific message comes first, and the usage follows it directly.
    QVERIFY2(result.err.mid(told.size()).startsWith(QStringLiteral("usage:")), qPrintable(result.err));
    // No file was put in the directory, so it must still be empty.
    QVERIFY(filesInDir().isEmpty());
}

void tst_QvlTool::version()
{
    const Run result = run({ "--version" });
    QCOMPARE(result.status, 0);
    QVERIFY(result.err.isEmpty());
    // The output is the program's name and a three-part version number, followed by one newline
    // and nothing else.
    QVERIFY2(QRegularExpression(QStringLiteral("^orlo-stelvo-qvl \\d+\\.\\d+\\.\\d+\\n$"))
                 .match(QString::fromLatin1(result.out))
                 .hasMatch(),
        result.out.constData());
}

// Binary output would garble the terminal: encode and pdf refuse it there,
// decode writes its text.
void tst_QvlTool::binaryNotToATerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("encode without an output") << QStringList { "encode", "<dir>/in.txt" } << 2;
    QTest::newRow("encode into -") << QStringList { "encode", "<dir>/in.txt", "-" } << 2;
    QTest::newRow("pdf -o /dev/stdout") << QStringList { "pdf", "<dir>/in.qvl", "-o", "/dev/stdout" } << 2;
    // decode produces text and may write it to the terminal, ending with 0.
    QTest::newRow("decode without an output") << QStringList { "decode", "<dir>/in.qvl" } << 0;
}

void tst_QvlTool::binaryNotToATerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    put(path("in.txt"), Plain);
    put(path("in.qvl"), ProtocolFormat::encode(Plain).bytes);
    // Opens a pseudo-terminal pair; O_NOCTTY keeps it from becoming the test process's controlling
    // terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // Closes the master on every return, including one caused by a failed check.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    // Raw mode turns off output processing, so the final CRLF arrives as two bytes rather than
    // being translated.
    termios raw {};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw); // the bytes as they were written
    ::tcsetattr(terminal, TCSANOW, &raw);
    // run() makes this terminal the program's standard output in the child.
    m_terminal = terminal;

    const Run result = run(inDir(arguments));
    ::close(terminal);
    QCOMPARE(result.status, status);
    // A 64 KiB buffer; the non-blocking read takes whatever the program left queued, and when
    // nothing is queued it returns -1, which the truncation below turns into an empty result.
    QByteArray shown(65536, '\0');
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    const ssize_t got = ::read(master, shown.data(), shown.size());
    shown.truncate(qMax<ssize_t>(got, 0));
    if (status == 0) {
        QVERIFY(result.err.isEmpty());
        QCOMPARE(shown, Plain + "\r\n");
        return;
    }
    QVERIFY2(
        result.err.startsWith(QStringLiteral("Binary output is not written to a terminal")), qPrintable(result.err));
    // A refused run wrote nothing to the terminal.
    QCOMPARE(shown, QByteArray());
}

void tst_QvlTool::messagesInTheSystemLanguage()
{
    // The missing file fails in the same way, but the message must come in German.
    const Run german = run({ "decode", path("missing.qvl") }, QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(german.status, 1);
    QVERIFY2(german.err.startsWith(QStringLiteral("Die Datei kann nicht geöffnet werden:")), qPrintable(german.err));
}

ORLO_TEST_GUILESS_MAIN(tst_QvlTool)
#include "tst_qvltool.moc"
