/*
 * Table test of fileToOpen. Each row gives command-line arguments and the absolute path expected
 * back when they are read against a fixed starting directory, or an empty string when no argument
 * names a local file. The rows cover absolute and relative paths, dot segments, options and the --
 * separator, file and remote URLs, and, on Windows, backslashes, drives and network shares.
 */
#include "app/commandlinefile.h"
#include "common/testenv.h"

#include <QCoreApplication>
#include <QtTest>

namespace {
// Where a path from the root starts: on Windows a drive (the starting
// directory always has one there), elsewhere nothing.
#ifdef Q_OS_WIN
const QString Root = QStringLiteral("C:");
#else
const QString Root;
#endif
// A fixed starting directory handed to fileToOpen in place of the process's own, so the expected
// paths do not depend on where the test runs.
const QString Cwd = Root + QStringLiteral("/home/user/protocols");
} // namespace

class tst_CommandLineFile : public QObject
{
    Q_OBJECT
private slots:
    void fileToOpen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString cwd = Cwd;
        QTest::newRow("none") << QStringList {} << QString();
        QTest::newRow("absolute") << QStringList { Root + "/data/weld 7.qvl" } << Root + "/data/weld 7.qvl";
        QTest::newRow("relative, from the starting directory") << QStringList { "weld.qvl" } << cwd + "/weld.qvl";
        // The dots are resolved against Cwd: .. leaves protocols for user, giving
        // /home/user/old/weld.qvl.
        QTest::newRow("relative with dots") << QStringList { "../old/./weld.qvl" } << Root + "/home/user/old/weld.qvl";
        QTest::newRow("only the first file counts") << QStringList { "a.qvl", "b.qvl" } << cwd + "/a.qvl";
        QTest::newRow("options are skipped") << QStringList { "--verbose", "-x", "a.qvl" } << cwd + "/a.qvl";
        QTest::newRow("only options") << QStringList { "--verbose", "-" } << QString();
        QTest::newRow("after -- a dash starts a name") << QStringList { "--", "-odd.qvl" } << cwd + "/-odd.qvl";
        QTest::newRow("empty argument skipped") << QStringList { "", "a.qvl" } << cwd + "/a.qvl";
        QTest::newRow("file URL") << QStringList {
            "file://" + (Root.isEmpty() ? "" : "/" + Root) + "/data/weld%207.qvl"
        } << Root + "/data/weld 7.qvl";
        // The remote URL is passed over and the next argument is taken instead.
        QTest::newRow("remote URL skipped") << QStringList { "sftp://host/a.qvl", "b.qvl" } << cwd + "/b.qvl";
        QTest::newRow("any extension") << QStringList { "notes.txt" } << cwd + "/notes.txt";
#ifdef Q_OS_WIN
        QTest::newRow("backslashes") << QStringList { "C:\\data\\weld 7.qvl" } << "C:/data/weld 7.qvl";
        QTest::newRow("another drive") << QStringList { "d:\\weld.qvl" } << "d:/weld.qvl";
        QTest::newRow("from the root of the starting drive")
            << QStringList { "\\data\\weld.qvl" } << "C:/data/weld.qvl";
        QTest::newRow("network share") << QStringList { "\\\\server\\share\\weld.qvl" } << "//server/share/weld.qvl";
#endif
    }
    void fileToOpen()
    {
        QFETCH(QStringList, arguments);
        QTEST(::fileToOpen(arguments, Cwd), "expected");
    }
};

ORLO_TEST_GUILESS_MAIN(tst_CommandLineFile)
#include "tst_commandlinefile.moc"
