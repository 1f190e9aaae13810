#include "app/fileopenrouter.h"
#include "app/frmmain.h"
#include "common/hangwait.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QtTest>

namespace {
// What the router handed to the open command, and when.
struct OpenRecord
{
    QStringList paths;
    bool modalWasOpen = false;
};
OpenRecord opened;

// A path another start hands over is read against this copy's working
// directory: on Windows a path from the root gets its drive ("Z:/data/..."
// under Wine); elsewhere it is the path itself.
QString handedOver(const QString &path)
{
    return QDir::current().absoluteFilePath(path);
}

void recordOpen(CommandWindow &, const QString &path)
{
    opened.paths << path;
    opened.modalWasOpen = opened.modalWasOpen || QApplication::activeModalWidget();
}
} // namespace

class tst_FileOpenRouter : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        opened = {};
    }

    void fileWaitsForTheMainWindow()
    {
        FileOpenRouter router(&recordOpen);
        router.request(QStringLiteral("/data/first.qvl"));
        router.request(QStringLiteral("/data/second.qvl"));
        QTest::qWait(300); // the start-up windows would be open now
        QVERIFY(opened.paths.isEmpty());

        frmMain window;
        window.show();
        router.setWindow(&window);
        // Only the newest waited: the view holds one protocol.
        QTRY_COMPARE_WITH_TIMEOUT(opened.paths, QStringList { QStringLiteral("/data/second.qvl") }, HangMs);
        QVERIFY(router.pendingFile().isEmpty());
    }

    void noFileOpensNothing()
    {
        FileOpenRouter router(&recordOpen);
        frmMain window;
        window.show();
        router.setWindow(&window);
        router.request(QString());
        router.receive({});
        QTest::qWait(300);
        QVERIFY(opened.paths.isEmpty());
    }

    void laterStartBringsTheWindowBackAndOpens()
    {
        FileOpenRouter router(&recordOpen);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        router.setWindow(&window);
        window.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMinimized(), HangMs);

        router.receive({ QStringLiteral("/data/from the later start.qvl") });
        QVERIFY(!window.isMinimized());
        QTRY_COMPARE_WITH_TIMEOUT(
            opened.paths, QStringList { handedOver(QStringLiteral("/data/from the later start.qvl")) }, HangMs);
    }

    void fileWaitsWhileADialogIsOpen()
    {
        FileOpenRouter router(&recordOpen);
        frmMain window;
        window.show();
        router.setWindow(&window);

        // A command of the main window has its dialog open when the file comes.
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&] {
            router.receive({ QStringLiteral("/data/waiting.qvl") });
            QTimer::singleShot(600, &dialog, [&] {
                QVERIFY(opened.paths.isEmpty());
                dialog.accept();
            });
        });
        dialog.exec();

        QTRY_COMPARE_WITH_TIMEOUT(
            opened.paths, QStringList { handedOver(QStringLiteral("/data/waiting.qvl")) }, HangMs);
        QVERIFY(!opened.modalWasOpen);
    }

    void fileThatComesWhileOneOpensWaitsForIt()
    {
        // The open command asks about unsaved text in a dialog of its own;
        // another start of the program hands over a file meanwhile.
        static FileOpenRouter *router = nullptr;
        static QStringList order;
        order.clear();
        auto opener = [](CommandWindow &window, const QString &path) {
            order << QStringLiteral("start ") + path;
            if (path.endsWith(QLatin1String("a.qvl"))) {
                QDialog question(&window.owner());
                QTimer::singleShot(0, &question, [&] {
                    router->receive({ QStringLiteral("/data/b.qvl") });
                    QTimer::singleShot(400, &question, &QDialog::accept);
                });
                question.exec();
            }
            order << QStringLiteral("end ") + path;
        };
        FileOpenRouter own(opener);
        router = &own;
        frmMain window;
        window.show();
        own.setWindow(&window);
        own.request(QStringLiteral("/data/a.qvl"));

        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, HangMs);
        QCOMPARE(order,
            (QStringList { "start /data/a.qvl", "end /data/a.qvl", "start " + handedOver("/data/b.qvl"),
                "end " + handedOver("/data/b.qvl") }));
        router = nullptr;
    }
};

ORLO_TEST_MAIN(tst_FileOpenRouter)
#include "tst_fileopenrouter.moc"
