#include "common/testenv.h"
#include "common/specialfiles.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
const QByteArray Plain("Naht 1 \xe4\xf6\xfc \xb5m \xb0"
                       "C\r\n\f\r\n\r\nNaht 2\f3\r\nEnde");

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
    void targetsThatAreNoRegularFile_data();
    void targetsThatAreNoRegularFile();
    void messagesInTheSystemLanguage();

private:
    Run run(
        const QStringList &arguments, const QString &language = QStringLiteral("C"), const QString &outputFile = {});
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList filesInDir() const { return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }
    QString m_program;
    qint64 m_fileSizeLimit = 0; // for the program run, 0 for none
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_QvlTool::initTestCase()
{
    m_program = qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-qvl");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void tst_QvlTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_fileSizeLimit = 0;
}

Run tst_QvlTool::run(const QStringList &arguments, const QString &language, const QString &outputFile)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), language);
    environment.insert(QStringLiteral("LANG"), language);
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    if (m_fileSizeLimit > 0) {
        // A full disk as the program sees it: writes past the limit fail
        // with EFBIG (the signal that would end it is ignored, as by
        // `trap '' XFSZ; ulimit -f`).
        process.setChildProcessModifier([limit = rlim_t(m_fileSizeLimit)] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit lowered { limit, limit };
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        });
    }
    process.start(m_program, arguments);
    Run result;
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
    QCOMPARE(contentOf(path("out.qvl")), ProtocolFormat::encode(Plain).bytes);

    Run decoded = run({ "decode", path("out.qvl"), path("back.txt") });
    QCOMPARE(decoded.status, 0);
    QCOMPARE(contentOf(path("back.txt")), Plain + "\r\n");
}

void tst_QvlTool::standardOutput()
{
    put(path("in.txt"), Plain);
    const Run encoded = run({ "encode", path("in.txt") });
    QCOMPARE(encoded.status, 0);
    QCOMPARE(encoded.out, ProtocolFormat::encode(Plain).bytes);
    put(path("in.qvl"), encoded.out);
    const Run decoded = run({ "decode", path("in.qvl") });
    QCOMPARE(decoded.status, 0);
    QCOMPARE(decoded.out, Plain + "\r\n");

    put(path("empty.qvl"), QByteArray());
    const Run empty = run({ "decode", path("empty.qvl") });
    QCOMPARE(empty.status, 0);
    QCOMPARE(empty.out, QByteArray());
}

void tst_QvlTool::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("no arguments") << QStringList {} << 2 << "usage:";
    QTest::newRow("unknown command") << QStringList { "scramble", "<dir>/in.txt" } << 2 << "usage:";
    QTest::newRow("input missing") << QStringList { "encode" } << 2 << "usage:";
    QTest::newRow("too many arguments") << QStringList { "decode", "a", "b", "c" } << 2 << "usage:";
    QTest::newRow("unreadable input") << QStringList { "decode", "<dir>/missing.qvl", "<dir>/out.txt" } << 1
                                      << "The file cannot be opened:\n<dir>/missing.qvl\n";
    QTest::newRow("input is a directory")
        << QStringList { "decode", "<dir>", "<dir>/out.txt" } << 1 << "The file cannot be opened:";
    QTest::newRow("unwritable output") << QStringList { "encode", "<dir>/in.txt", "<dir>/missing/out.qvl" } << 1
                                       << "The file cannot be saved:\n<dir>/missing/out.qvl\n";
    QTest::newRow("output inside a regular file")
        << QStringList { "encode", "<dir>/in.txt", "<dir>/in.txt/out.qvl" } << 1 << "The file cannot be saved:";
    QTest::newRow("unstorable line") << QStringList { "encode", "<dir>/bad.txt", "<dir>/out.txt" } << 1
                                     << "<dir>/bad.txt:\nLine 2, column 3 holds a character";
}

void tst_QvlTool::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString dir = QDir::toNativeSeparators(m_dir->path());
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("<dir>"), m_dir->path());
    message.replace(QStringLiteral("<dir>"), dir);
    put(path("in.txt"), Plain);
    put(path("bad.txt"), "fine\r\nab\xa2");
    put(path("out.txt"), "kept");

    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(result.out.isEmpty());
    QCOMPARE(contentOf(path("out.txt")), QByteArray("kept"));
}

void tst_QvlTool::fullStandardOutput()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    put(path("in.txt"), Plain);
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
    while (plain.size() < 8192)
        plain += Plain + "\r\n";
    put(path("in.txt"), plain);
    put(path("in.qvl"), ProtocolFormat::encode(plain).bytes);
    if (outputExists)
        put(path("out"), "kept");
    const QStringList before = filesInDir();

    m_fileSizeLimit = 4096;
    const QString input = path(command == QLatin1String("encode") ? "in.txt" : "in.qvl");
    const Run result = run({ command, input, path("out") });
    QCOMPARE(result.status, 1);
    const QString expected = QStringLiteral("The file cannot be saved:\n%1\nFile too large\n").arg(path("out"));
    QCOMPARE(result.err, expected);
    QCOMPARE(filesInDir(), before); // no fragment, no temporary file
    if (outputExists)
        QCOMPARE(contentOf(path("out")), QByteArray("kept"));
}

void tst_QvlTool::targetsThatAreNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("character device") << "device";
    QTest::newRow("FIFO with a reader") << "fifo";
    QTest::newRow("standard output by name, a pipe") << "stdout";
    QTest::newRow("symbolic link to a protocol file") << "link";
}

void tst_QvlTool::targetsThatAreNoRegularFile()
{
    QFETCH(QString, kind);
    put(path("in.txt"), Plain);
    const QByteArray encoded = ProtocolFormat::encode(Plain).bytes;
    const QString target = path("target.qvl");
    std::unique_ptr<FifoReader> reader;
    mode_t type = S_IFLNK;
    if (kind == QLatin1String("device")) {
        if (makeNullDeviceNode(target).isEmpty())
            QSKIP("this process may not make device nodes");
        type = S_IFCHR;
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(target));
        reader = std::make_unique<FifoReader>(target);
        type = S_IFIFO;
    } else if (kind == QLatin1String("link")) {
        put(path("real.qvl"), "old");
        QVERIFY(QFile::link(path("real.qvl"), target));
    }
    const QStringList before = filesInDir();

    const QString output = kind == QLatin1String("stdout") ? QStringLiteral("/dev/stdout") : target;
    const Run result = run({ "encode", path("in.txt"), output });
    QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
    QCOMPARE(result.status, 0);
    QCOMPARE(filesInDir(), before); // nothing put in the target's place, no temporary file left
    if (kind == QLatin1String("stdout"))
        QCOMPARE(result.out, encoded);
    else
        QCOMPARE(fileTypeOf(target), type);
    if (reader)
        QCOMPARE(reader->received(), encoded);
    if (kind == QLatin1String("link"))
        QCOMPARE(contentOf(path("real.qvl")), encoded);
}

void tst_QvlTool::messagesInTheSystemLanguage()
{
    const Run german = run({ "decode", path("missing.qvl") }, QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(german.status, 1);
    QVERIFY2(german.err.startsWith(QStringLiteral("Die Datei kann nicht geöffnet werden:")), qPrintable(german.err));
}

ORLO_TEST_GUILESS_MAIN(tst_QvlTool)
#include "tst_qvltool.moc"
