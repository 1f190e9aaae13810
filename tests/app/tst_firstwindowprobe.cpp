/*
 * Checks that FirstWindowProbe logs one line in the orlo.startup category for the first window
 * shown, and nothing while that category's info messages are off. A message handler installed for
 * each test collects the category's lines. Cleanup restores the default handler and filter rules,
 * so one test's settings do not reach the next.
 */
#include "app/firstwindowprobe.h"
#include "common/testenv.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QtTest>

namespace {
QStringList startupLines;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Only lines of this category are kept; all other messages are dropped.
    if (QByteArrayView(context.category) == "orlo.startup")
        startupLines << message;
}
} // namespace

class tst_FirstWindowProbe : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        startupLines.clear();
        qInstallMessageHandler(collect);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        // An empty string resets the rules, so info messages enabled by one test stay off in the
        // next.
        QLoggingCategory::setFilterRules(QString());
    }

    // One line, naming the first window, once it is on screen; none for later windows.
    void reportsOnlyTheFirstWindow()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orlo.startup.info=true"));
        const FirstWindowProbe probe;
        QDialog first;
        first.setObjectName(QStringLiteral("first"));
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTRY_COMPARE(startupLines, QStringList { QStringLiteral("first window shown: firstWindow") });

        QDialog second;
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // Gives a late second line time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(startupLines.size(), 1);
    }

    void silentByDefault()
    {
        const FirstWindowProbe probe;
        QDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QVERIFY(startupLines.isEmpty());
    }
};

ORLO_TEST_MAIN(tst_FirstWindowProbe)
#include "tst_firstwindowprobe.moc"
