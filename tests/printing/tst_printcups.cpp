// Printing through a real CUPS queue. The test runs a CUPS server of its own
// (configuration, spool and logs in a temporary directory, listening on a
// socket there) with a cups-pdf queue, so the system's printing is left alone;
// the PDF that cups-pdf writes is the printout. Skipped where no such server
// can run (not root, CUPS or cups-pdf missing).
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/testenv.h"
#include "documents/protocolview.h"
#include "printing/currentprinter.h"
#include "printing/printcommanddriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const QString Ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString Backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
// cups-pdf reads the settings of a queue named N from here; nowhere else.
const QString CupsPdfConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf");

bool writeFile(const QString &path, const QString &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content.toUtf8()) == content.toUtf8().size();
}
} // namespace

class tst_PrintCups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsTwoPagesThroughCups();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString socket() const { return path(QStringLiteral("cups.sock")); }
    int runCupsTool(const QString &tool, const QStringList &arguments, QString *output = nullptr);
    QString serverLog() const;

    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/orlo-cups-XXXXXX") };
    QProcess m_cupsd;
    QString m_queue = QStringLiteral("orlo_test_%1").arg(QCoreApplication::applicationPid());
    bool m_configWritten = false;
};

int tst_PrintCups::runCupsTool(const QString &tool, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), socket());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString tst_PrintCups::serverLog() const
{
    QFile log(path(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000)) : QString();
}

void tst_PrintCups::initTestCase()
{
    const QStringList sbin { "/usr/sbin", "/sbin", "/usr/bin" };
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin);
    if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFile::exists(Backend) || !QFile::exists(Ppd))
        QSKIP("cups and printer-driver-cups-pdf are not installed");
    if (geteuid() != 0)
        QSKIP("the cups-pdf backend runs only under a CUPS server started as root");
    if (!QFileInfo(QStringLiteral("/etc/cups")).isWritable())
        QSKIP("/etc/cups cannot be written: cups-pdf takes its output directory from there");
    QVERIFY(m_dir.isValid());

    // The filters run as an unprivileged user and must reach the spool.
    QFile::setPermissions(m_dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char *sub : { "etc", "spool/tmp", "state", "cache", "log", "out", "pdfspool" })
        QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));
    QVERIFY(writeFile(path("etc/cupsd.conf"),
        QStringLiteral("Listen %1\n"
                       "LogLevel info\n"
                       "Browsing No\n"
                       "WebInterface No\n"
                       "DefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                       "  </Limit>\n</Policy>\n")
            .arg(socket())));
    QVERIFY(writeFile(path("etc/cups-files.conf"),
        QStringLiteral("ServerRoot %1/etc\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\n"
                       "TempDir %1/spool/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                       "PageLog %1/log/page_log\nSandboxing Relaxed\n")
            .arg(m_dir.path())));
    QVERIFY(writeFile(CupsPdfConfig.arg(m_queue),
        QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/pdfspool\n"
                       "Log %1/log\n")
            .arg(m_dir.path())));
    m_configWritten = true;

    // The server ends with this test process, even one that crashes.
    m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cupsd.start(cupsd, { "-f", "-c", path("etc/cupsd.conf"), "-s", path("etc/cups-files.conf") });
    if (!m_cupsd.waitForStarted(10000))
        QSKIP("cupsd does not start here");
    for (int i = 0; i < 100 && !QFile::exists(socket()) && m_cupsd.state() == QProcess::Running; ++i)
        QTest::qWait(100);
    if (!QFile::exists(socket()))
        QSKIP(qPrintable("cupsd does not run here: " + serverLog()));

    QString output;
    QVERIFY2(runCupsTool(lpadmin, { "-p", m_queue, "-E", "-v", "cups-pdf:/" + m_queue, "-P", Ppd }, &output) == 0,
        qPrintable(output));
    QVERIFY2(runCupsTool(lpadmin, { "-d", m_queue }, &output) == 0, qPrintable(output));

    // Qt asks libcups, and libcups asks the server named here.
    qputenv("CUPS_SERVER", socket().toLocal8Bit());
}

void tst_PrintCups::cleanupTestCase()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate(); // SIGTERM to the server's own PID
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
    }
    if (m_configWritten)
        QFile::remove(CupsPdfConfig.arg(m_queue));
}

void tst_PrintCups::printsTwoPagesThroughCups()
{
    TestDesktop desktop;
    frmMain window;
    QStringList lines;
    for (int i = 1; i <= 67; ++i)
        lines << QStringLiteral("line %1").arg(i);
    window.textView().setPlainText(lines.join(QLatin1Char('\n')));

    QStringList entries;
    QString preselected;
    const bool opened = runPrintCommand(window, [&](DataPrint &dialog) {
        auto *combo = dialog.findChild<QComboBox *>("Combo1");
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        preselected = combo->currentText();
        pressOk()(dialog);
    });

    QVERIFY(opened);
    QCOMPARE(entries, (QStringList { m_queue, "PDF file" }));
    QCOMPARE(preselected, m_queue); // the system's default printer
    QVERIFY2(desktop.messages.isEmpty(), qPrintable(desktop.messages.join(QLatin1Char('\n'))));
    QCOMPARE(desktop.pdfFileAsked, 0);

    // cups-pdf writes the file when the job has gone through the filters.
    QDir out(path("out"));
    QTRY_VERIFY2_WITH_TIMEOUT(!out.entryList({ "*.pdf" }, QDir::Files).isEmpty(), qPrintable(serverLog()), 90000);
    const QString pdf = out.filePath(out.entryList({ "*.pdf" }, QDir::Files).first());
    // The file appears before cups-pdf has finished writing it.
    QTRY_COMPARE_WITH_TIMEOUT(pdfPageCount(pdf), 2, 30000);
}

ORLO_TEST_MAIN(tst_PrintCups)
#include "tst_printcups.moc"
