/*
 * Drives the main window through its start, placement, closing, menus, toolbar, help and status
 * bar, checking what it shows and which settings it writes. Each test starts from cleared settings
 * and a reset application state, and leaves Help pointed back at its usual directory. Message
 * boxes are answered ahead of time through answerNextBox. File dialogs and external openers go to
 * a FakeDesktop whose answers the test sets. Sizes stored in twips are compared through px at 96
 * dots per inch.
 */
#include "app/frmmain.h"
#include "app/help.h"
#include "app/helpwindow.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/fakedesktop.h"
#include "common/hangwait.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/documentstate.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

namespace {
// Answers the next message box with the given button, recording its texts.
struct BoxAnswer
{
    // What the box showed, filled in just before the answer is clicked.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// The lambda captures answer and seen by value, so seen must still be alive when the box appears.
// answer must be one of the box's buttons. seen may be null when the texts do not matter.
void answerNextBox(QMessageBox::StandardButton answer, BoxAnswer *seen = nullptr)
{
    answerNextWindow<QMessageBox>([=](QMessageBox &box) {
        if (seen)
            *seen = { box.windowTitle(), box.text(), box.icon(), box.standardButtons() };
        box.button(answer)->click();
    });
}

// Hands the help file to a viewer of the test's, which shows it or not.
struct HelpViewer : FakeDesktop
{
    explicit HelpViewer(bool shows)
    {
        // answerOpen decides, for every path, whether the viewer counts as showing it. False makes
        // the window fall back to its own help window, as helpFallsBackToItsOwnWindow checks.
        answerOpen = [shows](const QString &) { return shows; };
    }
};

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
        // The name is noted before the close goes on, so the list holds the order of the closes.
        m_closed << objectName();
        QWidget::closeEvent(event);
    }

private:
    // A reference: the list must outlive the window.
    QStringList &m_closed;
};

// The help file of each language.
void addHelpFileRows()
{
    // Each row pairs a language offset with the file Help is to pick for it;
    // helpFileFollowsTheLanguage adds one more row for an offset outside the table.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << 0 << "helpme_gb.txt";
    QTest::newRow("German") << 1000 << "helpme_de.txt";
    QTest::newRow("Spanish") << 2000 << "helpme_es.txt";
    QTest::newRow("Italian") << 3000 << "helpme_it.txt";
}

// The help files of the build, in a directory Help is pointed at.
void useShippedHelpFiles(const QTemporaryDir &dir)
{
    // ORLO_BINARY_DIR must name the build's output folder, where the help files are; a failed copy
    // is recorded as a failure of the running test.
    for (const char *name : { "helpme_gb.txt", "helpme_de.txt", "helpme_es.txt", "helpme_it.txt" })
        QVERIFY(QFile::copy(qEnvironmentVariable("ORLO_BINARY_DIR") + "/" + name, dir.filePath(name)));
    // Help then looks in dir; the tests point it back with setHelpDirectoryForTesting({}), and
    // cleanup does so again.
    setHelpDirectoryForTesting(dir.path());
}

int px(int twips)
{
    // Twips to pixels at 96 dots per inch, 15 twips to the pixel, rounded: 6500 gives 433.33, so
    // 433; 1000 gives 66.67, so 67.
    return qRound(twips * 96.0 / 1440);
}

// Whether `shown` is `whole` or `whole` with a middle part replaced by an ellipsis.
bool isShortenedInTheMiddle(const QString &shown, const QString &whole)
{
    // Only the first ellipsis counts; without one, the two texts must match exactly.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    if (cut < 0)
        return shown == whole;
    const QString start = shown.left(cut), end = shown.mid(cut + 1);
    // The last condition requires that something was cut. For the whole text abcdef, ab…ef passes;
    // abc…def does not, since 3 + 3 is not less than 6.
    return whole.startsWith(start) && whole.endsWith(end) && start.size() + end.size() < whole.size();
}
} // namespace

class tst_frmMain : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        // Each test starts from empty settings and the state of a fresh start, since the window
        // reads both when it is built.
        resetAppState();
    }

    // Help's directory is reset even when a test fails before resetting it itself.
    void cleanup() { setHelpDirectoryForTesting({}); }

    void freshAccount()
    {
        frmMain window;
        QCOMPARE(window.windowTitle(), QString("Quarnel Stelvo"));
        QCOMPARE(window.documentPanel(), QString("No data"));
        QCOMPARE(window.portPanel(), QString("COM1:19200,N,8,2"));
        QCOMPARE(appState().NoData, FlagTrue);
        QCOMPARE(appState().DataUnsaved, FlagFalse);
        // Default placement: 1000 twips from the corner (67 px), and 6500 twips square (433 px);
        // the view's right margin is 9000 twips, 600 px.
        QCOMPARE(window.pos(), QPoint(px(1000), px(1000)));
        QCOMPARE(window.size(), QSize(px(6500), px(6500)));
        QCOMPARE(window.textView().rightMargin(), px(9000));
        // Either the font asks for fixed pitch, or the font actually matched is fixed pitch.
        QVERIFY(window.textView().font().fixedPitch() || QFontInfo(window.textView().font()).fixedPitch());
    }

    void menusAndToolbarInTheChosenLanguage()
    {
        // Set before the window is built, whose menus then come up in German.
        appState().LangOffset = OffsetGerman;
        frmMain window;
        QStringList menus;
        // Flattens the menu bar into each title followed by its items, with a dash for each
        // separator.
        for (QAction *title : window.menuBar()->actions()) {
            menus << title->text();
            for (QAction *item : title->menu()->actions())
                menus << (item->isSeparator() ? "-" : item->text());
        }
        QCOMPARE(menus,
            (QStringList { "Datei", "Laden", "Öffnen", "Speichern", "Schließen", "-", "Drucken", "-",
                "Firmenname eingeben", "Einstellungen", "Archiv…", "Archivierte Protokolle…", "-", "Beenden", "?",
                "Hilfe", "-", "Info" }));
        QStringList tools;
        // Each button as its Key property and its tool tip. The Key is the German command name in
        // every language: tabStaysInTheView reads Öffnen under the default language.
        for (QAction *button : window.findChild<QToolBar *>("tbToolBar")->actions())
            tools << (button->isSeparator() ? "-" : button->property("Key").toString() + "=" + button->toolTip());
        QCOMPARE(tools,
            (QStringList {
                "-", "Öffnen=Öffnen", "Laden=Laden", "Speichern=Speichern", "-", "Drucken=Drucken", "-", "-" }));
        QCOMPARE(window.documentPanel(), QString("Keine Daten"));
        QCOMPARE(window.windowTitle(), QString("Quarnel Stelvo"));
    }

    void portPanel_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("parameters");
        // The Secret setting, when it is not blank after trimming, replaces Parameters in the
        // panel. It is shown as stored, leading space included, and the port still comes from
        // ComPort.
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("expected");
        QTest::newRow("override wins") << "COM3"
                                       << "1200,N,8,2"
                                       << "2400,O,8,1"
                                       << "COM3:2400,O,8,1";
        QTest::newRow("blank override ignored") << "COM2"
                                                << "1200,N,8,2"
                                                << "   "
                                                << "COM2:1200,N,8,2";
        QTest::newRow("override kept untrimmed") << "COM1"
                                                 << ""
                                                 << " 2400,O,8,1"
                                                 << "COM1: 2400,O,8,1";
    }
    void portPanel()
    {
        QFETCH(QString, port);
        QFETCH(QString, parameters);
        QFETCH(QString, secret);
        // Written before the window is built, which reads the port settings when it starts.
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
            // WorkDir is written on close together with the placement.
            appState().WorkDir = "/some/dir/";
            QVERIFY(window.close());
        }
        // Settings keep twips: 534 px times 15 is exactly 8010, so the round trip returns the same
        // number; 334 px gives 5010.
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
            // MainLeft and MainTop place the frame's outer corner, not the client area: 1125 and
            // 1710 twips are 75 and 114 px.
            QCOMPARE(window.frameGeometry().topLeft(), QPoint(px(1125), px(1710)));
            QCOMPARE(window.size(), QSize(px(8205), px(6510)));
            window.resize(px(7200), px(4500));
            window.move(px(1800), px(960)); // the frame's corner, as the setting keeps it
            QVERIFY(window.close());
        }
        // 1800 and 960 are whole multiples of 15, so px 120 and 64 come back as the same twips;
        // 7200 and 4500 likewise, from 480 and 300.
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
        // Maximised, the window leaves the stored placement as it was; only WorkDir is written.
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        appState().WorkDir = "/elsewhere/";
        QVERIFY(window.close());
        QCOMPARE(ReadSetting("MainLeft", 0), QString("1200"));
        QCOMPARE(ReadSetting("MainWidth", 0), QString("7000"));
        // -1 is the default passed to ReadSetting, returned because MainTop was never stored.
        QCOMPARE(ReadSetting("MainTop", -1), QString("-1")); // never written
        QCOMPARE(ReadSetting("WorkDir", ""), QString("/elsewhere/"));
    }

    void badPlacementFallsBack_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("width");
        QTest::newRow("garbage") << "left edge"
                                 << "wide";
        // A left edge far beyond any screen, but readable as a number.
        QTest::newRow("off every screen") << "9999999"
                                          << "6500";
    }
    void badPlacementFallsBack()
    {
        QFETCH(QString, left);
        QFETCH(QString, width);
        WriteSetting("MainLeft", left);
        WriteSetting("MainWidth", width);
        frmMain window;
        // In both rows the width comes out at the default 6500 twips; in the garbage row it is not
        // readable as a number.
        QCOMPARE(window.width(), px(6500));
        // A point just inside the top-left corner must be on some screen, so the window has been
        // moved back into sight.
        QVERIFY(QGuiApplication::screenAt(window.pos() + QPoint(40, 10)) != nullptr);
    }

    void keepsItsMinimumSize()
    {
        frmMain window;
        window.show();
        // 50 by 50 is below the minimum, which holds at 6400 by 4000 twips: 427 by 267 px after
        // rounding.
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
        // Answers with the row's button; seen records the box, so the Italian texts and the icon
        // can be compared.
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
        // Yes stays open because NoData is still set from the fresh state, so Save cannot
        // complete, as in confirmDiscard.
        QTest::newRow("yes saves and stays open") << int(QMessageBox::Yes) << false;
        QTest::newRow("no closes") << int(QMessageBox::No) << true;
        QTest::newRow("cancel stays open") << int(QMessageBox::Cancel) << false;
    }
    void exitAndCloseBoxAsk()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // The Exit command and the window's own close must give the same answer; each gets a fresh
        // window.
        for (bool viaExit : { true, false }) {
            frmMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            appState().DataUnsaved = FlagTrue;
            // Registered before the command, since the command shows the box and waits for it.
            answerNextBox(QMessageBox::StandardButton(answer));
            if (viaExit)
                window.mnuFileExit_Click();
            else
                window.close();
            // A window that did not close is still visible.
            QCOMPARE(window.isVisible(), !closes);
        }
    }

    void toolbarRunsTheCommandOfItsKey()
    {
        frmMain window;
        QStringList dialogs;
        FakeDesktop desktop;
        // Every file dialog is cancelled; only its kind is recorded.
        desktop.answerFile = [&](const FileChoice &choice) {
            dialogs << (choice.kind == FileChoice::Kind::Open ? "open" : "save");
            return QString(); // cancelled
        };
        appState().NoData = FlagFalse; // Save shows its dialog
        for (const char *key : { "Öffnen", "Speichern", "Drucken", "Unknown" })
            window.tbToolBar_ButtonClick(QString::fromUtf8(key)); // Print does nothing for an empty view
        // Nothing is unsaved, so Open shows its dialog without a message box first; Unknown runs
        // nothing.
        QCOMPARE(dialogs, (QStringList { "open", "save" }));
    }

    void unloadClosesTheOtherWindowsLastOpenedFirst()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList closed;
        // Made in one order and opened in another, so that neither decides.
        std::vector<std::unique_ptr<NotingWindow>> others;
        for (const char *name : { "A", "B", "C", "D", "E" })
            others.push_back(std::make_unique<NotingWindow>(name, closed));
        // Shown in the order C, A, E, B, D; A's second showing below moves it to the end.
        for (int opened : { 2, 0, 4, 1, 3 })
            others[opened]->show();
        others[0]->hide();
        others[0]->show(); // opened once more, so now the last
        QVERIFY(window.close());
        // Last opened first: the showing order C, E, B, D, A reversed.
        QCOMPARE(closed, (QStringList { "A", "D", "B", "E", "C" }));
    }

    // Exit, Yes with a downloaded protocol: it is saved and the window stays;
    // the next Exit closes without asking.
    void exitYesSavesAndStaysThenExitCloses()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("weld.qvl");
        FakeDesktop desktop;
        // Save's dialog answers with a file in the temporary folder.
        desktop.answerFile = [&](const FileChoice &) { return target; };
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Text with characters outside ASCII, to check how they are written.
        window.textView().setPlainText("Naht 1: 350 °C\nNaht 2: 12 µm");
        appState().NoData = FlagFalse; // as after a download
        appState().DataUnsaved = FlagTrue;
        auto *exit = window.findChild<QAction *>("mnuFileExit");

        int boxes = 0;
        answerNextWindow<QMessageBox>([&](QMessageBox &box) {
            ++boxes;
            // Clicked with the mouse, as a user would, rather than through click().
            QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
        });
        exit->trigger();
        QCOMPARE(boxes, 1);
        QVERIFY(window.isVisible());
        QCOMPARE(appState().DataUnsaved, FlagFalse);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The expected bytes are the text with CRLF line ends, a final one added, and ° and µ as
        // the single Latin-1 bytes in the literal, run through ProtocolFormat::encode.
        QCOMPARE(saved.readAll(),
            ProtocolFormat::encode("Naht 1: 350 \xb0"
                                   "C\r\nNaht 2: 12 \xb5m\r\n")
                .bytes);
        // After the save, panel 1 names the file with native separators.
        QCOMPARE(window.documentPanel(), QDir::toNativeSeparators(target));

        // A question now would be a fault: it is answered Cancel and counted.
        QObject watch;
        answerNextWindow<QMessageBox>(
            [&](QMessageBox &box) {
                ++boxes;
                box.button(QMessageBox::Cancel)->click();
            },
            nullptr, &watch, -1);
        exit->trigger();
        // Still one box: the save cleared DataUnsaved, so the second Exit asked nothing.
        QCOMPARE(boxes, 1);
        QVERIFY(!window.isVisible());
    }

    void exitWithoutUnsavedDataAsksNothing()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing is unsaved in the fresh state, so Exit closes without a box.
        window.mnuFileExit_Click();
        QVERIFY(!window.isVisible());
    }

    void helpHandsTheWholePathToTheOpener_data() { addHelpFileRows(); }
    void helpHandsTheWholePathToTheOpener()
    {
        QFETCH(int, offset);
        QFETCH(QString, file);
        QTemporaryDir dir;
        useShippedHelpFiles(dir);
        HelpViewer viewer(true);
        // The offset comes from the table as an int and is narrowed to the state's qint16.
        appState().LangOffset = qint16(offset);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QAction *>("mnuHelpContents")->trigger();
        setHelpDirectoryForTesting({});
        // The whole path of the chosen language's file, as copied into dir.
        QCOMPARE(viewer.opened, QStringList { dir.filePath(file) });
        QVERIFY(!window.findChild<HelpWindow *>()); // the desktop's viewer shows it
    }

    // Without a program for text files, the help shows in a window of our own.
    void helpFallsBackToItsOwnWindow()
    {
        QTemporaryDir dir;
        useShippedHelpFiles(dir);
        // A viewer that shows nothing, so the window must use its own.
        HelpViewer none(false);
        appState().LangOffset = OffsetGerman;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.mnuHelpContents_Click();
        setHelpDirectoryForTesting({});
        auto *help = window.findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->windowTitle(), QString("Hilfe"));
        QFile german(qEnvironmentVariable("ORLO_BINARY_DIR") + "/helpme_de.txt");
        QVERIFY(german.open(QIODevice::ReadOnly));
        // The window shows the file's text, read as UTF-8, unchanged.
        QCOMPARE(help->text(), QString::fromUtf8(german.readAll()));
        // Read-only: typing changes nothing; Esc closes it.
        auto *text = help->findChild<QPlainTextEdit *>();
        text->setFocus();
        QTest::keyClicks(text, "xyz");
        // The comma expression seeks back to the start before the file is read again.
        QCOMPARE(help->text(), QString::fromUtf8((german.seek(0), german.readAll())));
        // Escape goes to whatever has the focus in the help window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.findChild<HelpWindow *>());
    }

    // The desktop's opener (xdg-open) is started on the help file itself; one
    // that cannot be started or ends with a failure status (installed, but no
    // viewer for text files) counts as missing, and the help shows in the
    // program's own window, which Esc closes. A fake opener on PATH stands in.
    void helpOpenerThatFailsShowsTheOwnWindow_data()
    {
        QTest::addColumn<QString>("opener"); // the script's body; empty: none on PATH
        QTest::addColumn<bool>("ownWindow");
        QTest::newRow("viewer shown") << "exit 0" << false;
        // exec replaces the shell with sleep, so the opener keeps running, as a viewer in the
        // foreground would.
        QTest::newRow("viewer in the foreground") << "exec sleep 60" << false;
        QTest::newRow("no viewer") << "echo 'xdg-open: no method available' >&2; exit 3" << true;
        // Fails only after 0.3 seconds, so the failure comes late rather than at once.
        QTest::newRow("fails after a moment") << "sleep 0.3; exit 4" << true;
        // The script kills itself with SIGKILL, ending by a signal rather than with a status.
        QTest::newRow("killed") << "kill -9 $$" << true;
        QTest::newRow("not installed") << "" << true;
    }
    void helpOpenerThatFailsShowsTheOwnWindow()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows shows help files with Notepad");
#else
        QFETCH(QString, opener);
        QFETCH(bool, ownWindow);
        QTemporaryDir help, bin;
        useShippedHelpFiles(help);
        const QString log = bin.filePath("started");
        if (!opener.isEmpty()) {
            // The script writes its process id to started.pid and its arguments, one per line, to
            // started, then runs the row's body.
            put(bin.filePath("xdg-open"),
                QString("#!/bin/sh\necho $$ > '%1.pid'\nprintf '%s\\n' \"$@\" > '%1'\n%2\n").arg(log, opener).toUtf8());
            // Owner read and execute only, enough for the shell to run it.
            QVERIFY(QFile::setPermissions(bin.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // PATH is cut down to the script's folder and the system folders, so the script is found
        // first; the old PATH returns once Help has run.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        appState().LangOffset = OffsetItalian;
        auto window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->findChild<QAction *>("mnuHelpContents")->trigger();
        qputenv("PATH", path);

        if (!opener.isEmpty()) {
            // The opener got exactly one argument, the help file's whole path.
            QTRY_COMPARE_WITH_TIMEOUT(contentOf(log), QFile::encodeName(help.filePath("helpme_it.txt")) + "\n", HangMs);
        }
        if (ownWindow) {
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<HelpWindow *>(), HangMs);
            auto *shown = window->findChild<HelpWindow *>();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            QCOMPARE(shown->windowTitle(), QString("Aiuto"));
            QCOMPARE(shown->text(), QString::fromUtf8(contentOf(help.filePath("helpme_it.txt"))));
            // The program's own window takes the focus, so the Escape below goes to it.
            QTRY_VERIFY(shown->isActiveWindow());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!window->findChild<HelpWindow *>());
            return;
        }
        // An opener still running after a while has shown the file; closing
        // the program leaves the viewer open.
        const bool stays = opener.contains("sleep");
        // Waits 3.5 seconds for an opener that keeps running and half a second for one that ends,
        // then checks that no window of the program's own appeared meanwhile.
        QTest::qWait(stays ? 3500 : 500);
        QVERIFY(!window->findChild<HelpWindow *>());
        // Destroying the window must leave a running opener alive.
        window.reset();
        if (stays) {
            const pid_t pid = pid_t(contentOf(log + ".pid").trimmed().toLong());
            QVERIFY(pid > 0);
            // Signal 0 only checks that the process still exists; SIGTERM then ends the sleeping
            // opener the test started.
            QCOMPARE(::kill(pid, 0), 0);
            ::kill(pid, SIGTERM);
        }
#endif
    }

    void helpFileMissingIsReported()
    {
        QTemporaryDir empty;
        // An empty folder, so the Spanish help file is missing.
        setHelpDirectoryForTesting(empty.path());
        HelpViewer viewer(true);
        appState().LangOffset = OffsetSpanish;
        frmMain window;
        window.show();
        BoxAnswer seen;
        answerNextBox(QMessageBox::Ok, &seen);
        window.mnuHelpContents_Click();
        setHelpDirectoryForTesting({});
        QVERIFY(viewer.opened.isEmpty());
        // The expected texts come from the same string table entries the window uses, with the
        // missing path filled in native form.
        QCOMPARE(seen.text, ResText(1088).arg(QDir::toNativeSeparators(empty.filePath("helpme_es.txt"))));
        QCOMPARE(seen.title, ResText(1071));
        QVERIFY(!window.findChild<HelpWindow *>());
    }

    void f10OpensTheFirstMenu()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // The focus is in the text view, so F10 must reach the menu bar from a widget that takes
        // keys itself.
        window.textView().setFocus();
        QTRY_VERIFY(window.textView().hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget(), window.findChild<QMenu *>("mnuFile"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        // The menu items carry no shortcut keys.
        for (QAction *item : window.findChild<QMenu *>("mnuFile")->actions())
            QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->objectName()));
    }

    // F1 runs Help from wherever the focus is in the window: the text view,
    // the find bar's box.
    void f1OpensHelp()
    {
        QTemporaryDir dir;
        useShippedHelpFiles(dir);
        HelpViewer viewer(true);
        appState().LangOffset = OffsetItalian;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        window.textView().setFocus();
        QTRY_VERIFY(window.textView().hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(viewer.opened, QStringList { dir.filePath("helpme_it.txt") });
        // Ctrl+F moves the focus to the find bar's box, named txtFind.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString("txtFind"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        setHelpDirectoryForTesting({});
        // Two openings of the same file, one for each F1.
        QCOMPARE(viewer.opened, QStringList(2, dir.filePath("helpme_it.txt")));
    }

    // Tab is text in the view; Ctrl+Tab leaves it for the toolbar.
    void tabStaysInTheView()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        window.textView().setFocus();
        QTRY_VERIFY(window.textView().hasFocus());
        // Sent to the view directly rather than to the focus widget.
        QTest::keyClick(&window.textView(), Qt::Key_Tab);
        QCOMPARE(window.textView().wholeText(), QString("\t"));
        QVERIFY(window.textView().hasFocus());
        QTest::keyClick(&window.textView(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(!window.textView().hasFocus());
        // Ctrl+Tab lands on a toolbar button, the one for Open.
        auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget());
        QVERIFY(button);
        QCOMPARE(window.textView().wholeText(), QString("\t"));
        // Enter presses the focused button: Open asks, then shows its dialog.
        QCOMPARE(button->defaultAction()->property("Key").toString(), QString::fromUtf8("Öffnen"));
        QStringList dialogs;
        FakeDesktop desktop;
        desktop.answerFile = [&](const FileChoice &) {
            dialogs << "open";
            return QString();
        };
        BoxAnswer seen; // the typed tab is unsaved text
        answerNextBox(QMessageBox::No, &seen);
        QTest::keyClick(button, Qt::Key_Return);
        // The box asked is the window's question about unsaved text, from the same string table
        // entry.
        QCOMPARE(seen.text, ResText(1070));
        // Answered No, so the text is discarded and Open goes on to its file dialog.
        QCOMPARE(dialogs, QStringList { "open" });
    }

    void toolbarButtonsAreAnnouncedInTheChosenLanguage()
    {
        appState().LangOffset = OffsetSpanish;
        frmMain window;
        window.show();
        auto *toolbar = window.findChild<QToolBar *>("tbToolBar");
        QStringList names;
        for (QAction *action : toolbar->actions()) {
            // Separators have no widget; each button's accessible name is checked, in the
            // toolbar's order.
            if (!action->isSeparator())
                names << toolbar->widgetForAction(action)->accessibleName();
        }
        QCOMPARE(names, (QStringList { "Abrir", "Descargar", "Guardar", "Imprimir" }));
    }

    // A long path is shortened in the middle; the file name and panel 2 stay.
    void longPathKeepsItsNameAndThePortPanel()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Thirty folder levels, far wider than the 433 px window.
        const QString path = "/home/welder/" + QString("protocols/").repeated(30) + "weld-2031.qvl";
        window.document().loadedFromFile(path);
        // Runs pending events, so the status bar lays out with the new text.
        QTest::qWait(0);
        // Shown absolute and native: on Windows with the current drive.
        const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        // The absolute path of /home/x is /home, on Windows with a drive; with the separator
        // added, it is the start panel 1 must keep.
        const QString home
            = QDir::toNativeSeparators(QFileInfo(QStringLiteral("/home/x")).absolutePath()) + QDir::separator();
        const auto labels = window.statusBar()->findChildren<QLabel *>();
        QLabel *panel1 = nullptr;
        QLabel *panel2 = nullptr;
        for (QLabel *label : labels) {
            // Panel 1 is found by its tool tip, the whole path; panel 2 by its text, which fits
            // whole.
            if (label->toolTip() == shown)
                panel1 = label;
            else if (label->text() == window.portPanel())
                panel2 = label;
        }
        QVERIFY(panel1 && panel2);
        QVERIFY(panel1->text().startsWith(home));
        QVERIFY(panel1->text().endsWith("weld-2031.qvl"));
        QVERIFY(panel1->text().contains(QChar(0x2026)));
        QVERIFY(panel2->isVisible());
        // Panel 2 keeps its right edge within the bar and at least its size hint, so the long path
        // does not squeeze it.
        QVERIFY(panel2->geometry().right() <= window.statusBar()->width());
        QVERIFY(panel2->width() >= panel2->sizeHint().width());
        QCOMPARE(window.documentPanel(), shown);
    }

    // The default window with a long adapter path as its port: both panels
    // stay in sight and share the row. Panel 1 keeps its state word and the
    // file's name whole and shortens only the folder; panel 2 shortens only
    // its port name. The whole texts are the tool tips.
    void statusPanelsShareTheRow_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("port");
        // A port name long enough that it too must give way in a 433 px window.
        const QString adapter = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        const QList<QPair<const char *, int>> languages { { "English", OffsetEnglish }, { "German", OffsetGerman },
            { "Spanish", OffsetSpanish }, { "Italian", OffsetItalian } };
        for (const auto &[language, offset] : languages) {
            QTest::addRow("%s, no data", language) << offset << false << false << adapter;
            QTest::addRow("%s, typed text", language) << offset << false << true << adapter;
            QTest::addRow("%s, file", language) << offset << true << false << adapter;
            QTest::addRow("%s, file edited", language) << offset << true << true << adapter;
            // The short port fits whole, so only the folder gives way.
            QTest::addRow("%s, file edited, short port", language) << offset << true << true << "COM1";
        }
    }
    void statusPanelsShareTheRow()
    {
        QFETCH(int, offset);
        QFETCH(bool, file);
        QFETCH(bool, edited);
        QFETCH(QString, port);
        // Absolute and native, as the program names it: on Windows with a drive.
        const QString folder = QDir::toNativeSeparators(
            QFileInfo(QStringLiteral("/home/user/Protokolle/2026/Linie 3")).absoluteFilePath());
        const QString name = "2026-12-13_14-05-33_COM1.qvl";
        // Only the port changes; the parameters keep their default, 19200,N,8,2.
        WriteSetting("ComPort", port);
        appState().LangOffset = qint16(offset);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The checks below rely on the default width: both panels must share 6500 twips.
        QCOMPARE(window.width(), px(6500));
        if (file)
            window.document().loadedFromFile(folder + QDir::separator() + name);
        if (edited) {
            window.activateWindow();
            window.textView().setFocus();
            QTRY_VERIFY(window.textView().hasFocus());
            // One typed key marks the text edited.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        }
        QTest::qWait(0);

        // What panel 1 must show whole: the state, and the file's name.
        QString head = ResText(edited ? 1076 : 1077), tail;
        // With a file, the state word goes and a marker text frames the name. When edited, the
        // marker's part before %1 is the head, and the tail is the separator, the name and the
        // marker's part after %1; for a marker x%1y, head is x and the tail ends with y.
        if (file) {
            const QString marker = ResText(1120);
            head = edited ? marker.left(marker.indexOf("%1")) : QString();
            tail = QDir::separator() + name + (edited ? marker.mid(marker.indexOf("%1") + 2) : QString());
        }
        auto *panel1 = window.statusBar()->findChild<QLabel *>("sbPanel1");
        auto *panel2 = window.statusBar()->findChild<QLabel *>("sbPanel2");
        QVERIFY(panel1 && panel2);
        QCOMPARE(panel1->toolTip(), window.documentPanelShown());
        QCOMPARE(panel2->toolTip(), port + ":19200,N,8,2");
        QCOMPARE(window.portPanel(), port + ":19200,N,8,2");
        const QString shown1 = panel1->text();
        const QString shown2 = panel2->text();
        QVERIFY2(shown1.startsWith(head) && shown1.endsWith(tail), qPrintable(shown1));
        // Between head and tail only the folder remains, whole or with an ellipsis in its middle.
        if (file)
            QVERIFY2(isShortenedInTheMiddle(shown1.mid(head.size()).chopped(tail.size()), folder), qPrintable(shown1));
        else
            QCOMPARE(shown1, head);
        // The port name gives way in its middle; the parameters stay whole.
        QVERIFY2(shown2.endsWith(":19200,N,8,2"), qPrintable(shown2));
        // 12 is the length of :19200,N,8,2; chopping it leaves the port name.
        QVERIFY2(isShortenedInTheMiddle(shown2.chopped(12), port), qPrintable(shown2));
        // The panels share the row, leaving no room over: a folder and a port
        // name that both give way keep about the same width of themselves,
        // and one that stays whole is no wider than what the other keeps.
        QVERIFY(panel1->width() + panel2->width() >= panel1->parentWidget()->width() - 12);
        if (file) {
            const QFontMetrics metrics = panel1->fontMetrics();
            const int kept1 = metrics.horizontalAdvance(shown1.mid(head.size()).chopped(tail.size()));
            const int kept2 = metrics.horizontalAdvance(shown2.chopped(12));
            // The tolerance is twice the widest character of the font.
            const int step = 2 * metrics.maxWidth();
            const bool whole1 = shown1 == window.documentPanelShown(), whole2 = shown2 == window.portPanel();
            const QString widths = QString("%1 / %2").arg(kept1).arg(kept2);
            // Both shortened: the kept widths must be within step of each other; for example, 180
            // and 190 pass when step is 20.
            if (!whole1 && !whole2)
                QVERIFY2(qAbs(kept1 - kept2) <= step, qPrintable(widths));
            else if (!whole2)
                QVERIFY2(kept1 <= kept2 + step, qPrintable(widths));
            else if (!whole1)
                QVERIFY2(kept2 <= kept1 + step, qPrintable(widths));
        }

        // Both in sight, side by side, each text within its panel.
        for (QLabel *panel : { panel1, panel2 }) {
            QVERIFY(panel->isVisible());
            // The panel's rectangle in the status bar's coordinates, which must lie inside the
            // bar.
            const QRect inBar(panel->mapTo(window.statusBar(), QPoint(0, 0)), panel->size());
            QVERIFY2(window.statusBar()->rect().contains(inBar), qPrintable(panel->objectName()));
            QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
                qPrintable(panel->text()));
        }
        // Panel 1's right edge is at or left of panel 2's left edge, so they do not overlap.
        QVERIFY(panel1->mapTo(&window, QPoint(panel1->width(), 0)).x() <= panel2->mapTo(&window, QPoint(0, 0)).x());

        // Given room, both show their whole texts.
        window.resize(px(6500) * 3, window.height());
        // Retried until the resize has gone through the event loop and the panels have been shown
        // again.
        QTRY_COMPARE(panel2->text(), port + ":19200,N,8,2");
        QCOMPARE(panel1->text(), window.documentPanelShown());
    }

    // A port stored while the program runs (by the simulator's --use-as-port)
    // shows in panel 2 once the window is active again.
    void portPanelFollowsAPortStoredMeanwhile()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Active first, so the later activation is a change the window sees.
        QTRY_VERIFY(window.isActiveWindow());
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!window.isActiveWindow());
        // Written while another window is active; the panel keeps the old value until the window
        // is activated again.
        WriteSetting("ComPort", "/dev/pts/7");
        QCOMPARE(window.portPanel(), QString("COM1:19200,N,8,2"));
        window.activateWindow();
        QTRY_COMPARE(window.portPanel(), QString("/dev/pts/7:19200,N,8,2"));
    }

    // Each help text explains every command of the File menu by its name in
    // that language ("File > Archive…"), dropping files on the window, and
    // the companion's commands.
    void helpTextsCoverEveryCommand_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dropping");
        // The last column is a word from that language's passage on dropping files.
        QTest::newRow("English") << 0 << "helpme_gb.txt"
                                 << "Drag";
        QTest::newRow("German") << 1000 << "helpme_de.txt"
                                << "gezogen";
        QTest::newRow("Spanish") << 2000 << "helpme_es.txt"
                                 << "arrastrado";
        QTest::newRow("Italian") << 3000 << "helpme_it.txt"
                                 << "trascinato";
    }
    void helpTextsCoverEveryCommand()
    {
        QFETCH(int, offset);
        QFETCH(QString, file);
        QFETCH(QString, dropping);
        appState().LangOffset = qint16(offset);
        frmMain window;
        // simplified collapses line breaks and runs of spaces, so a command name split over two
        // lines still matches.
        const QString help
            = QString::fromUtf8(contentOf(qEnvironmentVariable("ORLO_BINARY_DIR") + "/" + file)).simplified();
        auto *menu = window.findChild<QMenu *>("mnuFile");
        for (QAction *item : menu->actions()) {
            // Exit is left out of the check.
            if (item->isSeparator() || item->objectName() == "mnuFileExit")
                continue;
            // For example File > Archive…, with the menu title and item text in the chosen
            // language.
            const QString command = menu->title() + " > " + item->text();
            QVERIFY2(help.contains(command), qPrintable(command));
        }
        QVERIFY(help.contains(dropping));
        // The companion program's three commands, each after its program name.
        for (const char *command : { "decode", "encode", "pdf" })
            QVERIFY2(help.contains(QString("orlo-stelvo-qvl ") + command), command);
    }

    void helpFileFollowsTheLanguage_data()
    {
        addHelpFileRows();
        // 42 is in no row of the table, and the English file is expected for it.
        QTest::newRow("anything else") << 42 << "helpme_gb.txt";
    }
    void helpFileFollowsTheLanguage()
    {
        QFETCH(int, offset);
        QFETCH(QString, file);
        // Only the file name is compared; the folder is wherever Help looks.
        QCOMPARE(QFileInfo(helpFilePath(qint16(offset))).fileName(), file);
        // The help files are shipped beside the program.
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("ORLO_BINARY_DIR") + "/" + file));
    }
};

ORLO_TEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
