/*
 * Runs DownloadCommand against a real main window while RecordingHooks hands it a ScriptedPort, or
 * an open failure, and collects the warnings the user would see. Each test scripts the port's
 * answers, runs the command to its end, then compares the working file, the text view, the
 * application-state flags, the warnings and the open and close counts. Where the user must act
 * inside the download window, a handler queued with answerNextWindow drives it by timers; where
 * timing matters, a duringRead hook holds the reading thread on a semaphore while the GUI thread
 * clicks or reads the label. init and cleanup give each test fresh settings, state, working
 * directory, window and hooks.
 */
#include "app/frmmain.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/fakedesktop.h"
#include "common/hangwait.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/documentstate.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "i18n/stringtable.h"
#include "scriptedport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

namespace {
// Hands the command a scripted port (or an open failure) and records what
// the user would have been told; the unsaved-data question shows for real.
class RecordingHooks : public DownloadLine, public FakeDesktop
{
public:
    RecordingHooks()
    {
        // Warnings go into the list instead of a message box, so tests compare the exact texts.
        takeWarnings([this](const QString &text) { warnings.append(text); });
    }

    // Port name and parameters are recorded before the failure check, so a failing open still
    // shows what the command asked for.
    SerialHandle openPort(const QString &portName, const QString &parameters, OpenError &error) override
    {
        ++opens;
        openedPort = portName;
        openedParameters = parameters;
        // On failure no ClosingPort is made, so closes stays unchanged.
        if (failure != OpenFailure::None) {
            error.kind = failure;
            return InvalidPortHandle;
        }
        // Every open wraps the same scripted port, so a script set before the command serves each
        // run, and closes counts each destruction.
        return new ClosingPort(port, closes);
    }

    ScriptedPort port; // answers at once, time-outs included
    OpenFailure failure = OpenFailure::None;
    int opens = 0;
    int closes = 0;
    QString openedPort, openedParameters;
    QStringList warnings;

private:
    // The command owns its port; the test keeps the script and learns of the close.
    class ClosingPort : public DownloadPort
    {
    public:
        ClosingPort(ScriptedPort &port, int &closes)
            : m_port(port)
            , m_closes(closes)
        {
        }
        // The close that tests count is this destruction.
        ~ClosingPort() override { ++m_closes; }
        void setReadTimeout(qint32 milliseconds) override { m_port.setReadTimeout(milliseconds); }
        bool writeByte(quint8 byte) override { return m_port.writeByte(byte); }
        ReadResult readByte(quint8 &byte) override { return m_port.readByte(byte); }
        QString failureReason() const override { return m_port.failureReason(); }

    private:
        ScriptedPort &m_port;
        int &m_closes;
    };
};

// Esc as the user presses it: to the focused control, or to the window when
// nothing in it has the focus (a disabled Cancel gives it up).
void pressEsc(QWidget &window)
{
    QWidget *focused = QApplication::focusWidget();
    // With the focus outside this window or nowhere, the key goes to the window itself.
    QTest::keyClick(focused && window.isAncestorOf(focused) ? focused : &window, Qt::Key_Escape);
}

// Answers the unsaved-data question with the given button.
void answerQuestion(QMessageBox::StandardButton answer)
{
    // The handler is queued before the command runs and answers the next message box that opens.
    answerNextWindow<QMessageBox>([answer](QMessageBox &box) { box.button(answer)->click(); });
}

} // namespace

class tst_DownloadCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineParameters_data();
    void lineParameters();
    void portCannotBeOpened_data();
    void portCannotBeOpened();
    void successfulDownload();
    void twoDownloadsInARow();
    void cancelWhilePolling_data();
    void cancelWhilePolling();
    void cancelKeepsTheDocumentState_data();
    void cancelKeepsTheDocumentState();
    void cancelDuringTheReadOfAStart();
    void whileReceiving();
    void windowsDrawTheirOwnIntervals();
    void lineBreaksOffMidTransfer();
    void lineGoneWhilePolling();
    void workingFileCannotBeCreated();
    void unsavedText_data();
    void unsavedText();
    void windowDesign();

private:
    // The state the main window holds before the command, to see what changes.
    void presetView();
    void verifyViewUntouched();

    std::unique_ptr<frmMain> m_window;
    RecordingHooks *m_hooks = nullptr;
};

void tst_DownloadCommand::init()
{
    TestEnvironment::clearSettings();
    resetAppState();
    // The working directory is set before the file is removed, since WorkingFile() lies in it.
    AppPaths::setWorkingDirForTesting(TestEnvironment::root() + QStringLiteral("/work"));
    QFile::remove(WorkingFile());
    m_window = std::make_unique<frmMain>();
    // Fresh hooks start every counter, list and script empty.
    m_hooks = new RecordingHooks;
}

void tst_DownloadCommand::cleanup()
{
    // The hooks go before the window.
    delete m_hooks;
    m_window.reset();
}

void tst_DownloadCommand::presetView()
{
    m_window->textView().setPlainText(QStringLiteral("earlier text"));
    m_window->document().loadedFromFile(QStringLiteral("/some/file.qvl"));
}

void tst_DownloadCommand::verifyViewUntouched()
{
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("earlier text"));
    // A document loaded from a file has both flags false.
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().NoData, FlagFalse);
    // Absolute and native, as the program names a file: on Windows with a drive.
    QCOMPARE(m_window->documentPanel(),
        QDir::toNativeSeparators(QFileInfo(QStringLiteral("/some/file.qvl")).absoluteFilePath()));
}

void tst_DownloadCommand::lineParameters_data()
{
    QTest::addColumn<QString>("secret"); // "-": not stored
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QString>("usedParameters");
    QTest::addColumn<QString>("usedPort");
    // With nothing stored the command falls back to 19200,N,8,2 on COM1.
    QTest::newRow("nothing stored") << "-"
                                    << "-"
                                    << "-"
                                    << "19200,N,8,2"
                                    << "COM1";
    QTest::newRow("Parameters stored") << "-"
                                       << "1200,N,8,1"
                                       << "COM3"
                                       << "1200,N,8,1"
                                       << "COM3";
    // A stored Secret replaces Parameters; the port still defaults.
    QTest::newRow("Secret wins") << "2400,O,8,1"
                                 << "1200,N,8,1"
                                 << "-"
                                 << "2400,O,8,1"
                                 << "COM1";
    // A Secret of only spaces counts as not set, and Parameters is used.
    QTest::newRow("Secret of spaces") << "   "
                                      << "1200,N,8,2"
                                      << "-"
                                      << "1200,N,8,2"
                                      << "COM1";
    QTest::newRow("empty Secret, no Parameters") << ""
                                                 << "-"
                                                 << "-"
                                                 << "19200,N,8,2"
                                                 << "COM1";
    // A Secret that is not blank is used as stored, spaces included.
    QTest::newRow("Secret untrimmed") << " 9600,E,7,1 "
                                      << "-"
                                      << "/dev/ttyUSB0"
                                      << " 9600,E,7,1 "
                                      << "/dev/ttyUSB0";
}

void tst_DownloadCommand::lineParameters()
{
    QFETCH(QString, secret);
    QFETCH(QString, parameters);
    QFETCH(QString, comPort);
    QFETCH(QString, usedParameters);
    QFETCH(QString, usedPort);
    // "-" leaves the key unset so the defaults come into play.
    const auto store = [](const char *key, const QString &value) {
        if (value != QStringLiteral("-"))
            WriteSetting(QString::fromLatin1(key), value);
    };
    store("Secret", secret);
    store("Parameters", parameters);
    store("ComPort", comPort);
    // The open fails, so the command ends right after it; the call still records port and
    // parameters.
    m_hooks->failure = OpenFailure::Other;

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(m_hooks->openedParameters, usedParameters);
    QCOMPARE(m_hooks->openedPort, usedPort);
    // The status bar shows what the line was opened with.
    m_window->UpdatePortPanel();
    // For the first row this reads "COM1:19200,N,8,2".
    QCOMPARE(m_window->portPanel(), usedPort + QLatin1Char(':') + usedParameters);
}

void tst_DownloadCommand::portCannotBeOpened_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<QString>("message");
    // Port failures insert the port name, bad parameters insert the parameter string, and Other
    // takes no argument.
    QTest::newRow("no such port") << OpenFailure::NoSuchPort << ResText(1082).arg("COM7");
    QTest::newRow("busy") << OpenFailure::Busy << ResText(1083).arg("COM7");
    QTest::newRow("no permission") << OpenFailure::PermissionDenied << ResText(1084).arg("COM7");
    QTest::newRow("bad parameters") << OpenFailure::BadParameters << ResText(1085).arg("19200,N,8,2");
    QTest::newRow("other") << OpenFailure::Other << ResText(1072);
}

void tst_DownloadCommand::portCannotBeOpened()
{
    QFETCH(OpenFailure, failure);
    QFETCH(QString, message);
    WriteSetting("ComPort", "COM7");
    presetView();
    // The working file from before must survive a failed open unchanged.
    QVERIFY(writeWorkingFile("left by an earlier command\r\n"));
    // Set beforehand so the check shows the failure leaves it alone.
    appState().DialogOk = FlagTrue;
    m_hooks->failure = failure;

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(m_hooks->warnings, QStringList { message });
    verifyViewUntouched();
    QCOMPARE(contentOf(WorkingFile()), QByteArray("left by an earlier command\r\n"));
    QCOMPARE(appState().DialogOk, FlagTrue);
}

void tst_DownloadCommand::successfulDownload()
{
    // Without a clock every scripted byte arrives at once.
    m_hooks->port.answerByte(34);
    m_hooks->port.answerBytes("Weld 1\r\n\014Weld 2 \344\r\nlast, unended");
    appState().LineBuffer = "left over";

    DownloadCommand(*m_window, *m_hooks);

    // The file opens with an empty line, the form feed before "Weld 2" gets an empty line before
    // it and a line of its own, the unended last line gets CR LF, and the byte E4 stays one byte;
    // the first scripted byte does not appear.
    QCOMPARE(contentOf(WorkingFile()), QByteArray("\r\nWeld 1\r\n\r\n\x0c\r\nWeld 2 \xe4\r\nlast, unended\r\n"));
    QCOMPARE(
        m_window->textView().wholeText(), QString::fromUtf8("\r\nWeld 1\r\n\r\n\x0c\r\nWeld 2 ä\r\nlast, unended\r\n"));
    QCOMPARE(m_window->documentPanel(), ResText(1076));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(appState().DialogOk, FlagTrue);
    // The line buffer from before is emptied.
    QVERIFY(appState().LineBuffer.isEmpty());
    QVERIFY(m_hooks->warnings.isEmpty());
    QCOMPARE(m_hooks->opens, 1);
    QCOMPARE(m_hooks->closes, 1);
    // The port saw exactly two poll bytes.
    QCOMPARE(m_hooks->port.written, QByteArray(2, char(PollByte)));
}

void tst_DownloadCommand::twoDownloadsInARow()
{
    m_hooks->port.answerBytes("first\r\n");
    DownloadCommand(*m_window, *m_hooks);
    // Otherwise the second run would ask the unsaved-data question, which no handler answers.
    appState().DataUnsaved = FlagFalse; // as if saved
    m_hooks->port.answerBytes("second");
    DownloadCommand(*m_window, *m_hooks);

    // The second download replaces the first text rather than appending, and its unended line gets
    // CR LF.
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nsecond\r\n"));
    QCOMPARE(m_hooks->opens, 2);
    QCOMPARE(m_hooks->closes, 2);
}

void tst_DownloadCommand::cancelWhilePolling_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Esc presses Cancel") << true;
}

void tst_DownloadCommand::cancelWhilePolling()
{
    QFETCH(bool, byEsc);
    presetView();
    QVERIFY(writeWorkingFile("left by an earlier command\r\n"));
    bool cancelEnabled = false;
    bool clickedAfterEsc = false;
    // The port has no script, so every poll times out at once and polling goes on until the user
    // ends it.
    answerNextWindow<DataLoad>([&](DataLoad &window) {
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        cancelEnabled = cancel->isEnabled();
        // With cancel as context, the timer dies with the window.
        QTimer::singleShot(300, cancel, [&, cancel] {
            if (!byEsc) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
            pressEsc(window);
            // Should Esc not cancel, the click ends the download all the same.
            QTimer::singleShot(2000, cancel, [&, cancel] {
                clickedAfterEsc = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
        });
    });

    DownloadCommand(*m_window, *m_hooks);

    QVERIFY(cancelEnabled);
    QVERIFY2(!clickedAfterEsc, "Esc did not press Cancel");
    QVERIFY(!m_hooks->port.written.isEmpty()); // it did poll
    QCOMPARE(m_hooks->warnings, QStringList { ResText(1075) });
    // The opened file stays as it was: text, flags and panel still agree.
    verifyViewUntouched();
    QCOMPARE(appState().DialogOk, FlagFalse);
    QVERIFY(appState().LineBuffer.isEmpty());
    // The cancelled download leaves the working file empty, not with its earlier content.
    QCOMPARE(contentOf(WorkingFile()), QByteArray());
    QCOMPARE(m_hooks->closes, 1);
}

void tst_DownloadCommand::cancelKeepsTheDocumentState_data()
{
    QTest::addColumn<qint16>("dataUnsaved");
    QTest::addColumn<qint16>("noData");
    QTest::newRow("unsaved text, No to the question") << FlagTrue << FlagFalse;
    QTest::newRow("nothing loaded yet") << FlagFalse << FlagTrue;
}

void tst_DownloadCommand::cancelKeepsTheDocumentState()
{
    QFETCH(qint16, dataUnsaved);
    QFETCH(qint16, noData);
    appState().DataUnsaved = dataUnsaved;
    appState().NoData = noData;
    // Only unsaved text brings up the question; No lets the download go on to its window.
    if (dataUnsaved == FlagTrue)
        answerQuestion(QMessageBox::No);
    answerNextWindow<DataLoad>([](DataLoad &window) {
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        QTimer::singleShot(200, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    });

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(appState().DialogOk, FlagFalse);
    QCOMPARE(m_hooks->warnings, QStringList { ResText(1075) });
    // Cancelling leaves both flags as they were before the command.
    QCOMPARE(appState().DataUnsaved, dataUnsaved);
    QCOMPARE(appState().NoData, noData);
}

void tst_DownloadCommand::cancelDuringTheReadOfAStart()
{
    // The user clicks Cancel while a poll waits for its answer, and the
    // answer is the controller's start: the protocol must arrive all the same.
    QSemaphore reading, clicked;
    m_hooks->port.answerByte(34);
    m_hooks->port.answerBytes("Weld 1\r\nWeld 2\r\n");
    // Runs on the reading thread: read 1 signals and then blocks until the GUI thread has clicked,
    // so the click lands while that read is in progress.
    m_hooks->port.duringRead = [&](int index) {
        if (index == 1) {
            reading.release();
            clicked.acquire();
        }
    };
    bool cancelWasEnabled = false;
    answerNextWindow<DataLoad>([&](DataLoad &window) {
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        // A 5 ms timer on the window polls the semaphore, because the GUI thread must not block.
        auto *poll = new QTimer(&window);
        connect(poll, &QTimer::timeout, cancel, [&, cancel, poll] {
            if (!reading.tryAcquire())
                return;
            poll->stop();
            cancelWasEnabled = cancel->isEnabled();
            QTest::mouseClick(cancel, Qt::LeftButton);
            // The reading thread goes on only after the click has been delivered.
            clicked.release();
        });
        poll->start(5);
    });

    DownloadCommand(*m_window, *m_hooks);

    QVERIFY(cancelWasEnabled);
    // The download completes despite the click: DialogOk set, no warning, all text received.
    QCOMPARE(appState().DialogOk, FlagTrue);
    QVERIFY(m_hooks->warnings.isEmpty());
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\n"));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(m_window->documentPanel(), ResText(1076));
}

void tst_DownloadCommand::whileReceiving()
{
    // The transfer is held at its 2,600th byte: the line under the message
    // tells the stage and what has arrived, counts down the silence that
    // would end the transfer, and Esc, with Cancel off, ends nothing.
    appState().LangOffset = OffsetGerman;
    QByteArray protocol;
    for (int line = 1; line <= 120; ++line)
        protocol += "Naht " + QByteArray::number(line).rightJustified(4, '0') + ' ' + QByteArray(14, '.') + "\r\n";
    QCOMPARE(protocol.size(), 3120);
    m_hooks->port.answerBytes(protocol);
    QSemaphore held, released;
    // Blocking here keeps the port silent, so the window goes on to its silence countdown.
    m_hooks->port.duringRead = [&](int index) {
        if (index == 2600) { // 2600 bytes read: 100 lines and the opening empty one
            held.release();
            released.acquire();
        }
    };
    QString shownWhilePolling, shownWhileHeld, shownWhileQuiet, shownAtTheEnd;
    bool cancelEnabled = true, openAfterEsc = false;
    answerNextWindow<DataLoad>([&](DataLoad &window) {
        auto *label = window.findChild<QLabel *>("Label2");
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        shownWhilePolling = label->text();
        auto *poll = new QTimer(&window);
        connect(poll, &QTimer::timeout, &window, [&, label, cancel, poll] {
            if (!held.tryAcquire())
                return;
            poll->stop();
            // The count is picked up within 100 ms; the text is compared below.
            (void)QTest::qWaitFor([&] { return label->text().contains(QStringLiteral("2.600")); }, HangMs);
            shownWhileHeld = label->text();
            // Half a second without a byte: the line counts down the 3 s.
            (void)QTest::qWaitFor([&] { return label->text().startsWith(QStringLiteral("Abschluss")); }, 60000);
            shownWhileQuiet = label->text();
            cancelEnabled = cancel->isEnabled();
            pressEsc(window);
            // The short wait lets Esc be handled before visibility is checked.
            QTest::qWait(50);
            openAfterEsc = window.isVisible();
            // Releasing the reading thread lets the rest of the protocol arrive.
            released.release();
        });
        poll->start(5);
        // Keeps the label's last text as the window finishes.
        connect(&window, &QDialog::finished, label, [&, label] { shownAtTheEnd = label->text(); });
    });

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(shownWhilePolling, QStringLiteral("Warten auf das Gerät…"));
    // 2600 bytes are 100 lines of 26; 101 counts the opening empty line too, and the countdown
    // shows 1 to 3 s.
    const QRegularExpression finishing(QStringLiteral("^Abschluss in [123] s: 2\\.600 Bytes, 101 Zeilen$"));
    // A busy machine may pick the count up only once the line is quiet.
    QVERIFY2(shownWhileHeld == QStringLiteral("Empfang: 2.600 Bytes, 101 Zeilen")
            || finishing.match(shownWhileHeld).hasMatch(),
        qPrintable(shownWhileHeld));
    QVERIFY2(finishing.match(shownWhileQuiet).hasMatch(), qPrintable(shownWhileQuiet));
    QVERIFY(!cancelEnabled);
    QVERIFY(openAfterEsc);
    QVERIFY(m_hooks->warnings.isEmpty());
    // The whole protocol arrives, behind the opening empty line.
    QCOMPARE(m_window->textView().wholeText(), QString::fromLatin1("\r\n" + protocol));
    // The last count is the one the working file holds.
    QCOMPARE(shownAtTheEnd, QStringLiteral("3.120 Bytes, 121 Zeilen empfangen"));
}

void tst_DownloadCommand::windowsDrawTheirOwnIntervals()
{
    // Each download seeds its generator anew from the clock: windows opened
    // one after the other do not all poll to the same rhythm. The first
    // interval shows as the read time-out the window sets.
    struct FirstTimeout : DownloadPort
    {
        std::atomic<qint32> first = 0;
        void setReadTimeout(qint32 milliseconds) override
        {
            qint32 none = 0;
            // Only the first nonzero time-out is kept; later calls find it set and change nothing.
            first.compare_exchange_strong(none, milliseconds);
        }
        bool writeByte(quint8) override { return true; }
        ReadResult readByte(quint8 &) override { return ReadResult::TimedOut; }
        QString failureReason() const override { return {}; }
    };
    QSet<qint32> intervals;
    for (int n = 0; n < 6; ++n) {
        FirstTimeout port;
        // The window takes its port from appState().PortHandle.
        appState().PortHandle = &port;
        // Declared after port, the window is destroyed first at the end of each pass, while the
        // port still exists.
        DataLoad window(m_window.get());
        QTRY_VERIFY_WITH_TIMEOUT(port.first != 0, HangMs);
        // The first interval is drawn from 100 to 149 ms.
        QVERIFY(port.first >= 100 && port.first <= 149);
        intervals.insert(port.first);
    }
    // Six windows drawing the same value every time fail the test.
    QVERIFY2(intervals.size() > 1, "six windows in a row drew the same first interval");
}

void tst_DownloadCommand::lineBreaksOffMidTransfer()
{
    presetView();
    m_hooks->port.answerBytes("Weld 1\r\nWeld 2, cut");
    // The line breaks off after a partial line.
    m_hooks->port.answerGone();

    DownloadCommand(*m_window, *m_hooks);

    // Text up to the break is kept, and the cut line gets CR LF.
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2, cut\r\n"));
    QCOMPARE(m_window->documentPanel(), ResText(1076));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    // The warning inserts the port's failure reason into the message.
    QCOMPARE(m_hooks->warnings, QStringList { ResText(1095).arg(m_hooks->port.failureReason()) });
    QCOMPARE(m_hooks->closes, 1);
}

void tst_DownloadCommand::lineGoneWhilePolling()
{
    presetView();
    m_hooks->port.answerByte(34);
    // The line is gone after the first byte, before any protocol line.
    m_hooks->port.answerGone();

    DownloadCommand(*m_window, *m_hooks);

    // The warning joins the cancel message and the port's reason with CR LF.
    QCOMPARE(m_hooks->warnings, QStringList { ResText(1075) + "\r\n" + m_hooks->port.failureReason() });
    verifyViewUntouched();
    QCOMPARE(appState().DialogOk, FlagFalse);
    QCOMPARE(m_hooks->closes, 1);
}

void tst_DownloadCommand::workingFileCannotBeCreated()
{
    presetView();
    // The directory does not exist, so the working file cannot be created.
    AppPaths::setWorkingDirForTesting(TestEnvironment::root() + QStringLiteral("/no/such/dir"));
    m_hooks->port.answerBytes("never read\r\n");

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(m_hooks->warnings.size(), 1);
    // section keeps the fixed text before the first placeholder.
    QVERIFY(m_hooks->warnings[0].startsWith(ResText(1086).section('%', 0, 0)));
    QVERIFY(m_hooks->warnings[0].contains(QDir::toNativeSeparators(WorkingFile())));
    verifyViewUntouched();
    // Nothing is polled, yet the port is opened and closed once.
    QVERIFY(m_hooks->port.written.isEmpty());
    QCOMPARE(m_hooks->closes, 1);
}

void tst_DownloadCommand::unsavedText_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("opens");
    QTest::addColumn<QString>("text");
    // Cancel stops before the port is opened; No goes on and replaces the text.
    QTest::newRow("Cancel stops before the port") << QMessageBox::Cancel << 0 << "unsaved";
    QTest::newRow("No goes on without saving") << QMessageBox::No << 1 << "\r\nnew\r\n";
}

void tst_DownloadCommand::unsavedText()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, opens);
    QFETCH(QString, text);
    m_window->textView().setPlainText("unsaved");
    appState().DataUnsaved = FlagTrue;
    m_hooks->port.answerBytes("new\r\n");
    answerQuestion(answer);

    DownloadCommand(*m_window, *m_hooks);

    QCOMPARE(m_hooks->opens, opens);
    QCOMPARE(m_window->textView().wholeText(), text);
    // The flag is set in both rows: the text is either still unsaved or freshly downloaded.
    QCOMPARE(appState().DataUnsaved, FlagTrue);
}

void tst_DownloadCommand::windowDesign()
{
    // Without a clock each read times out at once, so the window keeps polling.
    ScriptedPort port; // never answers
    appState().LastDownload = {};
    appState().PortHandle = &port;
    DataLoad window(m_window.get());
    // Making the window starts polling, and nothing has ended yet.
    QCOMPARE(appState().LastDownload.end, DownloadReport::End::NotEnded); // polling, not refused
    QCOMPARE(window.windowTitle(), ResText(1068));
    QCOMPARE(window.size(), QSize(315, 137));
    // Equal minimum and maximum keep the window at a fixed size.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto *bar = window.findChild<QProgressBar *>("ProgressBar1");
    QCOMPARE(bar->geometry(), QRect(21, 16, 273, 17));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 1000);
    QCOMPARE(bar->value(), 0);
    auto *label = window.findChild<QLabel *>("Label1");
    QCOMPARE(label->geometry(), QRect(21, 40, 273, 33));
    QCOMPARE(label->text(), ResText(1069));
    QCOMPARE(label->frameShape(), QFrame::Box);
    // The line for the stage and what has arrived: waiting until the controller sends.
    auto *received = window.findChild<QLabel *>("Label2");
    QCOMPARE(received->geometry(), QRect(21, 78, 273, 17));
    QCOMPARE(received->text(), ResText(1363));
    auto *cancel = window.findChild<QPushButton *>("CancelButton");
    QCOMPARE(cancel->geometry(), QRect(117, 102, 81, 25));
    QCOMPARE(cancel->text(), ResText(1031));

    // The close box does not end a download; the bar flips with each poll;
    // Esc presses Cancel.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // close() is ignored; the window stays open.
    window.close();
    QVERIFY(window.isVisible());
    // The bar jumps to its maximum and back as polls go on.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 1000, HangMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, HangMs);
    QCOMPARE(received->text(), ResText(1363));
    pressEsc(window);
    // Esc ends the download as Cancel would.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), HangMs);
    QCOMPARE(appState().LastDownload.end, DownloadReport::End::Ended);
    QCOMPARE(appState().LastDownload.outcome, DownloadOutcome::Cancelled);
}

ORLO_TEST_MAIN(tst_DownloadCommand)
#include "tst_downloadcommand.moc"
