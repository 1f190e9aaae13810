#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/settingsstore.h"
#include "common/testenv.h"
#include "documents/protocolfiledialog.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {
// Answers the next message box with the given button, recording its texts.
struct BoxAnswer
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

void answerNextBox(QMessageBox::StandardButton answer, BoxAnswer *seen = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (seen)
            *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(answer)->click();
    });
}

// A window that notes in a shared list when it is closed.
class NotingWindow : public QWidget
{
public:
    NotingWindow(const QString &name, QStringList &closed)
        : m_closed(closed)
    {
        setObjectName(name);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_closed << objectName();
        QWidget::closeEvent(event);
    }

private:
    QStringList &m_closed;
};

int px(int twips)
{
    return qRound(twips * 96.0 / 1440);
}
} // namespace

class tst_frmMain : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    void freshAccount()
    {
        frmMain window;
        QCOMPARE(window.windowTitle(), QString("Quarnel Stelvo"));
        QCOMPARE(window.documentPanel(), QString("No data"));
        QCOMPARE(window.portPanel(), QString("COM1:19200,N,8,1"));
        QCOMPARE(appState().NoData, FlagTrue);
        QCOMPARE(appState().DataUnsaved, FlagFalse);
        QCOMPARE(window.pos(), QPoint(px(1000), px(1000)));
        QCOMPARE(window.size(), QSize(px(6500), px(6500)));
        QCOMPARE(window.textView().rightMargin(), px(9000));
        QVERIFY(window.textView().font().fixedPitch() || QFontInfo(window.textView().font()).fixedPitch());
    }

    void menusAndToolbarInTheChosenLanguage()
    {
        appState().LangOffset = OffsetGerman;
        frmMain window;
        QStringList menus;
        for (QAction *title : window.menuBar()->actions()) {
            menus << title->text();
            for (QAction *item : title->menu()->actions())
                menus << (item->isSeparator() ? "-" : item->text());
        }
        QCOMPARE(menus, (QStringList{"Datei", "Laden", "Öffnen", "Speichern", "Schließen", "-", "Drucken", "-",
                                     "Firmenname eingeben", "Einstellungen", "Archiv…", "-", "Beenden",
                                     "?", "Hilfe", "-", "Info"}));
        QStringList tools;
        for (QAction *button : window.findChild<QToolBar *>("tbToolBar")->actions())
            tools << (button->isSeparator() ? "-" : button->property("Key").toString() + "=" + button->toolTip());
        QCOMPARE(tools, (QStringList{"-", "Öffnen=Öffnen", "Laden=Laden", "Speichern=Speichern", "-",
                                     "Drucken=Drucken", "-", "-"}));
        QCOMPARE(window.documentPanel(), QString("Keine Daten"));
        QCOMPARE(window.windowTitle(), QString("Quarnel Stelvo"));
    }

    void portPanel_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("expected");
        QTest::newRow("override wins") << "COM3" << "1200,N,8,2" << "2400,O,8,1" << "COM3:2400,O,8,1";
        QTest::newRow("blank override ignored") << "COM2" << "1200,N,8,2" << "   " << "COM2:1200,N,8,2";
        QTest::newRow("override kept untrimmed") << "COM1" << "" << " 2400,O,8,1" << "COM1: 2400,O,8,1";
    }
    void portPanel()
    {
        QFETCH(QString, port);
        QFETCH(QString, parameters);
        QFETCH(QString, secret);
        WriteSetting("ComPort", port);
        WriteSetting("Parameters", parameters);
        WriteSetting("Secret", secret);
        frmMain window;
        QTEST(window.portPanel(), "expected");
    }

    void placementRoundTripFromNormalState()
    {
        {
            frmMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(px(8010), px(5010));
            window.move(px(1500), px(2000));
            appState().WorkDir = "/some/dir/";
            QVERIFY(window.close());
        }
        QCOMPARE(ReadSetting("MainWidth", 0), QString::number(8010));
        QCOMPARE(ReadSetting("MainHeight", 0), QString::number(5010));
        QCOMPARE(ReadSetting("WorkDir", ""), QString("/some/dir/"));
        frmMain again;
        QCOMPARE(again.size(), QSize(px(8010), px(5010)));
    }

    // Four different numbers, so that a key read or written in the place of
    // another shows.
    void placementKeepsEachKeyApart()
    {
        WriteSetting("MainLeft", "1125");
        WriteSetting("MainTop", "1710");
        WriteSetting("MainWidth", "8205");
        WriteSetting("MainHeight", "6510");
        {
            frmMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.frameGeometry().topLeft(), QPoint(px(1125), px(1710)));
            QCOMPARE(window.size(), QSize(px(8205), px(6510)));
            window.resize(px(7200), px(4500));
            window.move(px(1800), px(960)); // the frame's corner, as the setting keeps it
            QVERIFY(window.close());
        }
        QCOMPARE(ReadSetting("MainLeft", 0), QString("1800"));
        QCOMPARE(ReadSetting("MainTop", 0), QString("960"));
        QCOMPARE(ReadSetting("MainWidth", 0), QString("7200"));
        QCOMPARE(ReadSetting("MainHeight", 0), QString("4500"));
    }

    void maximisedCloseKeepsThePlacement()
    {
        WriteSetting("MainLeft", "1200");
        WriteSetting("MainWidth", "7000");
        frmMain window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        appState().WorkDir = "/elsewhere/";
        QVERIFY(window.close());
        QCOMPARE(ReadSetting("MainLeft", 0), QString("1200"));
        QCOMPARE(ReadSetting("MainWidth", 0), QString("7000"));
        QCOMPARE(ReadSetting("MainTop", -1), QString("-1")); // never written
        QCOMPARE(ReadSetting("WorkDir", ""), QString("/elsewhere/"));
    }

    void badPlacementFallsBack_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("width");
        QTest::newRow("garbage") << "left edge" << "wide";
        QTest::newRow("off every screen") << "9999999" << "6500";
    }
    void badPlacementFallsBack()
    {
        QFETCH(QString, left);
        QFETCH(QString, width);
        WriteSetting("MainLeft", left);
        WriteSetting("MainWidth", width);
        frmMain window;
        QCOMPARE(window.width(), px(6500));
        QVERIFY(QGuiApplication::screenAt(window.pos() + QPoint(40, 10)) != nullptr);
    }

    void keepsItsMinimumSize()
    {
        frmMain window;
        window.show();
        window.resize(50, 50);
        QCOMPARE(window.size(), QSize(px(6400), px(4000)));
    }

    void confirmDiscard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        // Yes runs Save; a Save that did not complete stops the command.
        QTest::newRow("yes, save not completed") << int(QMessageBox::Yes) << false;
        QTest::newRow("no") << int(QMessageBox::No) << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    }
    void confirmDiscard()
    {
        QFETCH(int, answer);
        frmMain window;
        QVERIFY(window.ConfirmDiscard()); // nothing unsaved: no question
        appState().DataUnsaved = FlagTrue;
        appState().NoData = FlagTrue; // Save then does nothing, so it cannot complete
        appState().LangOffset = OffsetItalian;
        BoxAnswer seen;
        answerNextBox(QMessageBox::StandardButton(answer), &seen);
        QTEST(window.ConfirmDiscard(), "goesOn");
        QCOMPARE(seen.title, QString("Attenzione"));
        QCOMPARE(seen.text, QString("I dati non sono stati salvati. Salvare ora?"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }

    void exitAndCloseBoxAsk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes saves and stays open") << int(QMessageBox::Yes) << false;
        QTest::newRow("no closes") << int(QMessageBox::No) << true;
        QTest::newRow("cancel stays open") << int(QMessageBox::Cancel) << false;
    }
    void exitAndCloseBoxAsk()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        for (bool viaExit : {true, false}) {
            frmMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            appState().DataUnsaved = FlagTrue;
            answerNextBox(QMessageBox::StandardButton(answer));
            if (viaExit)
                window.runExit();
            else
                window.close();
            QCOMPARE(window.isVisible(), !closes);
        }
    }

    void toolbarRunsTheCommandOfItsKey()
    {
        frmMain window;
        QStringList dialogs;
        ProtocolFileDialog::setHookForTesting([&](const ProtocolFileDialog &dialog) {
            dialogs << (dialog.kind == ProtocolFileDialog::Kind::Open ? "open" : "save");
            return QString(); // cancelled
        });
        appState().NoData = FlagFalse; // Save shows its dialog
        for (const char *key : {"Öffnen", "Speichern", "Drucken", "Unknown"})
            window.runToolbarKey(QString::fromUtf8(key)); // Print does nothing for an empty view
        ProtocolFileDialog::setHookForTesting({});
        QCOMPARE(dialogs, (QStringList{"open", "save"}));
    }

    void unloadClosesTheOtherWindowsLastOpenedFirst()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList closed;
        // Made in one order and opened in another, so that neither decides.
        std::vector<std::unique_ptr<NotingWindow>> others;
        for (const char *name : {"A", "B", "C", "D", "E"})
            others.push_back(std::make_unique<NotingWindow>(name, closed));
        for (int opened : {2, 0, 4, 1, 3})
            others[opened]->show();
        others[0]->hide();
        others[0]->show(); // opened once more, so now the last
        QVERIFY(window.close());
        QCOMPARE(closed, (QStringList{"A", "D", "B", "E", "C"}));
    }

    // Exit, Yes with a downloaded protocol: it is saved and the window stays;
    // the next Exit closes without asking.
    void exitYesSavesAndStaysThenExitCloses()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("weld.qvl");
        ProtocolFileDialog::setHookForTesting([&](const ProtocolFileDialog &) { return target; });
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.textView().setPlainText("Naht 1: 350 °C\nNaht 2: 12 µm");
        appState().NoData = FlagFalse; // as after a download
        appState().DataUnsaved = FlagTrue;
        auto *exit = window.findChild<QAction *>("mnuFileExit");

        int boxes = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            ++boxes;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        exit->trigger();
        ProtocolFileDialog::setHookForTesting({});
        QCOMPARE(boxes, 1);
        QVERIFY(window.isVisible());
        QCOMPARE(appState().DataUnsaved, FlagFalse);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), ProtocolFormat::encode("Naht 1: 350 \xb0"
                                                         "C\r\nNaht 2: 12 \xb5m\r\n")
                                      .bytes);
        QCOMPARE(window.documentPanel(), QDir::toNativeSeparators(target));

        QTimer unexpected; // a question now would be a fault: it is answered Cancel and counted
        connect(&unexpected, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++boxes;
                box->button(QMessageBox::Cancel)->click();
            }
        });
        unexpected.start(10);
        exit->trigger();
        QCOMPARE(boxes, 1);
        QVERIFY(!window.isVisible());
    }

    void exitWithoutUnsavedDataAsksNothing()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.runExit();
        QVERIFY(!window.isVisible());
    }

    void helpFileFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << 0 << "helpme_gb.txt";
        QTest::newRow("German") << 1000 << "helpme_de.txt";
        QTest::newRow("Spanish") << 2000 << "helpme_es.txt";
        QTest::newRow("Italian") << 3000 << "helpme_it.txt";
        QTest::newRow("anything else") << 42 << "helpme_gb.txt";
    }
    void helpFileFollowsTheLanguage()
    {
        QFETCH(int, offset);
        QFETCH(QString, file);
        QCOMPARE(QFileInfo(frmMain::helpFilePath(qint16(offset))).fileName(), file);
        // The help files are shipped beside the program.
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("ORLO_BINARY_DIR") + "/" + file));
    }
};

ORLO_TEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
