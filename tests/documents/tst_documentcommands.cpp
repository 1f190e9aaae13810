/*
 * Tests the Save, Open, OpenFile and Close commands of the main window against a temporary
 * directory, the working file, the settings and the application state. FileDialogs answers the
 * file dialogs in order and MessageBoxes answers and records message boxes, so each test scripts
 * the user and then checks how dialogs were set up, which messages appeared, the bytes written,
 * the AppState flags and the window's panel. Before each test init resets the state, removes
 * anything at WorkingFile() and builds a new window. Failure cases compare a DocumentSnapshot
 * before and after to show that nothing changed. A saved file holds ProtocolFormat::encode of the
 * text's Windows-1252 bytes with CRLF line ends, while the working file holds those plain bytes.
 */
#include "app/frmmain.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/bindmount.h"
#include "common/fakedesktop.h"
#include "common/messageboxes.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/documentcommands.h"
#include "documents/documentsnapshot.h"
#include "documents/documentstate.h"
#include "documents/protocolfiledialog.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "i18n/stringtable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
using Kind = FileChoice::Kind;

// Paths as AppState, the panel and the messages hold them, with the platform's separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Answers the file dialogs in order, recording how each was set up. An
// empty answer, or none left, cancels the dialog.
struct FileDialogs : FakeDesktop
{
    // Consumed front to back, one per dialog shown.
    QStringList answers;

    FileDialogs()
    {
        // Each dialog takes the next answer; an empty list returns an empty string, which the
        // commands treat as a cancelled dialog.
        answerFile = [this](const FileChoice &) { return answers.isEmpty() ? QString() : answers.takeFirst(); };
    }
    QList<Kind> kinds() const
    {
        QList<Kind> result;
        for (const FileChoice &choice : fileChoices)
            result << choice.kind;
        return result;
    }
};

// What a failed command must leave as it was.
} // namespace

class tst_DocumentCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveDoesNothingWithoutData();
    void dialogSettings();
    void qtDialogSetUp();
    void saveAsksBeforeCreatingAFile();
    void cancelledDialogsChangeNothing();
    void saveWritesTheProtocol();
    void emptyViewSavesAnEmptyFile();
    void completion_data();
    void completion();
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
    void openLoadsTheProtocol();
    void fileInTheRootDirectory();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void protocolsSurviveSaveOpenSave_data();
    void protocolsSurviveSaveOpenSave();
    void saveAfterOpenStartsInItsDirectory();
    void unsavedTextBeforeOpen();
    void openFileSkipsTheDialog();
    void closeReturnsToTheStartState();
    void closeAsksAboutUnsavedText();
    void saveRefusesTheArchiveFolder_data();
    void saveRefusesTheArchiveFolder();
    void saveAfterOpeningAnArchivedFile_data();
    void saveAfterOpeningAnArchivedFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    DocumentSnapshot state() const;
    // Text in the view as after a download: unsaved data.
    void downloaded(const QString &text);
    // The folder "archive" as the archive in force, with one read-only
    // protocol in it; returns that protocol's path.
    QString makeArchive();
    // Every file of the archive folder with its bytes.
    QMap<QString, QByteArray> archiveContent() const;

    // Replaced in every init, which deletes the previous test's directory with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Destroyed in cleanup, after DataUnsaved is cleared.
    std::unique_ptr<frmMain> m_window;
};

void tst_DocumentCommands::init()
{
    // Reset before the window is built, so the window starts from the empty state.
    resetAppState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Some tests leave a directory where the working file belongs, others a file; both are removed
    // so each test starts without one.
    QDir(WorkingFile()).removeRecursively();
    QFile::remove(WorkingFile());
    m_window = std::make_unique<frmMain>();
}

void tst_DocumentCommands::cleanup()
{
    appState().DataUnsaved = FlagFalse; // no question when the window goes
    m_window.reset();
    // Clears settings such as the archive folder from makeArchive, so no later test sees them.
    TestEnvironment::clearSettings();
}

DocumentSnapshot tst_DocumentCommands::state() const
{
    return documentSnapshot(*m_window);
}

void tst_DocumentCommands::downloaded(const QString &text)
{
    m_window->textView().setPlainText(text);
    // Marks the view's text as downloaded, which clears NoData and sets DataUnsaved.
    m_window->document().downloaded();
}

void tst_DocumentCommands::saveDoesNothingWithoutData()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    // Typed text alone does not clear NoData, so Save must refuse to write it.
    m_window->textView().setPlainText(QStringLiteral("typed before anything was downloaded"));
    const DocumentSnapshot before = state();
    // Refused before any dialog or message.
    QVERIFY(!SaveCommand(*m_window));
    QVERIFY(dialogs.fileChoices.isEmpty());
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(state() == before);
}

void tst_DocumentCommands::dialogSettings()
{
    FileDialogs dialogs;
    // The trailing separator matches what the commands store after a save or open.
    appState().WorkDir = native(m_dir->path() + QLatin1Char('/'));
    appState().NoData = FlagFalse;
    // With no answers queued both dialogs are cancelled; only their set-up is checked.
    SaveCommand(*m_window);
    OpenCommand(*m_window);
    QCOMPARE(dialogs.kinds(), (QList<Kind> { Kind::Save, Kind::Open }));

    const QString filter = QStringLiteral("(*.qvl) Quarnel Stelvo-Format (*.qvl)");
    const FileChoice &save = dialogs.fileChoices[0];
    // Titles come from the string table, so they follow the language in force.
    QCOMPARE(save.title, ResText(1003));
    QCOMPARE(save.directory, appState().WorkDir);
    QCOMPARE(save.filter, filter);
    QCOMPARE(save.defaultSuffix, QStringLiteral("qvl"));
    QVERIFY(save.filterDetailsHidden);
    // The existing comment holds; Open, by contrast, must not ask for confirmation.
    QVERIFY(save.confirmNewFile); // asks before creating a file, not only before replacing one
    const FileChoice &open = dialogs.fileChoices[1];
    QCOMPARE(open.title, ResText(1001));
    QCOMPARE(open.directory, appState().WorkDir);
    QCOMPARE(open.filter, filter);
    // Open sets no default suffix, so a typed name is looked up as written.
    QCOMPARE(open.defaultSuffix, QString());
    QVERIFY(!open.confirmNewFile);
}

void tst_DocumentCommands::qtDialogSetUp()
{
    QFileDialog dialog;
    // Qt's own dialog is needed so its file type box can be found by object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ProtocolFileDialog::forSave(m_dir->path()).configure(dialog);
    QCOMPARE(dialog.windowTitle(), ResText(1003));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.directory().absolutePath(), QDir(m_dir->path()).absolutePath());
    QCOMPARE(dialog.nameFilters(), QStringList { QStringLiteral("(*.qvl) Quarnel Stelvo-Format (*.qvl)") });
    // The dialog's own overwrite question stays on; the commands rely on it for names typed in
    // full.
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // One file type, shown by its description alone.
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->itemText(0), QStringLiteral("(*.qvl) Quarnel Stelvo-Format"));
    // A typed name without extension gets the default suffix.
    dialog.selectFile(QStringLiteral("report"));
    QCOMPARE(dialog.selectedFiles().value(0), QDir(m_dir->path()).filePath(QStringLiteral("report.qvl")));
    dialog.selectFile(QStringLiteral("report.txt"));
    // The dialog keeps a different extension; appending .qvl to it is the command's job, tested in
    // completion.
    QCOMPARE(dialog.selectedFiles().value(0), QDir(m_dir->path()).filePath(QStringLiteral("report.txt")));

    QFileDialog openDialog;
    openDialog.setOption(QFileDialog::DontUseNativeDialog);
    ProtocolFileDialog::forOpen(m_dir->path()).configure(openDialog);
    QCOMPARE(openDialog.windowTitle(), ResText(1001));
    QCOMPARE(openDialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(openDialog.fileMode(), QFileDialog::ExistingFile);
}

void tst_DocumentCommands::saveAsksBeforeCreatingAFile()
{
    // German is set to check the translated title and text, and English is restored afterwards for
    // the other tests.
    appState().LangOffset = OffsetGerman;
    MessageBoxes boxes;
    // No and then Yes; confirmCreation returns true only for Yes.
    boxes.answers = { QMessageBox::No, QMessageBox::Yes };
    QVERIFY(!ProtocolFileDialog::confirmCreation(nullptr, QStringLiteral("/tmp/neu.qvl")));
    QVERIFY(ProtocolFileDialog::confirmCreation(nullptr, QStringLiteral("/tmp/neu.qvl")));
    QCOMPARE(boxes.titles.value(0), QStringLiteral("Achtung!"));
    QCOMPARE(boxes.texts.value(0),
        QStringLiteral("%1 ist nicht vorhanden.\r\nDatei erstellen?").arg(QDir::toNativeSeparators("/tmp/neu.qvl")));
    appState().LangOffset = OffsetEnglish;
}

void tst_DocumentCommands::cancelledDialogsChangeNothing()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(QStringLiteral("text"));
    // DataUnsaved is cleared so Open asks no question and goes straight to its dialog.
    appState().DataUnsaved = FlagFalse;
    const DocumentSnapshot before = state();
    QVERIFY(!SaveCommand(*m_window));
    OpenCommand(*m_window);
    // Both dialogs were shown and cancelled, with no message.
    QCOMPARE(dialogs.fileChoices.size(), 2);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(state() == before);
}

void tst_DocumentCommands::saveWritesTheProtocol()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    // Letters with Windows-1252 codes, LF line ends and a page-break line.
    downloaded(QStringLiteral("Schweißprotokoll\nNaht 1: 12 µm, 350 °C\n\f\nNaht 2"));
    const QString target = path(QStringLiteral("report.qvl"));
    dialogs.answers << target;
    QVERIFY(SaveCommand(*m_window));
    QVERIFY(boxes.texts.isEmpty());
    // The LF line ends of the view become CRLF in the bytes written.
    const QByteArray plain
        = toCp1252(QStringLiteral("Schweißprotokoll\r\nNaht 1: 12 µm, 350 °C\r\n\f\r\nNaht 2")).bytes;
    QCOMPARE(contentOf(target), ProtocolFormat::encode(plain).bytes);
    // The working file receives the same text unencoded.
    QCOMPARE(contentOf(WorkingFile()), plain);
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(appState().CurrentFile, native(target));
    // WorkDir becomes the saved file's folder with a trailing separator.
    QCOMPARE(appState().WorkDir, native(m_dir->path() + QLatin1Char('/')));
    QCOMPARE(m_window->documentPanel(), native(target));
}

void tst_DocumentCommands::emptyViewSavesAnEmptyFile()
{
    FileDialogs dialogs;
    downloaded(QString());
    dialogs.answers << path(QStringLiteral("empty.qvl"));
    QVERIFY(SaveCommand(*m_window));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("empty.qvl"))));
    // An empty view writes a file of zero bytes rather than refusing.
    QCOMPARE(QFileInfo(path(QStringLiteral("empty.qvl"))).size(), 0);
}

void tst_DocumentCommands::completion_data()
{
    QTest::addColumn<QString>("confirmed"); // the name the dialog returns
    QTest::addColumn<QString>("existing"); // a file there before, or empty
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QString>("saved"); // the file written, or empty
    QTest::addColumn<int>("dialogs");

    using Answers = QList<QMessageBox::StandardButton>;
    // A name without extension is completed to report.qvl; nothing existed there, so nothing is
    // asked.
    QTest::newRow("report") << "report"
                            << "" << Answers {} << "report.qvl" << 1;
    // A name the dialog returned complete is written without a further question, since the dialog
    // confirmed it already.
    QTest::newRow("report.qvl") << "report.qvl"
                                << "report.qvl" << Answers {} << "report.qvl" << 1;
    // An upper-case .QVL counts as the extension: nothing is appended and the spelling is kept.
    QTest::newRow("REPORT.QVL keeps its name") << "REPORT.QVL"
                                               << "REPORT.QVL" << Answers {} << "REPORT.QVL" << 1;
    // Any other extension gets .qvl appended, giving report.txt.qvl.
    QTest::newRow("report.txt") << "report.txt"
                                << "" << Answers {} << "report.txt.qvl" << 1;
    // The completed name exists and the dialog never confirmed it, so the command asks; Yes
    // replaces it.
    QTest::newRow("report.txt, completed name exists, Yes")
        << "report.txt"
        << "report.txt.qvl" << Answers { QMessageBox::Yes } << "report.txt.qvl" << 1;
    // No shows the save dialog again, which cancels for lack of answers, so nothing is written and
    // the file keeps its content.
    QTest::newRow("report.txt, completed name exists, No")
        << "report.txt"
        << "report.txt.qvl" << Answers { QMessageBox::No } << "" << 2;
}

void tst_DocumentCommands::completion()
{
    QFETCH(QString, confirmed);
    QFETCH(QString, existing);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QString, saved);
    QFETCH(int, dialogs);

    FileDialogs fileDialogs;
    MessageBoxes boxes;
    boxes.answers = answers;
    downloaded(QStringLiteral("text"));
    // The typed name itself is never touched when ".qvl" is appended.
    put(path(QStringLiteral("report.txt")), "a text file");
    if (!existing.isEmpty())
        put(path(existing), "existing");
    fileDialogs.answers << path(confirmed);

    // SaveCommand returns true only when a file was written.
    QCOMPARE(SaveCommand(*m_window), !saved.isEmpty());
    QCOMPARE(fileDialogs.fileChoices.size(), dialogs);
    QCOMPARE(contentOf(path(QStringLiteral("report.txt"))), QByteArray("a text file"));
    if (answers.isEmpty()) {
        QVERIFY(boxes.texts.isEmpty());
    } else {
        // Exactly one question, naming the existing completed path.
        QCOMPARE(boxes.texts, QStringList { ResText(1090).arg(native(path(existing))) });
    }
    if (saved.isEmpty()) {
        QCOMPARE(contentOf(path(existing)), QByteArray("existing"));
        // A save declined leaves the text marked unsaved.
        QCOMPARE(appState().DataUnsaved, FlagTrue);
    } else {
        QCOMPARE(contentOf(path(saved)), ProtocolFormat::encode("text").bytes);
        QCOMPARE(appState().CurrentFile, native(path(saved)));
        // Exactly one protocol file of that name, spelt as saved.
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).contains(saved));
    }
}

// The ways a save is made to fail; each row picks one.
enum class Breakage {
    MissingDirectory,
    InsideARegularFile,
    WorkingFileAsTarget,
    WorkingFileUnwritable,
    NoWindows1252Code,
    Unstorable
};
Q_DECLARE_METATYPE(Breakage)

void tst_DocumentCommands::failedSaveLosesNothing_data()
{
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The data rows cannot name the temporary directory, which init makes anew for each row, so
    // the test puts the real path in place of this placeholder.
    const QString dir = QStringLiteral("<dir>");
    QTest::newRow("missing directory") << Breakage::MissingDirectory << "ok"
                                       << ResText(1087).arg(native(dir + "/missing/new.qvl"));
    QTest::newRow("path inside a regular file")
        << Breakage::InsideARegularFile << "ok" << ResText(1087).arg(native(dir + "/old.qvl/new.qvl"));
    QTest::newRow("working file as target")
        << Breakage::WorkingFileAsTarget << "ok" << ResText(1087).arg(native(WorkingFile()));
    QTest::newRow("working file cannot be written")
        << Breakage::WorkingFileUnwritable << "ok" << ResText(1086).arg(native(WorkingFile()));
    QTest::newRow("character without a Windows-1252 code")
        << Breakage::NoWindows1252Code << "first\nsecond Ω" << ResText(1089).arg(2).arg(8);
    QTest::newRow("character that scrambles into a line end")
        << Breakage::Unstorable << "first\n\nab¢" << ResText(1089).arg(3).arg(3);
}

void tst_DocumentCommands::failedSaveLosesNothing()
{
    QFETCH(Breakage, breakage);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const QString dir = m_dir->path();
    const QString old = path(QStringLiteral("old.qvl"));
    // An earlier protocol that every failure must leave intact; rows that do not change the target
    // try to save over it.
    const QByteArray oldContent = ProtocolFormat::encode("an earlier protocol\r\n").bytes;
    put(old, oldContent);
    QString target = old;
    switch (breakage) {
    case Breakage::MissingDirectory:
        // A folder that does not exist.
        target = dir + QStringLiteral("/missing/new.qvl");
        break;
    case Breakage::InsideARegularFile:
        // A path that treats a regular file as a folder.
        target = old + QStringLiteral("/new.qvl");
        break;
    case Breakage::WorkingFileAsTarget:
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows, an ordinary file to the file functions; "
              "a symbolic link needs a privilege users lack");
#endif
        // A symbolic link to the working file; its name already ends in .qvl, so no completion
        // changes the target.
        target = path(QStringLiteral("temp.tmp.qvl"));
        put(WorkingFile(), "");
        QVERIFY(QFile::link(WorkingFile(), target));
        break;
    case Breakage::WorkingFileUnwritable:
        // A directory in the working file's place makes writing the working file fail.
        QVERIFY(QDir().mkpath(WorkingFile()));
        break;
    case Breakage::NoWindows1252Code:
    case Breakage::Unstorable:
        break;
    }

    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(text);
    // A protocol opened from a file, then changed.
    m_window->document().loadedFromFile(QStringLiteral("/earlier/file.qvl"));
    m_window->document().edited(true);
    const DocumentSnapshot before = state();
    dialogs.answers << target;

    // Save fails, so the call returns false, yet the earlier state must hold.
    QVERIFY(!SaveCommand(*m_window));
    QVERIFY(!boxes.texts.isEmpty());
    // The system adds its reason on a line of its own below the file.
    const QString shown = boxes.texts.last();
    const QString expected = QString(message).replace(QStringLiteral("<dir>"), native(dir));
    // Either the message exactly or the message followed by the system's reason after a CRLF.
    QVERIFY2(shown == expected || shown.startsWith(expected + QStringLiteral("\r\n")), qPrintable(shown));
    // Every failure uses the same title.
    QCOMPARE(boxes.titles.last(), ResText(1071));
    QVERIFY(state() == before);
    QCOMPARE(contentOf(old), oldContent);
    // Hidden and system files are listed too, so any temporary or partial file left behind would
    // show.
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The link made by the test itself is not a leftover.
    left.removeAll(QStringLiteral("temp.tmp.qvl"));
    QCOMPARE(left, QStringList { QStringLiteral("old.qvl") });
}

void tst_DocumentCommands::openLoadsTheProtocol()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    const QString source = path(QStringLiteral("in.qvl"));
    // Windows-1252 bytes with CRLF line ends and a page-break line.
    const QByteArray plain = toCp1252(QStringLiteral("Protokoll\r\n\f\r\nÄÖÜ µ °\r\n")).bytes;
    put(source, ProtocolFormat::encode(plain).bytes);
    // A stale working file, which opening must replace with the opened text.
    put(WorkingFile(), "left by an earlier run");
    dialogs.answers << source;

    OpenCommand(*m_window);
    QVERIFY(boxes.texts.isEmpty());
    // The view shows the decoded text with its CRLF line ends.
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("Protokoll\r\n\f\r\nÄÖÜ µ °\r\n"));
    QCOMPARE(contentOf(WorkingFile()), plain);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().CurrentFile, native(source));
    QCOMPARE(appState().WorkDir, native(m_dir->path() + QLatin1Char('/')));
    QCOMPARE(m_window->documentPanel(), native(source));
}

// The dialogs start in "/" afterwards, not in "//" (on Windows in the
// drive's root, "C:\", not "C:\\").
void tst_DocumentCommands::fileInTheRootDirectory()
{
    // The folder of "/x" is the root, a drive's root on Windows, in native form.
    const QString root = native(QFileInfo(QStringLiteral("/x")).absolutePath());
    // A file made directly in the root directory.
    QTemporaryFile source(QStringLiteral("/orlo-test-XXXXXX.qvl"));
    if (!source.open())
        QSKIP("this process may not create files in the root directory");
    source.write(ProtocolFormat::encode("text").bytes);
    source.close();
    MessageBoxes boxes;
    FileDialogs dialogs;
    // Opened and then saved over, each dialog answered with the same file.
    dialogs.answers << source.fileName() << source.fileName();

    OpenCommand(*m_window);
    QCOMPARE(appState().CurrentFile, native(source.fileName()));
    // WorkDir is the root itself, with no doubled separator.
    QCOMPARE(appState().WorkDir, root);
    SaveCommand(*m_window);
    QCOMPARE(dialogs.fileChoices.size(), 2);
    // The save dialog starts in that root as stored.
    QCOMPARE(dialogs.fileChoices[1].directory, root);
    QCOMPARE(appState().WorkDir, root);
#ifndef Q_OS_WIN
    // Only Wine lets this test make a file in a drive's root (Z:\, the Unix
    // root), and then refuses to replace it ("Access denied"); the folders
    // above are what this test is about.
    QCOMPARE(boxes.texts, QStringList());
#endif
}

void tst_DocumentCommands::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("workingFileBlocked");
    QTest::addColumn<int>("message");
    // A missing file and a directory of that name both give the same message naming the chosen
    // path.
    QTest::newRow("missing file") << "missing.qvl" << false << 1088;
    QTest::newRow("a directory") << "folder.qvl" << false << 1088;
    // A good protocol whose working file cannot be written gives the other message, naming the
    // working file.
    QTest::newRow("working file cannot be written") << "good.qvl" << true << 1086;
}

void tst_DocumentCommands::failedOpenChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, workingFileBlocked);
    QFETCH(int, message);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.qvl"))));
    put(path(QStringLiteral("good.qvl")), ProtocolFormat::encode("good").bytes);
    if (workingFileBlocked)
        QVERIFY(QDir().mkpath(WorkingFile()));

    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(QStringLiteral("the text in the view"));
    // Cleared so Open asks no question first.
    appState().DataUnsaved = FlagFalse;
    const DocumentSnapshot before = state();
    dialogs.answers << path(name);
    OpenCommand(*m_window);
    QCOMPARE(boxes.texts.size(), 1);
    const QString where = native(workingFileBlocked ? WorkingFile() : path(name));
    // startsWith because the system may add its reason after the message.
    QVERIFY2(boxes.texts[0].startsWith(ResText(qint16(message)).arg(where)), qPrintable(boxes.texts[0]));
    QVERIFY(state() == before);
}

void tst_DocumentCommands::protocolsSurviveSaveOpenSave_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reopened");
    // LF line ends typed in the view come back as CRLF after the round trip.
    QTest::newRow("umlauts, micro and degree, typed") << "Prüfung Naht 3: ÄÖÜäöüß\nDicke 40 µm, 20 °C ± 2\n"
                                                      << "Prüfung Naht 3: ÄÖÜäöüß\r\nDicke 40 µm, 20 °C ± 2\r\n";
    QTest::newRow("Spanish and Italian letters") << "¿Soldadura? ñÑçÇ áéíóú àèìòù ÁÉÍÓÚ ÀÈÌÒÙ ² ³"
                                                 << "¿Soldadura? ñÑçÇ áéíóú àèìòù ÁÉÍÓÚ ÀÈÌÒÙ ² ³\r\n";
    // Bytes 160, 254 and 128 decode to no-break space, þ and € and must come back the same.
    QTest::newRow("downloaded high codes and no-break space") << QStringLiteral(
        "Code 160:\u00a0 254:\u00fe 128:\u20ac") << QStringLiteral("Code 160:\u00a0 254:\u00fe 128:\u20ac\r\n");
    // A last line without a line break gets one.
    QTest::newRow("last line without line break") << "a\nb"
                                                  << "a\r\nb\r\n";
    // A form feed inside a line is kept where it is.
    QTest::newRow("page-break lines with other characters") << "page 1\n\f\nend of 2\fstart of 3\npage 3"
                                                            << "page 1\r\n\f\r\nend of 2\fstart of 3\r\npage 3\r\n";
    QTest::newRow("empty lines") << "\n\na\n\n"
                                 << "\r\n\r\na\r\n\r\n";
}

void tst_DocumentCommands::protocolsSurviveSaveOpenSave()
{
    QFETCH(QString, text);
    QFETCH(QString, reopened);
    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(text);
    // Three answers: save to first.qvl, open it, save to second.qvl.
    dialogs.answers << path(QStringLiteral("first.qvl")) << path(QStringLiteral("first.qvl"))
                    << path(QStringLiteral("second.qvl"));
    QVERIFY(SaveCommand(*m_window));
    OpenCommand(*m_window);
    QCOMPARE(m_window->textView().wholeText(), reopened);
    QVERIFY(SaveCommand(*m_window));
    QVERIFY(boxes.texts.isEmpty());
    // The reopened text saves to the same bytes, so a second round trip changes nothing.
    QCOMPARE(contentOf(path(QStringLiteral("second.qvl"))), contentOf(path(QStringLiteral("first.qvl"))));
}

void tst_DocumentCommands::saveAfterOpenStartsInItsDirectory()
{
    FileDialogs dialogs;
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
    const QString source = path(QStringLiteral("sub/in.qvl"));
    put(source, ProtocolFormat::encode("x").bytes);
    // WorkDir starts at the temporary root, which is not where the opened file lies.
    appState().WorkDir = native(m_dir->path() + QLatin1Char('/'));
    dialogs.answers << source << path(QStringLiteral("sub/out.qvl"));
    OpenCommand(*m_window);
    QVERIFY(SaveCommand(*m_window));
    // After opening sub/in.qvl the save dialog starts in sub.
    QCOMPARE(dialogs.fileChoices[1].directory, native(path(QStringLiteral("sub/"))));
    QCOMPARE(m_window->documentPanel(), native(path(QStringLiteral("sub/out.qvl"))));
}

void tst_DocumentCommands::unsavedTextBeforeOpen()
{
    const QString source = path(QStringLiteral("in.qvl"));
    put(source, ProtocolFormat::encode("opened").bytes);
    {
        // Cancel: no dialog at all.
        FileDialogs dialogs;
        MessageBoxes boxes;
        // Cancel at the unsaved-text question stops Open before any file dialog.
        boxes.answers << QMessageBox::Cancel;
        downloaded(QStringLiteral("downloaded"));
        OpenCommand(*m_window);
        QCOMPARE(boxes.texts, QStringList { ResText(1070) });
        QVERIFY(dialogs.fileChoices.isEmpty());
        QCOMPARE(appState().DataUnsaved, FlagTrue);
    }
    {
        // Yes: the save dialog comes first, then the open dialog.
        FileDialogs dialogs;
        MessageBoxes boxes;
        // Yes runs a save first, using the first file answer, and then the open dialog.
        boxes.answers << QMessageBox::Yes;
        dialogs.answers << path(QStringLiteral("saved.qvl")) << source;
        OpenCommand(*m_window);
        QCOMPARE(dialogs.kinds(), (QList<Kind> { Kind::Save, Kind::Open }));
        QCOMPARE(contentOf(path(QStringLiteral("saved.qvl"))), ProtocolFormat::encode("downloaded").bytes);
        QCOMPARE(m_window->textView().wholeText(), QStringLiteral("opened\r\n"));
    }
    {
        // Open and Close ask nothing while nothing is unsaved.
        FileDialogs dialogs;
        MessageBoxes boxes;
        dialogs.answers << source;
        // After that open the text counts as saved, so neither Open nor Close asks.
        OpenCommand(*m_window);
        CloseCommand(*m_window);
        QVERIFY(boxes.texts.isEmpty());
    }
}

void tst_DocumentCommands::openFileSkipsTheDialog()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    const QString source = path(QStringLiteral("given.qvl"));
    put(source, ProtocolFormat::encode("given\r\n").bytes);
    downloaded(QStringLiteral("unsaved"));
    // Cancel keeps the unsaved text; No drops it and opens the file without any file dialog.
    boxes.answers << QMessageBox::Cancel << QMessageBox::No;
    OpenFileCommand(*m_window, source);
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("unsaved"));
    OpenFileCommand(*m_window, source);
    QCOMPARE(boxes.texts, (QStringList { ResText(1070), ResText(1070) }));
    QVERIFY(dialogs.fileChoices.isEmpty());
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("given\r\n"));
    QCOMPARE(appState().CurrentFile, native(source));
}

void tst_DocumentCommands::closeReturnsToTheStartState()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(QStringLiteral("text"));
    appState().DataUnsaved = FlagFalse;
    // Close must keep the folder of the last file.
    appState().WorkDir = QStringLiteral("/last/dir/");
    CloseCommand(*m_window);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(m_window->textView().wholeText(), QString());
    QCOMPARE(appState().NoData, FlagTrue);
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    // The panel returns to its start text, string table entry 1077.
    QCOMPARE(m_window->documentPanel(), ResText(1077));
    QCOMPARE(appState().WorkDir, QStringLiteral("/last/dir/"));
    // A later Save cannot write the empty view over a protocol.
    QVERIFY(!SaveCommand(*m_window));
    QVERIFY(dialogs.fileChoices.isEmpty());
}

void tst_DocumentCommands::closeAsksAboutUnsavedText()
{
    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(QStringLiteral("text"));
    // The same pattern for Close: Cancel keeps the text, No discards it.
    boxes.answers << QMessageBox::Cancel << QMessageBox::No;
    CloseCommand(*m_window);
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("text"));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    CloseCommand(*m_window);
    QCOMPARE(boxes.texts, (QStringList { ResText(1070), ResText(1070) }));
    QCOMPARE(m_window->textView().wholeText(), QString());
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    // Nothing is left to ask about.
    CloseCommand(*m_window);
    // Still two: the third Close asked nothing.
    QCOMPARE(boxes.texts.size(), 2);
}

QString tst_DocumentCommands::makeArchive()
{
    const QString archive = path(QStringLiteral("archive"));
    // An empty path tells the caller the folder could not be made.
    if (!QDir().mkpath(archive))
        return {};
    const QString archived = archive + QStringLiteral("/2026-01-05_06-00-00_COM1.qvl");
    put(archived, ProtocolFormat::encode("archived\r\n").bytes);
    // Only read bits are set on the archived file.
    QFile::setPermissions(archived, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The setting makes this folder the archive the commands guard.
    WriteSetting(SettingKeys::ArchiveFolder, archive);
    return archived;
}

QMap<QString, QByteArray> tst_DocumentCommands::archiveContent() const
{
    QMap<QString, QByteArray> files;
    const QDir archive(path(QStringLiteral("archive")));
    // Hidden files are included, so a hidden file left in the archive would show.
    for (const QString &name : archive.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, contentOf(archive.filePath(name)));
    return files;
}

void tst_DocumentCommands::saveRefusesTheArchiveFolder_data()
{
    QTest::addColumn<QString>("chosen"); // in the temporary folder
    QTest::addColumn<QString>("refused"); // the file the message names
    // The refused path named in the message is the chosen one, except where the command completed
    // it with .qvl.
    QTest::newRow("a new file") << "archive/new.qvl"
                                << "archive/new.qvl";
    QTest::newRow("an archived file") << "archive/2026-01-05_06-00-00_COM1.qvl"
                                      << "archive/2026-01-05_06-00-00_COM1.qvl";
    QTest::newRow("a name completed with .qvl") << "archive/typed.txt"
                                                << "archive/typed.txt.qvl";
    // A path through other folders and dot components is still recognised as the archive and is
    // shown as typed.
    QTest::newRow("another path") << "own/../archive/./new.qvl"
                                  << "own/../archive/./new.qvl";
    // A symbolic link to the archive folder.
    QTest::newRow("a link to the folder") << "archive-link/new.qvl"
                                          << "archive-link/new.qvl";
    // A link elsewhere that points at an archived file.
    QTest::newRow("a link to an archived file") << "own/link.qvl"
                                                << "own/link.qvl";
    // A link to a file that does not yet exist in the archive; saving through it would create one
    // there.
    QTest::newRow("a link to a new file there") << "own/dangling.qvl"
                                                << "own/dangling.qvl";
    // Another path to the same folder, which no text comparison reveals.
    QTest::newRow("a new file, through a bind mount") << "bind/new.qvl"
                                                      << "bind/new.qvl";
    QTest::newRow("an archived file, through a bind mount") << "bind/2026-01-05_06-00-00_COM1.qvl"
                                                            << "bind/2026-01-05_06-00-00_COM1.qvl";
}

// Save into the archive folder, under whatever name, says why not and shows
// the dialog again, away from the archive; the archive stays as it was.
void tst_DocumentCommands::saveRefusesTheArchiveFolder()
{
    QFETCH(QString, chosen);
    QFETCH(QString, refused);
    const QString archived = makeArchive();
    QVERIFY(QDir().mkpath(path(QStringLiteral("own"))));
    // All links are made for every row, though each row uses at most one.
    QVERIFY(QFile::link(path(QStringLiteral("archive")), path(QStringLiteral("archive-link"))));
    QVERIFY(QFile::link(archived, path(QStringLiteral("own/link.qvl"))));
    QVERIFY(QFile::link(path(QStringLiteral("archive/new.qvl")), path(QStringLiteral("own/dangling.qvl"))));
    // Mounts the archive at bind; ok() is false without root, and only the bind rows are skipped
    // then.
    const BindMount bind(path(QStringLiteral("archive")), path(QStringLiteral("bind")));
    if (chosen.startsWith(QLatin1String("bind/")) && !bind.ok())
        QSKIP("a bind mount needs root");
#ifdef Q_OS_WIN
    if (QByteArray(QTest::currentDataTag()).startsWith("a link"))
        QSKIP("QFile::link makes a shortcut on Windows, an ordinary file to the file functions; "
              "a symbolic link needs a privilege users lack");
#endif
    const QMap<QString, QByteArray> before = archiveContent();
    const QString own = native(path(QStringLiteral("own/")));
    // The user's own folder, where the retry dialog must start.
    appState().WorkDir = own;

    FileDialogs dialogs;
    MessageBoxes boxes;
    downloaded(QStringLiteral("downloaded text"));
    // The first answer is refused; the second, in the own folder, is saved.
    dialogs.answers << path(chosen) << path(QStringLiteral("own/saved.qvl"));
    // Save runs through the window's menu action named mnuFileSave.
    m_window->findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();

    // One message only, naming the refused path.
    QCOMPARE(boxes.texts, QStringList { ResText(1286).arg(native(path(refused))) });
    QCOMPARE(dialogs.kinds(), (QList<Kind> { Kind::Save, Kind::Save }));
    QCOMPARE(dialogs.fileChoices[1].directory, own);
    // No file in the archive was added, removed or changed.
    QCOMPARE(archiveContent(), before);
    QCOMPARE(contentOf(path(QStringLiteral("own/saved.qvl"))), ProtocolFormat::encode("downloaded text").bytes);
    QCOMPARE(appState().CurrentFile, native(path(QStringLiteral("own/saved.qvl"))));
    // The retry succeeded, so the text counts as saved.
    QCOMPARE(appState().DataUnsaved, FlagFalse);
}

void tst_DocumentCommands::saveAfterOpeningAnArchivedFile_data()
{
    QTest::addColumn<QString>("archive"); // the path the archive folder is reached by
    QTest::newRow("its own path") << "archive";
    QTest::newRow("a bind mount") << "bind";
}

// After an archived file was opened, Save starts in the user's own folder
// from before; where that is the archive too, in the user's documents.
void tst_DocumentCommands::saveAfterOpeningAnArchivedFile()
{
    QFETCH(QString, archive);
    const QString archived = makeArchive();
    // Mounts the archive at bind for the second row; skipped without root.
    const BindMount bind(path(QStringLiteral("archive")), path(QStringLiteral("bind")));
    if (archive == QLatin1String("bind") && !bind.ok())
        QSKIP("a bind mount needs root");
    // The archived protocol, reached through the folder or through the mount.
    const QString opened = path(archive + QLatin1Char('/') + QFileInfo(archived).fileName());
    const QString own = native(path(QStringLiteral("own/")));
    appState().WorkDir = own;
    FileDialogs dialogs;
    MessageBoxes boxes;
    OpenFileCommand(*m_window, opened);
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("archived\r\n"));
    QCOMPARE(appState().CurrentFile, native(opened));
    // Opening from the archive leaves WorkDir at the user's folder.
    QCOMPARE(appState().WorkDir, own);
    // First save: no answers are queued, so the dialog is only shown and cancelled.
    m_window->findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();

    // WorkDir itself now points into the archive, by its own path or the mount.
    appState().WorkDir = native(path(archive + QLatin1Char('/')));
    m_window->findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();
    QCOMPARE(dialogs.kinds(), (QList<Kind> { Kind::Save, Kind::Save }));
    QCOMPARE(dialogs.fileChoices[0].directory, own);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!documents.isEmpty());
    // Then the save dialog starts in the user's documents folder instead.
    QCOMPARE(dialogs.fileChoices[1].directory, documents);
    // Neither save asked anything, as both dialogs were cancelled.
    QVERIFY(boxes.texts.isEmpty());
}

ORLO_TEST_MAIN(tst_DocumentCommands)
#include "tst_documentcommands.moc"
