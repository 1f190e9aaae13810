#include "app/commandlinefile.h"
#include "common/testenv.h"

#include <QCoreApplication>
#include <QtTest>

class tst_CommandLineFile : public QObject
{
    Q_OBJECT
private slots:
    void fileToOpen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString cwd = QStringLiteral("/home/user/protocols");
        QTest::newRow("none") << QStringList {} << QString();
        QTest::newRow("absolute") << QStringList { "/data/weld 7.qvl" } << "/data/weld 7.qvl";
        QTest::newRow("relative, from the starting directory") << QStringList { "weld.qvl" } << cwd + "/weld.qvl";
        QTest::newRow("relative with dots") << QStringList { "../old/./weld.qvl" } << "/home/user/old/weld.qvl";
        QTest::newRow("only the first file counts") << QStringList { "a.qvl", "b.qvl" } << cwd + "/a.qvl";
        QTest::newRow("options are skipped") << QStringList { "--verbose", "-x", "a.qvl" } << cwd + "/a.qvl";
        QTest::newRow("only options") << QStringList { "--verbose", "-" } << QString();
        QTest::newRow("after -- a dash starts a name") << QStringList { "--", "-odd.qvl" } << cwd + "/-odd.qvl";
        QTest::newRow("empty argument skipped") << QStringList { "", "a.qvl" } << cwd + "/a.qvl";
        QTest::newRow("file URL") << QStringList { "file:///data/weld%207.qvl" } << "/data/weld 7.qvl";
        QTest::newRow("remote URL skipped") << QStringList { "sftp://host/a.qvl", "b.qvl" } << cwd + "/b.qvl";
        QTest::newRow("any extension") << QStringList { "notes.txt" } << cwd + "/notes.txt";
    }
    void fileToOpen()
    {
        QFETCH(QStringList, arguments);
        QTEST(::fileToOpen(arguments, QStringLiteral("/home/user/protocols")), "expected");
    }
};

ORLO_TEST_GUILESS_MAIN(tst_CommandLineFile)
#include "tst_commandlinefile.moc"
