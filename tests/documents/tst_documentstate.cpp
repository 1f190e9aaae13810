// The one owner of the document's state: each event sets the flags, the file
// and the folder, and what panel 1 names, whatever came before it.
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/bindmount.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/documentstate.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

namespace {
using Event = std::function<void(DocumentState &)>;

// The file every "loaded" event opens; the rows expect it, and its folder, in the form that shown
// and shownFolder give.
const QString Earlier = QStringLiteral("/earlier/weld.qvl");

// How the program names a file and a folder: absolute and native. On Windows
// a path from the root gets the current drive ("Z:\\earlier\\weld.qvl" under
// Wine); elsewhere these are the paths themselves.
QString shown(const QString &file)
{
    // QFileInfo resolves the path against the current folder only when it is relative, so
    // "/earlier/weld.qvl" keeps its components and toNativeSeparators just turns '/' into the
    // platform's separator.
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}
// Appending "x" makes absolutePath return the folder itself: "/earlier/" gives "/earlier/x", then
// "/earlier", and the separator is added back to give "/earlier/".
QString shownFolder(const QString &folder)
{
    // QDir takes "/earlier" for absolute on Windows too; QFileInfo adds the drive.
    QString shown = QDir::toNativeSeparators(QFileInfo(folder + QStringLiteral("x")).absolutePath());
    // For the root, "/" gives "/x", then "/", which already ends in a separator; without this
    // check the root row would expect "//".
    if (!shown.endsWith(QDir::separator()))
        shown += QDir::separator();
    return shown;
}
} // namespace

// Lets QTest hold Event values, and the QList<Event> column built from them, in its data rows.
Q_DECLARE_METATYPE(Event)

class tst_DocumentState : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every row, so no row sees flags or a folder left by the one before; "/start/" is
    // the folder expected by rows that never name a file.
    void init()
    {
        resetAppState();
        appState().WorkDir = QStringLiteral("/start/");
    }

    // Each row lists events applied in order to one fresh DocumentState, then the global state and
    // panel expected afterwards.
    void events_data()
    {
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<Flag>("noData");
        QTest::addColumn<Flag>("dataUnsaved");
        QTest::addColumn<QString>("currentFile");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<QString>("panel"); // a file's path, or a state word's id
        QTest::addColumn<bool>("fileEdited");

        const Event started = [](DocumentState &d) { d.started(); };
        const Event loaded = [](DocumentState &d) { d.loadedFromFile(Earlier); };
        const Event text = [](DocumentState &d) { d.openedAsText(QStringLiteral("/texts/decoded.txt")); };
        const Event downloaded = [](DocumentState &d) { d.downloaded(); };
        const Event saved = [](DocumentState &d) { d.savedAs(QStringLiteral("/saved/out.qvl")); };
        const Event closed = [](DocumentState &d) { d.closed(); };
        const Event typed = [](DocumentState &d) { d.edited(true); };
        const Event emptied = [](DocumentState &d) { d.edited(false); };
        // The panel's state words come through ResText, so the rows compare against whatever the
        // string table returns for the current language.
        const QString noData = ResText(1077), notSaved = ResText(1076);

        QTest::newRow("start") << QList { started } << FlagTrue << FlagFalse << ""
                               << "/start/" << noData << false;
        QTest::newRow("opened") << QList { started, loaded } << FlagFalse << FlagFalse << shown(Earlier)
                                << shownFolder("/earlier/") << shown(Earlier) << false;
        QTest::newRow("opened, edited") << QList { started, loaded, typed } << FlagFalse << FlagTrue << shown(Earlier)
                                        << shownFolder("/earlier/") << shown(Earlier) << true;
        // Opening as text clears the current file, marks the data unsaved and still moves the
        // folder to the text's folder.
        QTest::newRow("opened as text: no file name") << QList { started, loaded, text } << FlagFalse << FlagTrue << ""
                                                      << shownFolder("/texts/") << notSaved << false;
        // The panel shows the unsaved word while CurrentFile stays, so panel().isFile is false
        // here even though a file is current.
        QTest::newRow("downloaded over a file: the file stays current")
            << QList { started, loaded, downloaded } << FlagFalse << FlagTrue << shown(Earlier)
            << shownFolder("/earlier/") << notSaved << false;
        QTest::newRow("downloaded, saved")
            << QList { started, downloaded, saved } << FlagFalse << FlagFalse << shown("/saved/out.qvl")
            << shownFolder("/saved/") << shown("/saved/out.qvl") << false;
        // Closing sets NoData but keeps the last file and its folder for the next dialog.
        QTest::newRow("opened, closed") << QList { started, loaded, closed } << FlagTrue << FlagFalse << shown(Earlier)
                                        << shownFolder("/earlier/") << noData << false;
        QTest::newRow("typed into the empty view") << QList { started, typed } << FlagFalse << FlagTrue << ""
                                                   << "/start/" << notSaved << false;
        QTest::newRow("typed, then emptied") << QList { started, typed, emptied } << FlagFalse << FlagTrue << ""
                                             << "/start/" << notSaved << false;
        // An empty edit after Close marks the data unsaved, yet NoData stays true and the panel
        // keeps the no-data word.
        QTest::newRow("an edit that leaves the view empty after Close")
            << QList { started, loaded, closed, emptied } << FlagTrue << FlagTrue << shown(Earlier)
            << shownFolder("/earlier/") << noData << false;
        QTest::newRow("the root folder keeps one separator")
            << QList<Event> { started, [](DocumentState &d) { d.savedAs(QStringLiteral("/top.qvl")); } } << FlagTrue
            << FlagFalse << shown("/top.qvl") << shownFolder("/") << shown("/top.qvl") << false;
    }
    // Every event must emit changed exactly once, even when it leaves the state as it was, such as
    // the empty edit after Close.
    void events()
    {
        QFETCH(QList<Event>, events);
        DocumentState document;
        QSignalSpy changed(&document, &DocumentState::changed);
        for (const Event &event : events)
            event(document);
        QCOMPARE(changed.size(), events.size());
        const AppState &state = appState();
        QTEST(state.NoData, "noData");
        QTEST(state.DataUnsaved, "dataUnsaved");
        QTEST(state.CurrentFile, "currentFile");
        QTEST(state.WorkDir, "workDir");
        QTEST(document.panel().text, "panel");
        // isFile must follow the text: after "opened, closed" the panel shows the no-data word
        // while CurrentFile is still shown(Earlier), so isFile is false.
        QCOMPARE(document.panel().isFile, document.panel().text == state.CurrentFile);
        QTEST(document.panel().fileEdited, "fileEdited");
    }

    // WorkDir between runs: unchanged even when the folder is gone.
    void workDirOutlivesTheRun()
    {
        // With no stored setting, restoreWorkDir falls back to the program's own folder.
        TestEnvironment::clearSettings();
        DocumentState::restoreWorkDir();
        QCOMPARE(appState().WorkDir, QCoreApplication::applicationDirPath());
        // A folder that no longer exists is stored and restored unchanged, not replaced.
        appState().WorkDir = QStringLiteral("/no/such/folder/");
        DocumentState::storeWorkDir();
        // Resetting between store and restore makes the second value come from the settings, not
        // from memory.
        resetAppState();
        DocumentState::restoreWorkDir();
        QCOMPARE(appState().WorkDir, QStringLiteral("/no/such/folder/"));
    }

    void dialogsStartWhereFilesCanBeSaved_data()
    {
        QTest::addColumn<QString>("stored"); // "-": none; "program": the program's folder
        QTest::addColumn<QString>("start"); // "documents": the user's documents
        QTest::newRow("fresh account") << "-"
                                       << "documents";
        QTest::newRow("the program's folder, stored by an earlier version") << "program"
                                                                            << "documents";
        QTest::newRow("a folder of the user's") << "/home/welder/protocols/"
                                                << "/home/welder/protocols/";
    }

    // Installed, the program lives where its user cannot create files
    // (/usr/bin): the file dialogs start in the user's documents instead.
    void dialogsStartWhereFilesCanBeSaved()
    {
        QFETCH(QString, stored);
        QFETCH(QString, start);
        const QString program = QCoreApplication::applicationDirPath();
        // The program folder is remounted read-only over itself so it cannot be written; without
        // root the mount fails and the test is skipped.
        const BindMount readOnly(program, program, BindMount::Access::ReadOnly);
        if (!readOnly.ok())
            QSKIP("a read-only bind mount needs root");
        const QString documents = TestEnvironment::root() + QStringLiteral("/My protocols");
        QVERIFY(QDir().mkpath(documents));
        // Points the XDG documents folder at "My protocols"; the comparison below checks that
        // QStandardPaths picked it up before the test relies on it.
        put(TestEnvironment::root() + QStringLiteral("/config/user-dirs.dirs"),
            "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
        TestEnvironment::clearSettings();
        // The program folder is written with a trailing '/', the form a folder takes when it is
        // stored as WorkDir.
        if (stored == QLatin1String("program"))
            WriteSetting(SettingKeys::WorkDir, program + QLatin1Char('/'));
        else if (stored != QLatin1String("-"))
            WriteSetting(SettingKeys::WorkDir, stored);

        DocumentState::restoreWorkDir();
        // Both no stored folder and the program's own folder lead to the documents folder; a
        // folder of the user's is kept as stored.
        QCOMPARE(appState().WorkDir, start == QLatin1String("documents") ? documents : start);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_DocumentState)
#include "tst_documentstate.moc"
