// The main window's commands as the user reaches them: each menu item and
// each toolbar button, triggered itself, runs its own command; and no menu
// on the bars can hide the toolbar.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/fakedesktop.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "documents/documentstate.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {
const QString NoSuchPort = QStringLiteral("/dev/orlo-no-such-port");

// Records what a command showed (the class of each modal window, the text of
// each message box, each file dialog, each file handed to a viewer) and
// closes it, so that the command returns.
class CommandWitness : public QObject, public FakeDesktop
{
public:
    CommandWitness()
    {
        answerFile = [this](const FileChoice &choice) {
            seen << (choice.kind == FileChoice::Kind::Open ? "open file dialog" : "save file dialog");
            return QString(); // cancelled
        };
        answerOpen = [this](const QString &path) {
            seen << "viewer " + QFileInfo(path).fileName();
            return true;
        };
        closeNextModal();
    }

    QStringList seen;

private:
    void closeNextModal()
    {
        answerNextWindow<QDialog>(
            [this](QDialog &dialog) {
                if (auto *box = qobject_cast<QMessageBox *>(&dialog))
                    seen << "message " + box->text();
                else
                    seen << dialog.metaObject()->className();
                dialog.done(QDialog::Rejected);
                closeNextModal();
            },
            nullptr, this, -1);
    }
};
} // namespace

class tst_MainWindowCommands : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    void eachEntryRunsItsCommand_data()
    {
        QTest::addColumn<QString>("entry"); // a menu item's name, or a toolbar button's key
        QTest::addColumn<QString>("shows"); // part of what the command shows

        const QString portMessage = "message " + ResText(1082).arg(NoSuchPort);
        QTest::newRow("menu Download") << "mnuLoad" << portMessage;
        QTest::newRow("menu Open") << "mnuFileOpen"
                                   << "open file dialog";
        QTest::newRow("menu Save") << "mnuFileSave"
                                   << "save file dialog";
        QTest::newRow("menu Close") << "mnuFileClose"
                                    << "panel " + ResText(1077);
        QTest::newRow("menu Print") << "mnuFilePrint"
                                    << "DataPrint";
        QTest::newRow("menu Enter Company Name") << "mnuEnterCpy"
                                                 << "EnterCpy";
        QTest::newRow("menu Settings") << "mnuCOMPort"
                                       << "ComPortSelect";
        QTest::newRow("menu Exit") << "mnuFileExit"
                                   << "window closed";
        QTest::newRow("menu Help") << "mnuHelpContents"
                                   << "helpme_gb.txt";
        QTest::newRow("menu Info") << "mnuHelpAbout"
                                   << "frmAbout";
        QTest::newRow("button Öffnen") << QString::fromUtf8("Öffnen") << "open file dialog";
        QTest::newRow("button Laden") << "Laden" << portMessage;
        QTest::newRow("button Speichern") << "Speichern"
                                          << "save file dialog";
        QTest::newRow("button Drucken") << "Drucken"
                                        << "DataPrint";
    }

    void eachEntryRunsItsCommand()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shows);
        WriteSetting("ComPort", NoSuchPort);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A loaded protocol, saved: every command has something to act on
        // and none asks about unsaved data first.
        window.textView().setPlainText(QStringLiteral("Weld 1"));
        window.document().loadedFromFile(QStringLiteral("/some/file.qvl"));

        CommandWitness witness;
        if (auto *item = window.findChild<QAction *>(entry)) {
            item->trigger();
        } else {
            auto *bar = window.findChild<QToolBar *>("tbToolBar");
            QAbstractButton *button = nullptr;
            for (QAction *action : bar->actions())
                if (action->property("Key").toString() == entry)
                    button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            QVERIFY2(button, qPrintable(entry));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        if (!window.isVisible())
            witness.seen << "window closed";
        witness.seen << "panel " + window.documentPanel();

        const QString all = witness.seen.join(" | ");
        QVERIFY2(all.contains(shows), qPrintable(all));
        QCOMPARE(witness.seen.size(), 2 - (shows == "panel " + ResText(1077))); // one command, nothing else
    }

    void barsOfferNoMenu_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::newRow("menu bar") << "menuBar";
        QTest::newRow("toolbar") << "tbToolBar";
    }

    void barsOfferNoMenu()
    {
        QFETCH(QString, bar);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *toolbar = window.findChild<QToolBar *>("tbToolBar");
        auto *target = window.findChild<QWidget *>(bar);
        QVERIFY(toolbar && target);
        // A right click in the free part of the bar, as the platform delivers it.
        const QPoint spot = target->mapTo(&window, QPoint(target->width() - 4, target->height() / 2));
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, spot);
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(target->width() - 4, target->height() / 2),
            target->mapToGlobal(QPoint(target->width() - 4, target->height() / 2)));
        QApplication::sendEvent(target, &request);
        QCoreApplication::processEvents();

        QWidget *popup = QApplication::activePopupWidget();
        if (auto *menu = qobject_cast<QMenu *>(popup)) {
            // What a user would do with it: pick its entries.
            for (QAction *action : menu->actions())
                action->trigger();
            menu->close();
        }
        QVERIFY2(!popup, "a menu opened");
        QVERIFY(toolbar->isVisible());
    }
};

ORLO_TEST_MAIN(tst_MainWindowCommands)
#include "tst_mainwindowcommands.moc"
