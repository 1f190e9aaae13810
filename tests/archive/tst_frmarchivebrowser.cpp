// The archive window as its user meets it: opened from the File menu, its
// records newest first with their check, a search typed into its box, a
// range of days, Open with the unsaved-data question, Export PDF, Verify.
// The archives are written as the program writes them (protocol files, the
// log with hashes and chain), then changed as a person with access to the
// folder would change them.
#include "app/frmmain.h"
#include "archive/archivechain.h"
#include "archive/archivecheckrunner.h"
#include "archive/archivereport.h"
#include "archive/archivesettings.h"
#include "archive/downloadlog.h"
#include "archive/frmarchive.h"
#include "archive/frmarchivebrowser.h"
#include "archive/loghandover.h"
#include "base/appstate.h"
#include "common/bindmount.h"
#include "common/dialogtesting.h"
#include "common/fakedesktop.h"
#include "common/hangwait.h"
#include "common/messageboxes.h"
#include "common/modalwindow.h"
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/documentstate.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/regularfile.h"
#include "i18n/stringtable.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Columns = QList<int>;

// An archive folder written as the program writes it: a protocol file for
// each download that brought text, and the log with hashes and chain.
class Archive
{
public:
    explicit Archive(const QString &folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
    }

    QString folder() const { return m_folder; }
    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }

    // A download that ended at `end` (local time); no text: a cancelled one.
    // Returns the archived file's name.
    QString add(const QDateTime &end, const QByteArray &text, const QString &port = QStringLiteral("COM1"))
    {
        DownloadLogEntry entry { end, port, QStringLiteral("19200,N,8,1"),
            text.isEmpty() ? LoggedOutcome::Cancelled : LoggedOutcome::Completed, text.size(), text.count('\n'), {},
            {} };
        if (!text.isEmpty()) {
            // As archive names give a port: "/dev/ttyUSB0" becomes "dev_ttyUSB0".
            const QString portName = port.startsWith(QLatin1Char('/')) ? port.mid(1).replace('/', '_') : port;
            entry.archiveFile
                = end.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + portName + QStringLiteral(".qvl");
            const QByteArray stored = ProtocolFormat::encode(text).bytes;
            put(path(entry.archiveFile), stored);
            QFile::setPermissions(
                path(entry.archiveFile), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            entry.sha256 = sha256Hex(stored);
        }
        const QByteArray line = downloadLogLine(entry, m_chain);
        m_chain = line.chopped(2).right(64);
        m_log += line;
        return entry.archiveFile;
    }
    // A log kept from before the lines carried hashes, with one file; by
    // default as an earlier version handed it over when the log's first line
    // was written, on 5 January.
    QString addOldLog(const QDateTime &end, const QByteArray &text,
        const QString &logName = QStringLiteral("downloads-before-2026-01-05.csv"))
    {
        const QString name = end.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_COM1.qvl"));
        put(path(name), ProtocolFormat::encode(text).bytes);
        put(path(logName),
            unprotectedLogHeader() + end.toOffsetFromUtc(end.offsetFromUtc()).toString(Qt::ISODate).toLatin1()
                + ",COM1,\"19200,N,8,1\",completed," + QByteArray::number(text.size()) + ","
                + QByteArray::number(text.count('\n')) + "," + name.toLatin1() + "\r\n");
        return name;
    }
    // A line cut off by a power cut, and the line end the program writes after it.
    void addTorn(const QByteArray &torn)
    {
        m_log += torn + "\r\n";
        m_chain = torn.sliced(torn.lastIndexOf(',') + 1);
    }
    void writeLog() const { put(path(QStringLiteral("downloads.csv")), downloadLogHeader() + m_log); }

    // A file changed as someone with access to the folder would change it.
    void change(const QString &name) const
    {
        QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::Append));
        file.write("\r\nadded later\r\n");
    }

private:
    QString m_folder;
    QByteArray m_log;
    QByteArray m_chain = zeroChain();
};

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute));
}

// The protocol text of weld number `n`.
QByteArray weld(int n, const QByteArray &extra = {})
{
    return "Schwei\xdfprotokoll " + QByteArray::number(n).rightJustified(5, '0') + "\r\nNaht " + QByteArray::number(n)
        + " \xc4\xd6\xdc 350 \xb0"
          "C\r\n"
        + extra;
}

template <typename Widget> Widget &in(const QWidget &window, const char *name)
{
    return control<Widget>(window, name);
}

// Types text key by key, umlauts included (QTest::keyClicks knows ASCII only).
void type(QWidget &widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}
} // namespace

class tst_FrmArchiveBrowser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void theFileMenuOpensIt();
    void withoutAnArchiveFolderTheSettingsComeFirst();
    void recordsNewestFirstWithTheirCheck();
    void changedAndMissingFilesShow();
    void searchFindsTheTextOfProtocols();
    void typingOnReplacesARunningSearch();
    void dateRange();
    void typedDatesStayAsTyped_data();
    void typedDatesStayAsTyped();
    void openAsksAboutUnsavedData_data();
    void openAsksAboutUnsavedData();
    void enterOpensNothingEscCloses();
    void exportWritesPdfFiles();
    void exportRefusesTheArchiveAndTheInputs_data();
    void exportRefusesTheArchiveAndTheInputs();
    void verifyTellsTheResult();
    void tornLineIsOneRecord();
    void plantedOlderLogShowsAsAProblem();
    void thousandsOfRecordsShowBeforeTheCheckEnds();
    void aFifoInPlaceOfAProtocolIsAProblemNotAWait();
    void closingDoesNotWaitForAStuckCheck();

private:
    // The window over the archive, shown and active.
    std::unique_ptr<FrmArchiveBrowser> openWindow();
    // The texts of the rows shown, columns joined by " | ".
    QStringList shownRows(const QWidget &window, const Columns &columns = { 0, 1, 2, 3, 4, 5 }) const;
    QString shownCount(const QWidget &window) const { return in<QLabel>(window, "lblCount").text(); }
    void clickRow(const QWidget &window, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Text in the main window as after a download: unsaved.
    void downloaded(const QString &text);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Archive> m_archive;
    std::unique_ptr<frmMain> m_main;
};

void tst_FrmArchiveBrowser::init()
{
    resetAppState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_archive = std::make_unique<Archive>(m_dir->filePath(QStringLiteral("archive")));
    setArchiveFolder(m_archive->folder());
    appState().WorkDir = QDir::toNativeSeparators(m_dir->path() + QLatin1Char('/'));
    m_main = std::make_unique<frmMain>();
}

void tst_FrmArchiveBrowser::cleanup()
{
    appState().DataUnsaved = FlagFalse; // no question when the main window goes
    m_main.reset();
    appState().LangOffset = OffsetEnglish;
    TestEnvironment::clearSettings();
}

std::unique_ptr<FrmArchiveBrowser> tst_FrmArchiveBrowser::openWindow()
{
    auto window = std::make_unique<FrmArchiveBrowser>(*m_main, m_archive->folder());
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the archive window did not become active");
    return window;
}

QStringList tst_FrmArchiveBrowser::shownRows(const QWidget &window, const Columns &columns) const
{
    const QAbstractItemModel &model = *in<QTableView>(window, "lvwRecords").model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << model.index(row, column).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

void tst_FrmArchiveBrowser::clickRow(const QWidget &window, int row, Qt::KeyboardModifiers modifiers) const
{
    QTableView &table = in<QTableView>(window, "lvwRecords");
    table.scrollTo(table.model()->index(row, 0));
    QTest::mouseClick(
        table.viewport(), Qt::LeftButton, modifiers, table.visualRect(table.model()->index(row, 0)).center());
}

void tst_FrmArchiveBrowser::downloaded(const QString &text)
{
    m_main->textView().setPlainText(text);
    m_main->document().downloaded();
}

// The item comes after "Archive…", has no shortcut, and shows the window
// modally in the chosen language; Esc closes it.
void tst_FrmArchiveBrowser::theFileMenuOpensIt()
{
    m_archive->add(at(5, 6), weld(1));
    m_archive->writeLog();
    appState().LangOffset = OffsetGerman;
    m_main = std::make_unique<frmMain>();
    auto *browse = m_main->findChild<QAction *>(QStringLiteral("mnuArchiveBrowse"));
    QVERIFY(browse);
    QCOMPARE(browse->text(), QStringLiteral("Archivierte Protokolle…"));
    QVERIFY(browse->shortcut().isEmpty());
    const QList<QAction *> items = m_main->findChild<QMenu *>(QStringLiteral("mnuFile"))->actions();
    QCOMPARE(items.indexOf(browse), items.indexOf(m_main->findChild<QAction *>(QStringLiteral("mnuArchive"))) + 1);

    bool missed = false;
    QString title;
    QStringList headers;
    bool modal = false;
    answerNextWindow<FrmArchiveBrowser>(
        [&](FrmArchiveBrowser &window) {
            title = window.windowTitle();
            modal = window.isModal();
            const QHeaderView &header = *in<QTableView>(window, "lvwRecords").horizontalHeader();
            for (int section = 0; section < header.count(); ++section)
                headers << header.model()->headerData(section, Qt::Horizontal).toString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        &missed);
    browse->trigger();
    QVERIFY(!missed);
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("Archivierte Protokolle"));
    QCOMPARE(headers, (QStringList { "Datum und Uhrzeit", "Schnittstelle", "Ergebnis", "Zeilen", "Datei", "Prüfung" }));
}

void tst_FrmArchiveBrowser::withoutAnArchiveFolderTheSettingsComeFirst()
{
    setArchiveFolder(QString());
    MessageBoxes boxes;
    bool settingsShown = false, browserShown = false;
    answerNextWindow<FrmArchive>([&](FrmArchive &settings) {
        settingsShown = true;
        QTest::mouseClick(&in<QPushButton>(settings, "CancelButton"), Qt::LeftButton);
    });
    answerNextWindow<FrmArchiveBrowser>(
        [&](FrmArchiveBrowser &window) {
            browserShown = true;
            window.reject();
        },
        nullptr, nullptr, 300);
    m_main->findChild<QAction *>(QStringLiteral("mnuArchiveBrowse"))->trigger();
    QTest::qWait(400);
    QCOMPARE(boxes.texts, QStringList { ResText(1163) });
    QVERIFY(settingsShown);
    QVERIFY(!browserShown);
}

// Every log's records, the newest first, in local time; the check marks the
// records of the log as sound, and those of an older log as written before
// protection.
void tst_FrmArchiveBrowser::recordsNewestFirstWithTheirCheck()
{
    const QString old = m_archive->addOldLog(at(2, 8, 15), weld(0));
    const QString first = m_archive->add(at(5, 6), weld(1));
    m_archive->add(at(5, 7), {}); // cancelled: no file
    const QString last = m_archive->add(at(6, 14, 30), weld(2, "more\r\n"), QStringLiteral("/dev/ttyUSB0"));
    m_archive->writeLog();
    auto window = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QCOMPARE(shownRows(*window),
        (QStringList { "1/6/2026 14:30:00 | /dev/ttyUSB0 | completed | 3 | " + last + " | sound",
            "1/5/2026 07:00:00 | COM1 | cancelled | 0 |  | sound",
            "1/5/2026 06:00:00 | COM1 | completed | 2 | " + first + " | sound",
            "1/2/2026 08:15:00 | COM1 | completed | 2 | " + old + " | written before protection" }));
    QCOMPARE(shownCount(*window), QStringLiteral("4 of 4 records"));
    QVERIFY(in<QPlainTextEdit>(*window, "txtResult").isHidden());
}

// A changed and a missing file show on their own records, with what is
// wrong in the record's tool tip; the others stay sound.
void tst_FrmArchiveBrowser::changedAndMissingFilesShow()
{
    const QString a = m_archive->add(at(5, 6), weld(1));
    const QString b = m_archive->add(at(5, 7), weld(2));
    const QString c = m_archive->add(at(5, 8), weld(3));
    m_archive->writeLog();
    m_archive->change(b);
    QVERIFY(removeFile(m_archive->path(c)));
    auto window = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QCOMPARE(shownRows(*window, { 4, 5 }), (QStringList { c + " | 1 problem", b + " | 1 problem", a + " | sound" }));
    const QAbstractItemModel &model = *in<QTableView>(*window, "lvwRecords").model();
    QCOMPARE(model.index(0, 5).data(Qt::ToolTipRole).toString(),
        problemText({ ArchiveProblem::Kind::FileMissing, 4, c, {} }));
    QCOMPARE(model.index(1, 5).data(Qt::ToolTipRole).toString(),
        problemText({ ArchiveProblem::Kind::FileChanged, 3, b, {} }));
}

// Typed text is found inside the protocols, decoded and whatever its case,
// umlauts included; the records found and their number show, with progress
// while the search runs; an empty box shows every record again.
void tst_FrmArchiveBrowser::searchFindsTheTextOfProtocols()
{
    QStringList files;
    for (int i = 1; i <= 12; ++i)
        files << m_archive->add(at(5, 6, i),
            weld(i,
                i % 5 == 0 ? "Elektrode \xfc"
                             "berhitzt\r\n"
                           : ""));
    m_archive->add(at(5, 7), {});
    m_archive->writeLog();
    auto window = openWindow();
    QLineEdit &find = in<QLineEdit>(*window, "txtFind");
    QCOMPARE(QApplication::focusWidget(), &find);

    type(find, QStringLiteral("ELEKTRODE ÜBER"));
    QVERIFY(window->isSearching());
    QVERIFY(in<QProgressBar>(*window, "ProgressBar1").isVisible());
    QCOMPARE(in<QProgressBar>(*window, "ProgressBar1").maximum(), 12);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), HangMs);
    QVERIFY(in<QProgressBar>(*window, "ProgressBar1").isHidden());
    QCOMPARE(shownRows(*window, { 4 }), (QStringList { files[9], files[4] }));
    QCOMPARE(shownCount(*window), QStringLiteral("2 of 13 records"));

    // The weld number is on a line that is stored scrambled.
    find.selectAll();
    type(find, QStringLiteral("naht 7 äöü"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), HangMs);
    QCOMPARE(shownRows(*window, { 4 }), QStringList { files[6] });

    find.selectAll();
    QTest::keyClick(&find, Qt::Key_Delete);
    QVERIFY(!window->isSearching());
    QCOMPARE(shownCount(*window), QStringLiteral("13 of 13 records"));
    QVERIFY(in<QProgressBar>(*window, "ProgressBar1").isHidden());
}

// Each key typed replaces the search that runs: what the earlier text
// found, still on its way to the window, is not shown.
void tst_FrmArchiveBrowser::typingOnReplacesARunningSearch()
{
    constexpr int Protocols = 1500;
    QStringList files;
    for (int i = 0; i < Protocols; ++i)
        files << m_archive->add(at(1 + i / 100, 6).addSecs(i * 60), weld(i, QByteArray(2000, 'x') + "\r\n"));
    m_archive->writeLog();
    auto window = openWindow();
    QLineEdit &find = in<QLineEdit>(*window, "txtFind");
    // Every protocol holds the first text; its search has time to find them
    // all before the window hears of it.
    QTest::keyClicks(&find, QStringLiteral("protokoll 0"));
    QThread::msleep(300);
    QVERIFY(window->isSearching());
    QTest::keyClicks(&find, QStringLiteral("1234"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), 20000);
    QCOMPARE(shownRows(*window, { 4 }), QStringList { files[1234] });
    QCOMPARE(shownCount(*window), QStringLiteral("1 of 1,500 records"));
    QVERIFY(in<QProgressBar>(*window, "ProgressBar1").isHidden());
}

// The range of days starts as the archive's first and last day; each end
// moves by its keys, the other follows where the range would turn inside
// out, and the range holds for a search as well.
void tst_FrmArchiveBrowser::dateRange()
{
    for (int day = 5; day <= 9; ++day)
        m_archive->add(at(day, 12), weld(day, day % 2 ? "odd day\r\n" : ""));
    m_archive->writeLog();
    auto window = openWindow();
    QDateEdit &from = in<QDateEdit>(*window, "dtpFrom");
    QDateEdit &to = in<QDateEdit>(*window, "dtpTo");
    QCOMPARE(from.date(), QDate(2026, 1, 5));
    QCOMPARE(to.date(), QDate(2026, 1, 9));
    QCOMPARE(from.text(), QStringLiteral("1/5/2026"));

    to.setFocus();
    to.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&to, Qt::Key_Down);
    QTest::keyClick(&to, Qt::Key_Down);
    QCOMPARE(to.date(), QDate(2026, 1, 7));
    from.setFocus();
    from.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&from, Qt::Key_Up);
    QCOMPARE(shownRows(*window, { 0 }), (QStringList { "1/7/2026 12:00:00", "1/6/2026 12:00:00" }));
    QCOMPARE(shownCount(*window), QStringLiteral("2 of 5 records"));

    QTest::keyClicks(&in<QLineEdit>(*window, "txtFind"), QStringLiteral("odd day"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), HangMs);
    QCOMPARE(shownRows(*window, { 0 }), QStringList { "1/7/2026 12:00:00" });

    // "From" past "to": "to" follows.
    from.setFocus();
    from.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&from, Qt::Key_Up);
    QTest::keyClick(&from, Qt::Key_Up);
    QCOMPARE(to.date(), QDate(2026, 1, 8));
    QCOMPARE(shownCount(*window), QStringLiteral("0 of 5 records"));
}

void tst_FrmArchiveBrowser::typedDatesStayAsTyped_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typedFrom");
    QTest::addColumn<QString>("typedTo");
    QTest::addColumn<QString>("shownFrom");
    QTest::addColumn<QString>("shownTo");
    QTest::newRow("English") << int(OffsetEnglish) << "1/12/2026"
                             << "1/15/2026"
                             << "1/12/2026"
                             << "1/15/2026";
    QTest::newRow("English, leading zeros") << int(OffsetEnglish) << "01/12/2026"
                                            << "01/15/2026"
                                            << "1/12/2026"
                                            << "1/15/2026";
    QTest::newRow("German") << int(OffsetGerman) << "12.01.2026"
                            << "15.01.2026"
                            << "12.01.2026"
                            << "15.01.2026";
    QTest::newRow("German, short") << int(OffsetGerman) << "12.1.2026"
                                   << "15.1.2026"
                                   << "12.01.2026"
                                   << "15.01.2026";
    QTest::newRow("Italian") << int(OffsetItalian) << "12/01/2026"
                             << "15/01/2026"
                             << "12/01/2026"
                             << "15/01/2026";
    QTest::newRow("Italian, with dots") << int(OffsetItalian) << "12.01.2026"
                                        << "15.01.2026"
                                        << "12/01/2026"
                                        << "15/01/2026";
}

// Dates typed into From and To key by key, the first over the whole text
// selected, the second as the box takes the focus: each box keeps what was
// typed, though a first digit made a date past the other end on the way.
void tst_FrmArchiveBrowser::typedDatesStayAsTyped()
{
    QFETCH(int, language);
    QFETCH(QString, typedFrom);
    QFETCH(QString, typedTo);
    appState().LangOffset = qint16(language);
    for (const int day : { 5, 12, 20 })
        m_archive->add(at(day, 12), weld(day));
    m_archive->writeLog();
    auto window = openWindow();
    QDateEdit &from = in<QDateEdit>(*window, "dtpFrom");
    QDateEdit &to = in<QDateEdit>(*window, "dtpTo");
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    QTRY_VERIFY(in<QLineEdit>(*window, "txtFind").hasFocus());
    key(Qt::Key_Tab);
    QTRY_VERIFY(from.hasFocus());
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typedFrom);
    key(Qt::Key_Tab);
    QTRY_VERIFY(to.hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), typedTo);
    key(Qt::Key_Tab);
    QTEST(from.text(), "shownFrom");
    QTEST(to.text(), "shownTo");
    QCOMPARE(from.date(), QDate(2026, 1, 12));
    QCOMPARE(to.date(), QDate(2026, 1, 15));
    QCOMPARE(shownRows(*window, { 5 }).size(), 1); // the weld of the 12th
}

void tst_FrmArchiveBrowser::openAsksAboutUnsavedData_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("doubleClick"); // else the Open button
    QTest::addColumn<bool>("opened");
    QTest::newRow("No: opened, the download dropped") << QMessageBox::No << true << true;
    QTest::newRow("Yes: saved first, then opened") << QMessageBox::Yes << false << true;
    QTest::newRow("Cancel: nothing changes") << QMessageBox::Cancel << false << false;
    QTest::newRow("Cancel by double click") << QMessageBox::Cancel << true << false;
}

// Open, and a double click, bring the protocol into the main window as
// Open does, after the unsaved-data question; the window then closes.
void tst_FrmArchiveBrowser::openAsksAboutUnsavedData()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, doubleClick);
    QFETCH(bool, opened);
    m_archive->add(at(5, 6), weld(1));
    const QString wanted = m_archive->add(at(5, 7), weld(2));
    m_archive->writeLog();
    FakeDesktop desktop;
    const QString saved = m_dir->filePath(QStringLiteral("saved.qvl"));
    desktop.answerFile = [&](const FileChoice &) { return saved; };
    MessageBoxes boxes;
    boxes.answers << answer;
    downloaded(QStringLiteral("downloaded, not saved"));
    const QString workDir = appState().WorkDir;

    auto window = openWindow();
    QPushButton &open = in<QPushButton>(*window, "cmdOpen");
    QVERIFY(!open.isEnabled());
    clickRow(*window, 0);
    QVERIFY(open.isEnabled());
    if (doubleClick) {
        QTableView &table = in<QTableView>(*window, "lvwRecords");
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.model()->index(0, 0)).center());
    } else {
        QTest::mouseClick(&open, Qt::LeftButton);
    }

    QCOMPARE(boxes.texts, QStringList { ResText(1070) });
    QCOMPARE(window->isVisible(), !opened);
    if (!opened) {
        QCOMPARE(m_main->textView().wholeText(), QStringLiteral("downloaded, not saved"));
        QCOMPARE(appState().DataUnsaved, FlagTrue);
        return;
    }
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QCOMPARE(m_main->textView().wholeText(), QString::fromLatin1(weld(2)));
    QCOMPARE(appState().CurrentFile, QDir::toNativeSeparators(m_archive->path(wanted)));
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().WorkDir, workDir); // the Save dialog stays out of the archive
    QCOMPARE(QFile::exists(saved), answer == QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        QCOMPARE(contentOf(saved), ProtocolFormat::encode("downloaded, not saved").bytes);
}

// Enter in the search box and in the table presses nothing; on a button it
// presses that button; Esc closes the window.
void tst_FrmArchiveBrowser::enterOpensNothingEscCloses()
{
    m_archive->add(at(5, 6), weld(1));
    m_archive->writeLog();
    MessageBoxes boxes;
    auto window = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QTest::keyClick(&in<QLineEdit>(*window, "txtFind"), Qt::Key_Return);
    clickRow(*window, 0);
    QTableView &table = in<QTableView>(*window, "lvwRecords");
    QCOMPARE(QApplication::focusWidget(), &table);
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(window->isVisible());
    QCOMPARE(m_main->textView().wholeText(), QString());
    QVERIFY(in<QPlainTextEdit>(*window, "txtResult").isHidden());

    QPushButton &verify = in<QPushButton>(*window, "cmdVerify");
    verify.setFocus();
    QTest::keyClick(&verify, Qt::Key_Return);
    QVERIFY(in<QPlainTextEdit>(*window, "txtResult").isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QTest::keyClick(&verify, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QVERIFY(boxes.texts.isEmpty());
}

// The records chosen become PDF files in a folder the user picks, one per
// protocol; the window tells which.
void tst_FrmArchiveBrowser::exportWritesPdfFiles()
{
    const QString a = m_archive->add(at(5, 6), weld(1));
    m_archive->add(at(5, 7), {});
    const QString c = m_archive->add(at(5, 8), weld(3));
    m_archive->writeLog();
    const QString out = m_dir->filePath(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(out));
    FakeDesktop desktop;
    desktop.answerFolder = [&](const QString &) { return out; };
    MessageBoxes boxes;
    auto window = openWindow();
    QPushButton &exportButton = in<QPushButton>(*window, "cmdExport");
    QVERIFY(!exportButton.isEnabled());
    // All three rows; the cancelled download has no protocol to print.
    clickRow(*window, 0);
    clickRow(*window, 2, Qt::ShiftModifier);
    QTest::mouseClick(&exportButton, Qt::LeftButton);

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(desktop.folderStarts, QStringList { appState().WorkDir });
    const QString pdfA = QFileInfo(a).completeBaseName() + QStringLiteral(".pdf");
    const QString pdfC = QFileInfo(c).completeBaseName() + QStringLiteral(".pdf");
    QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList { pdfA, pdfC }));
    QVERIFY(contentOf(QDir(out).filePath(pdfA)).startsWith("%PDF-"));
    QCOMPARE(in<QPlainTextEdit>(*window, "txtResult").toPlainText(),
        QStringList({ ResText(1288).arg(QDir::toNativeSeparators(out)), pdfC, pdfA }).join('\n'));
    QVERIFY(in<QProgressBar>(*window, "ProgressBar1").isHidden());
}

void tst_FrmArchiveBrowser::exportRefusesTheArchiveAndTheInputs_data()
{
    QTest::addColumn<QString>("archive"); // the path the archive folder is offered by
    QTest::newRow("its own path") << "archive";
    QTest::newRow("a bind mount") << "bind";
}

// The archive folder is refused as the PDFs' folder, as for Save, under
// whatever path, and a PDF that would overwrite an archived protocol
// (through a link) is not written; the other files still are.
void tst_FrmArchiveBrowser::exportRefusesTheArchiveAndTheInputs()
{
    QFETCH(QString, archive);
    const QString a = m_archive->add(at(5, 6), weld(1));
    const QString b = m_archive->add(at(5, 7), weld(2));
    m_archive->writeLog();
    const BindMount bind(m_archive->folder(), m_dir->filePath(QStringLiteral("bind")));
    if (archive == QLatin1String("bind") && !bind.ok())
        QSKIP("a bind mount needs root");
    const QString offered = m_dir->filePath(archive);
    const QString out = m_dir->filePath(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(out));
    const QString trap = QDir(out).filePath(QFileInfo(b).completeBaseName() + QStringLiteral(".pdf"));
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut file there, no path into the archive.
    const bool trapped = false;
#else
    const bool trapped = true;
    QVERIFY(QFile::link(m_archive->path(b), trap));
#endif
    const QByteArray archivedB = contentOf(m_archive->path(b));
    FakeDesktop desktop;
    QStringList folders { offered, out };
    desktop.answerFolder = [&](const QString &) { return folders.takeFirst(); };
    MessageBoxes boxes;
    auto window = openWindow();
    clickRow(*window, 0);
    clickRow(*window, 1, Qt::ControlModifier);
    QTest::mouseClick(&in<QPushButton>(*window, "cmdExport"), Qt::LeftButton);

    const QString firstPdf = QFileInfo(b).completeBaseName() + QStringLiteral(".pdf");
    QCOMPARE(boxes.texts,
        QStringList { ResText(1286).arg(QDir::toNativeSeparators(QDir(offered).filePath(firstPdf))) });
    QCOMPARE(desktop.folderStarts.size(), 2);
    QVERIFY(folders.isEmpty());
    QCOMPARE(QDir(m_archive->folder()).entryList({ QStringLiteral("*.pdf") }), QStringList());
    QCOMPARE(contentOf(m_archive->path(b)), archivedB);
    const QString pdfA = QFileInfo(a).completeBaseName() + QStringLiteral(".pdf");
    QVERIFY(contentOf(QDir(out).filePath(pdfA)).startsWith("%PDF-"));
    const QStringList written = trapped
        ? QStringList { ResText(1288).arg(QDir::toNativeSeparators(out)),
              ResText(1172).arg(QDir::toNativeSeparators(trap)), pdfA, ResText(1170).arg(1).arg(2) }
        : QStringList { ResText(1288).arg(QDir::toNativeSeparators(out)), firstPdf, pdfA };
    QCOMPARE(in<QPlainTextEdit>(*window, "txtResult").toPlainText(), written.join('\n').replace("\r\n", "\n"));
}

// Verify checks the folder anew and says what it found: the summary, then
// each problem, as the companion's verify does; the records follow.
void tst_FrmArchiveBrowser::verifyTellsTheResult()
{
    m_archive->addOldLog(at(2, 8), weld(0));
    m_archive->add(at(5, 6), weld(1));
    const QString b = m_archive->add(at(6, 7), weld(2));
    m_archive->writeLog();
    auto window = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QPushButton &verify = in<QPushButton>(*window, "cmdVerify");
    QPlainTextEdit &result = in<QPlainTextEdit>(*window, "txtResult");
    QTest::mouseClick(&verify, Qt::LeftButton);
    QCOMPARE(result.toPlainText(), ResText(1284));
    QCOMPARE(shownRows(*window, { 5 }), (QStringList { "checking…", "checking…", "written before protection" }));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QCOMPARE(result.toPlainText(),
        QStringLiteral("2 protocols from 1/5/2026 to 1/6/2026, 0 problems\n"
                       "downloads-before-2026-01-05.csv (written before protection, not checked): 1 protocol\n")
            + ResText(1322));

    // A file changed while the window is open shows at the next Verify.
    m_archive->change(b);
    QTest::mouseClick(&verify, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QCOMPARE(result.toPlainText().split('\n'),
        (QStringList { "2 protocols from 1/5/2026 to 1/6/2026, 1 problem",
            problemText({ ArchiveProblem::Kind::FileChanged, 3, b, {} }),
            "downloads-before-2026-01-05.csv (written before protection, not checked): 1 protocol", ResText(1322) }));
    QCOMPARE(shownRows(*window, { 5 }), (QStringList { "1 problem", "sound", "written before protection" }));
}

// A line cut off with its quote open is one faulty record; the records the
// program wrote after it show and check as they were written.
void tst_FrmArchiveBrowser::tornLineIsOneRecord()
{
    const QString a = m_archive->add(at(5, 6), weld(1));
    const QDateTime torn = at(5, 7);
    m_archive->addTorn(torn.toOffsetFromUtc(torn.offsetFromUtc()).toString(Qt::ISODate).toLatin1() + ",COM1,\"19200,N");
    const QString b = m_archive->add(at(5, 8), weld(2));
    const QString c = m_archive->add(at(5, 9), weld(3));
    m_archive->writeLog();
    auto window = openWindow();
    QTRY_VERIFY(!window->isChecking());
    QCOMPARE(shownRows(*window, { 2, 4, 5 }),
        (QStringList { "completed | " + c + " | sound", "completed | " + b + " | sound", " |  | 1 problem",
            "completed | " + a + " | sound" }));
    QCOMPARE(shownCount(*window), QStringLiteral("4 of 4 records"));
}

// A "before" log that no hand-over accounts for is not believed: its records
// show the problem.
void tst_FrmArchiveBrowser::plantedOlderLogShowsAsAProblem()
{
    const QString forged = m_archive->addOldLog(at(2, 8), weld(0), QStringLiteral("downloads-before-2020-01-01.csv"));
    const QString a = m_archive->add(at(5, 6), weld(1));
    m_archive->writeLog();
    auto window = openWindow();
    QTRY_VERIFY(!window->isChecking());
    QCOMPARE(shownRows(*window, { 4, 5 }), (QStringList { a + " | sound", forged + " | 1 problem" }));
    const QAbstractItemModel &model = *in<QTableView>(*window, "lvwRecords").model();
    QCOMPARE(model.index(1, 5).data(Qt::ToolTipRole).toString(),
        problemText({ ArchiveProblem::Kind::NotHandedOver, 0, QStringLiteral("downloads-before-2020-01-01.csv"), {} }));
}

// A log of more than a thousand records shows at once: the table is there
// and the window answers while the check of the files still runs (held
// here until the test lets it go).
void tst_FrmArchiveBrowser::thousandsOfRecordsShowBeforeTheCheckEnds()
{
    constexpr int Records = 1200;
    QString held;
    for (int i = 0; i < Records; ++i)
        held = m_archive->add(at(1 + i / 50, 0).addSecs(i * 60), weld(i));
    m_archive->writeLog();
    m_archive->change(held);
    auto letGo = std::make_shared<QSemaphore>();
    ArchiveCheckRunner::setBeforeCheck([letGo] { letGo->tryAcquire(1, 60000); });
    // Whatever happens, the check goes on, so no thread stays waiting.
    const auto release = qScopeGuard([&] {
        letGo->release();
        ArchiveCheckRunner::setBeforeCheck({});
    });

    auto window = openWindow();
    QCOMPARE(in<QTableView>(*window, "lvwRecords").model()->rowCount(), Records);
    QCOMPARE(shownCount(*window), QStringLiteral("1,200 of 1,200 records"));
    QTest::qWait(200);
    QVERIFY(window->isChecking());
    QCOMPARE(shownRows(*window, { 4, 5 }).first(), held + QStringLiteral(" | checking…"));
    // The window answers meanwhile: a search runs and ends.
    QTest::keyClicks(&in<QLineEdit>(*window, "txtFind"), QStringLiteral("protokoll 00042"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), HangMs);
    QCOMPARE(shownCount(*window), QStringLiteral("1 of 1,200 records"));
    QVERIFY(window->isChecking());

    letGo->release();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), HangMs);
    QTest::keyClick(&in<QLineEdit>(*window, "txtFind"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&in<QLineEdit>(*window, "txtFind"), Qt::Key_Delete);
    const QStringList checks = shownRows(*window, { 5 });
    QCOMPARE(checks.first(), QStringLiteral("1 problem"));
    QCOMPARE(checks.count(QStringLiteral("sound")), Records - 1);
}

// A FIFO in place of an archived protocol is a problem of its record, told
// at once: the check never waits for a writer that does not come.
void tst_FrmArchiveBrowser::aFifoInPlaceOfAProtocolIsAProblemNotAWait()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no FIFOs");
#else
    const QString a = m_archive->add(at(5, 6), weld(1));
    const QString b = m_archive->add(at(5, 7), weld(2));
    m_archive->writeLog();
    QVERIFY(QFile::remove(m_archive->path(b)));
    QVERIFY(makeFifo(m_archive->path(b)));
    auto window = openWindow();
    // Declared after the window, so that it runs before the window goes: a
    // check waiting on the FIFO gets its end, and the test fails, not hangs.
    const auto release = qScopeGuard([&] {
        const int fd = ::open(QFile::encodeName(m_archive->path(b)).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!window->isChecking(), 30000);
    QCOMPARE(shownRows(*window, { 4, 5 }), (QStringList { b + " | 1 problem", a + " | sound" }));
    QCOMPARE(in<QTableView>(*window, "lvwRecords").model()->index(0, 5).data(Qt::ToolTipRole).toString(),
        problemText({ ArchiveProblem::Kind::FileUnreadable, 3, b, notARegularFileText() }));
#endif
}

// Closing the window while its check is stuck (a folder that never answers)
// leaves the check behind: the window goes at once, the main window answers.
void tst_FrmArchiveBrowser::closingDoesNotWaitForAStuckCheck()
{
    m_archive->add(at(5, 6), weld(1));
    m_archive->writeLog();
    struct Hold
    {
        QSemaphore entered, letGo, left;
        std::atomic_bool ranOut = false;
    };
    auto hold = std::make_shared<Hold>();
    ArchiveCheckRunner::setBeforeCheck([hold] {
        hold->entered.release();
        // A watchdog: the check is let go only after the window has gone,
        // unless the window waits for it.
        hold->ranOut = !hold->letGo.tryAcquire(1, 30000);
        hold->left.release();
    });
    const auto unhook = qScopeGuard([] { ArchiveCheckRunner::setBeforeCheck({}); });

    auto window = openWindow();
    QVERIFY(hold->entered.tryAcquire(1, 30000));
    QVERIFY(window->isChecking());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isHidden());
    window.reset();
    hold->letGo.release();
    QVERIFY(hold->left.tryAcquire(1, 60000));
    QVERIFY2(!hold->ranOut, "closing the window waited for its check");
    // What the check delivers now has no window to go to, and goes nowhere.
    QTest::qWait(200);
}

ORLO_TEST_MAIN(tst_FrmArchiveBrowser)
#include "tst_frmarchivebrowser.moc"
