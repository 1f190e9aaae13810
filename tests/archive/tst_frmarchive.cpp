/*
 * Tests the archive settings dialog the way a user drives it: by mouse and key, in the chosen
 * language, against a fake desktop that answers folder choices, folder opens and message boxes,
 * and records them. Each test starts from cleared settings, reset application state, a fresh
 * temporary folder and a fresh fake desktop, all made in init and dropped in cleanup. A test
 * builds the dialog, wraps its controls in ArchiveDialog, shows it, types or clicks, and then
 * compares the stored ArchiveFolder setting, whether the dialog is still visible, and the texts
 * the desktop recorded. Where a test sets answerBox or answerOpen to null, the real boxes or
 * opener run, and BoxAnswers clicks those boxes as they open.
 */
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "archive/frmarchive.h"
#include "base/appstate.h"
#include "common/dialogtesting.h"
#include "common/fakedesktop.h"
#include "common/hangwait.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "faults/readonlyguard.h"
#include "i18n/qttranslations.h"
#include "i18n/stringtable.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <cerrno>
#include <cstring>

namespace {
// The desktop as the dialog sees it, answered and recorded by the test: the
// folder dialog chooses chosenFolder, every folder shows, a question gets
// `answer`, a message OK. A test may leave the boxes and the opener real.
struct ArchiveDesktop : FakeDesktop
{
    // What the folder dialog returns; the tests use an empty string for a cancelled dialog.
    QString chosenFolder;
    // Only boxes that carry a Yes button get this answer: true gives Yes, false gives No.
    bool answer = false;

    ArchiveDesktop()
    {
        // The start folder passed in is ignored, so every choice returns the same folder.
        answerFolder = [this](const QString &) { return chosenFolder; };
        answerOpen = [](const QString &) { return true; };
        // A box without a Yes button counts as a message and is closed with OK; a box with one
        // counts as a question.
        answerBox = [this](const Box &box) -> std::optional<QMessageBox::StandardButton> {
            if (!box.buttons.testFlag(QMessageBox::Yes))
                return QMessageBox::Ok;
            return answer ? QMessageBox::Yes : QMessageBox::No;
        };
    }

    // The texts of the messages (OK only) and of the questions (Yes and No).
    QStringList messages() const { return texts(false); }
    QStringList questions() const { return texts(true); }

private:
    // Sorts the recorded boxes by whether Yes is among their buttons, keeping the order in which
    // they were shown.
    QStringList texts(bool questions) const
    {
        QStringList found;
        for (const Box &box : boxes)
            if (box.buttons.testFlag(QMessageBox::Yes) == questions)
                found << box.text;
        return found;
    }
};

// Answers the message boxes as they open, one answer each, as a user does:
// "Yes", "No" and "OK" click that button, "Enter" and "Esc" press the key on
// the focused button. What each box showed is kept.
class BoxAnswers : public QObject
{
public:
    // The constructor starts waiting for the first box at once, so the object must exist before
    // the click that opens the box.
    explicit BoxAnswers(QStringList answers)
        : m_answers(std::move(answers))
    {
        answerNextBox();
    }

    QStringList titles;
    QStringList texts;
    QStringList buttons; // of each box, joined by "/"

private:
    void answerNextBox()
    {
        // Once every answer is used up, nothing waits any more, so a further box stays unanswered.
        if (m_answers.isEmpty())
            return;
        // Catches the next message box that opens; answer() sets up the wait again for the box
        // after it.
        answerNextWindow<QMessageBox>([this](QMessageBox &box) { answer(box); }, nullptr, this, -1);
    }

    void answer(QMessageBox &box)
    {
        // Title, text and button labels are read before answering, because the box is gone once it
        // is answered.
        titles << box.windowTitle();
        texts << box.text();
        QStringList names;
        for (QAbstractButton *button : box.buttons())
            names << button->text();
        buttons << names.join('/');
        const QString answer = m_answers.takeFirst();
        // Enter and Esc go to whichever widget has focus, so they test the box's default and
        // escape buttons, not a named one.
        if (answer == "Enter" || answer == "Esc") {
            QTest::keyClick(QApplication::focusWidget(), answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            // Any word other than Yes or No maps to Ok, so "OK" clicks the Ok button.
            const auto which = answer == "Yes" ? QMessageBox::Yes : answer == "No" ? QMessageBox::No : QMessageBox::Ok;
            // A box without that button is recorded above; its first button ends it.
            QAbstractButton *button = box.button(which);
            QTest::mouseClick(button ? button : box.buttons().value(0), Qt::LeftButton);
        }
        // Waits again after each answer, so a second box, such as an error that follows a Yes, is
        // also answered.
        answerNextBox();
    }

    QStringList m_answers;
};

// Qt's own texts (the buttons of message boxes) in the chosen language for
// one test, as the start installs them.
struct QtTexts
{
    // Installs Qt's own translations for one language, so the buttons of message boxes show, for
    // example, "&Ja/&Nein" for German.
    explicit QtTexts(qint16 language) { installQtTranslations(language); }
    ~QtTexts()
    {
        // Removes and deletes every QTranslator child of the application, not only the ones this
        // object installed, so the next test starts from Qt's untranslated texts.
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

struct ArchiveDialog
{
    // Must be the first member: the controls below are looked up in it through default
    // initialisers, which run in declaration order.
    FrmArchive &window;
    QLineEdit &folder = control<QLineEdit>(window, "txtFolder");
    QCheckBox &on = control<QCheckBox>(window, "chkArchive");
    QPushButton &choose = control<QPushButton>(window, "cmdChoose");
    QPushButton &openFolder = control<QPushButton>(window, "cmdOpenFolder");
    QPushButton &ok = control<QPushButton>(window, "cmdOK");
    QPushButton &cancel = control<QPushButton>(window, "CancelButton");

    // Selects everything and deletes it before typing, so the typed text replaces whatever the
    // dialog filled in from the stored setting.
    void type(const QString &text)
    {
        folder.setFocus();
        folder.selectAll();
        QTest::keyClick(&folder, Qt::Key_Delete);
        QTest::keyClicks(&folder, text);
    }

    void turnOn()
    {
        if (!on.isChecked())
            QTest::mouseClick(&on, Qt::LeftButton, {}, QPoint(8, on.height() / 2));
        QVERIFY(on.isChecked());
    }
};
} // namespace

class tst_FrmArchive : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Settings and application state are reset before anything in the test reads them.
        TestEnvironment::clearSettings();
        resetAppState();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // make_unique runs before the assignment destroys the old object, so without this reset
        // the new desktop would be built while the old one still exists.
        m_fake.reset(); // one desktop at a time
        m_fake = std::make_unique<ArchiveDesktop>();
    }

    // The fake ends with each test, so no dialog from a later test meets it.
    void cleanup() { m_fake.reset(); }

    void localisedWithTheStoredChoice_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("stored");
        QTest::newRow("English, off") << int(OffsetEnglish) << false;
        QTest::newRow("German, on") << int(OffsetGerman) << true;
        QTest::newRow("Italian, on") << int(OffsetItalian) << true;
    }
    // One row per language; with "stored" set, the folder must come back from the settings with
    // native separators and the box turned on.
    void localisedWithTheStoredChoice()
    {
        QFETCH(int, language);
        QFETCH(bool, stored);
        appState().LangOffset = qint16(language);
        if (stored)
            setArchiveFolder(m_dir->path());
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));

        // Each text comes from the string table in the language set above.
        QCOMPARE(dialog.windowTitle(), ResText(1151));
        QCOMPARE(control<QLabel>(dialog, "lblFolder").text(), ResText(1152));
        QCOMPARE(d.on.text(), ResText(1153));
        QCOMPARE(d.choose.text(), ResText(1154));
        QCOMPARE(d.openFolder.text(), ResText(1155));
        QCOMPARE(d.ok.text(), ResText(1032));
        QCOMPARE(d.cancel.text(), ResText(1031));
        QCOMPARE(d.folder.text(), stored ? QDir::toNativeSeparators(m_dir->path()) : QString());
        QCOMPARE(d.on.isChecked(), stored);
        // OK holds the focus when the dialog opens.
        QCOMPARE(dialog.focusWidget(), &d.ok);
        // Nothing is cut off in any language.
        QVERIFY(d.on.width() >= d.on.sizeHint().width());
    }

    void fileMenuItemOpensTheDialog()
    {
        appState().LangOffset = OffsetSpanish;
        frmMain window;
        QAction *item = nullptr;
        // Searches only the first menu on the menu bar and picks the item by its text in Spanish.
        for (QAction *action : window.menuBar()->actions().first()->menu()->actions()) {
            if (action->text() == ResText(1150))
                item = action;
        }
        QVERIFY(item);
        bool opened = false;
        // Set up before the trigger, so the dialog is caught as it opens and closed through
        // Cancel.
        answerNextWindow<FrmArchive>([&](FrmArchive &dialog) {
            opened = true;
            control<QPushButton>(dialog, "CancelButton").click();
        });
        item->trigger();
        QVERIFY(opened);
    }

    void okStoresTheChoice_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("typed"); // "<dir>" stands for an existing folder
        // "<unchanged>" means OK was refused: the dialog must stay open and the earlier setting
        // must survive.
        QTest::addColumn<QString>("stored"); // "<unchanged>": the dialog stays open
        QTest::addColumn<int>("message"); // 0: none
        QTest::newRow("on with a folder") << true << "<dir>"
                                          << "<dir>" << 0;
        // A trailing slash is dropped when the folder is stored: "<dir>/" becomes "<dir>".
        QTest::newRow("on with a folder and a slash") << true << "<dir>/"
                                                      << "<dir>" << 0;
        // When the box is off, an empty folder is stored even though one was typed; the empty
        // string is distinct from "absent".
        QTest::newRow("off") << false << "<dir>"
                             << "" << 0;
        QTest::newRow("on without a folder") << true << ""
                                             << "<unchanged>" << 1163;
        QTest::newRow("on with a file for a folder") << true << "<dir>/file"
                                                     << "<unchanged>" << 1159;
        // The fake answers No to making the missing folder, so nothing is stored and no message is
        // shown.
        QTest::newRow("on with a missing folder, not made") << true << "<dir>/gone"
                                                            << "<unchanged>" << 0;
    }
    void okStoresTheChoice()
    {
        QFETCH(bool, on);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, message);
        // A known earlier value, so a refused OK can be told apart from one that stored an empty
        // folder.
        setArchiveFolder(QStringLiteral("/earlier"));
        typed.replace("<dir>", m_dir->path());
        // Makes sure "<dir>/file" names a file and not a folder.
        put(m_dir->filePath("file"), "not a folder");
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(typed);
        // Sets the state directly rather than by clicking, so rows that turn the box off need no
        // second click.
        d.on.setChecked(on);
        QTest::mouseClick(&d.ok, Qt::LeftButton);

        if (stored == "<unchanged>") {
            QVERIFY(dialog.isVisible());
            QCOMPARE(ReadSetting("ArchiveFolder", "absent"), QStringLiteral("/earlier"));
            QStringList expected;
            // Message 1159 names the typed path, with native separators; the other messages take
            // no argument.
            if (message == 1159)
                expected << ResText(message).arg(QDir::toNativeSeparators(typed));
            else if (message != 0)
                expected << ResText(message);
            QCOMPARE(m_fake->messages(), expected);
            // The fake answers No to the offer to make a missing folder.
            QCOMPARE(m_fake->questions().size(), typed.endsWith("gone") ? 1 : 0);
            QVERIFY(!QFileInfo::exists(m_dir->filePath("gone")));
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // "stored" is changed in place, so "<dir>" becomes the real temporary path before the
            // comparison.
            QCOMPARE(ReadSetting("ArchiveFolder", "absent"), stored.replace("<dir>", m_dir->path()));
            QCOMPARE(m_fake->messages(), QStringList());
        }
    }

    void cancelAndEscStoreNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscStoreNothing()
    {
        QFETCH(bool, byEsc);
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        // The path and the box are set as for a valid OK, so only the way the dialog is closed
        // decides whether the setting stays absent.
        d.type(m_dir->path());
        d.on.setChecked(true);
        if (byEsc)
            QTest::keyClick(&d.folder, Qt::Key_Escape);
        else
            QTest::mouseClick(&d.cancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!settingExists("ArchiveFolder"));
    }

    void enterPressesOnlyTheFocusedButton()
    {
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(m_dir->path());
        d.on.setChecked(true);
        // Return in the folder box must not accept the dialog: nothing is stored until OK itself
        // has focus.
        QTest::keyClick(&d.folder, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(!settingExists("ArchiveFolder"));
        d.ok.setFocus();
        QTest::keyClick(&d.ok, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(archiveFolder(), m_dir->path());
    }

    void chooseFillsTheFolderAndTurnsOn_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("a folder chosen") << "<dir>";
        QTest::newRow("dialog cancelled") << "";
    }
    void chooseFillsTheFolderAndTurnsOn()
    {
        QFETCH(QString, answer);
        // No folder is stored yet, so the folder dialog must start from this working folder.
        appState().WorkDir = QStringLiteral("/home/welder/");
        // Replaced in place, so the comparisons below use the real path, or the empty answer of a
        // cancelled dialog.
        m_fake->chosenFolder = answer.replace("<dir>", m_dir->path());
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QTest::mouseClick(&d.choose, Qt::LeftButton);
        // The folder dialog starts where the file dialogs do while none is set.
        QCOMPARE(m_fake->folderStarts, QStringList { "/home/welder/" });
        QCOMPARE(d.folder.text(), QDir::toNativeSeparators(answer));
        // A cancelled choice leaves both the text and the box as they were: empty and off.
        QCOMPARE(d.on.isChecked(), !answer.isEmpty());
    }

    void openFolderShowsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("existing") << "<dir>" << true;
        QTest::newRow("missing") << "<dir>/gone" << false;
    }
    void openFolderShowsIt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, shown);
        typed.replace("<dir>", m_dir->path());
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(typed);
        QTest::mouseClick(&d.openFolder, Qt::LeftButton);
        // Only an existing folder reaches the opener; a missing one raises the offer to make it,
        // which the fake answers with No.
        QCOMPARE(m_fake->opened, shown ? QStringList { typed } : QStringList());
        QCOMPARE(m_fake->questions().size(), shown ? 0 : 1); // answered No
        QCOMPARE(m_fake->messages(), QStringList());
        QVERIFY(dialog.isVisible());
    }

    // A typed folder that does not exist is offered to be made, in the real
    // question box, answered by mouse or key; Yes makes it with its parents
    // and goes on with what was asked, No makes nothing.
    void missingFolderIsOfferedToBeMade_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("button"); // pressed in the archive dialog
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("yesNo"); // the question's buttons
        QTest::addColumn<bool>("made");
        // The English labels of the question's buttons, with their mnemonic ampersands, as
        // BoxAnswers joins them.
        const QString english = "&Yes/&No";
        QTest::newRow("OK, Yes clicked") << int(OffsetEnglish) << "cmdOK"
                                         << "Yes" << english << true;
        QTest::newRow("OK, Enter on Yes") << int(OffsetEnglish) << "cmdOK"
                                          << "Enter" << english << true;
        QTest::newRow("OK, No clicked") << int(OffsetEnglish) << "cmdOK"
                                        << "No" << english << false;
        QTest::newRow("OK, Esc") << int(OffsetEnglish) << "cmdOK"
                                 << "Esc" << english << false;
        QTest::newRow("German, OK, Ja") << int(OffsetGerman) << "cmdOK"
                                        << "Yes"
                                        << "&Ja/&Nein" << true;
        QTest::newRow("Italian, Open folder, Sì") << int(OffsetItalian) << "cmdOpenFolder"
                                                  << "Yes"
                                                  << "&Sì/&No" << true;
        QTest::newRow("Open folder, No") << int(OffsetEnglish) << "cmdOpenFolder"
                                         << "No" << english << false;
    }
    void missingFolderIsOfferedToBeMade()
    {
        QFETCH(int, language);
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, yesNo);
        QFETCH(bool, made);
        appState().LangOffset = qint16(language);
        // Qt's button texts follow the language for this test only; the destructor at the end of
        // the test removes them again.
        const QtTexts qtTexts(appState().LangOffset);
        // Three nested levels that do not exist, with spaces in their names, so Yes must make the
        // parent folders as well.
        const QString wanted = m_dir->path() + "/Archiv 2026/Linie 3/Protokolle";
        // No fake answer, so the real question box opens and BoxAnswers answers it.
        m_fake->answerBox = nullptr; // the real question box
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(wanted);
        d.turnOn();
        // Made before the click, because the box opens inside the click.
        BoxAnswers boxes({ answer });
        QTest::mouseClick(&control<QPushButton>(dialog, button.toLatin1()), Qt::LeftButton);

        QCOMPARE(boxes.texts, QStringList { ResText(1200).arg(QDir::toNativeSeparators(wanted)) });
        QCOMPARE(boxes.titles, QStringList { ResText(1071) });
        QCOMPARE(boxes.buttons, QStringList { yesNo });
        QCOMPARE(QFileInfo(wanted).isDir(), made);
        if (!made)
            QVERIFY(!QFileInfo::exists(m_dir->filePath("Archiv 2026")));
        // Only a Yes after OK stores the folder and closes the dialog; after Open folder the
        // dialog stays open and the new folder is opened.
        const bool closes = made && button == "cmdOK";
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(ReadSetting("ArchiveFolder", "absent"), closes ? wanted : "absent");
        QCOMPARE(m_fake->opened, made && button == "cmdOpenFolder" ? QStringList { wanted } : QStringList());
    }

    // Yes to a folder that cannot be made: the reason is shown and the dialog
    // stays open with nothing stored.
    void folderThatCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<QString>("typed");
        // The system may report either reason, so the check accepts any of them.
        QTest::addColumn<QList<int>>("errors"); // the system's reasons that may come
        QTest::newRow("a file in the way") << "<dir>/file/Archiv" << QList<int> { ENOTDIR, EEXIST };
        QTest::newRow("a folder that refuses writes") << "<dir>/locked/Archiv/2026" << QList<int> { EACCES, EPERM };
    }
    void folderThatCannotBeMadeSaysWhy()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, errors);
        appState().LangOffset = OffsetSpanish;
        typed.replace("<dir>", m_dir->path());
        put(m_dir->filePath("file"), "not a folder");
        QVERIFY(QDir(m_dir->path()).mkdir("locked"));
        // Makes the folder refuse writes; an empty failure text means the guard took effect.
        ReadOnlyGuard locked(m_dir->filePath("locked"));
        QVERIFY2(locked.failure().isEmpty(), qPrintable(locked.failure()));
        // The real message boxes and file manager.
        m_fake->answerBox = nullptr;
        m_fake->answerOpen = nullptr;
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(typed);
        d.turnOn();
        // Yes to the offer to make the folder, then Enter on the error message that follows.
        BoxAnswers boxes({ "Yes", "Enter" });
        QTest::mouseClick(&d.ok, Qt::LeftButton);

        const QString shown = QDir::toNativeSeparators(typed);
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts[0], ResText(1200).arg(shown));
        QStringList reasons;
        for (int error : errors)
            reasons << ResText(1201).arg(shown, QString::fromLocal8Bit(std::strerror(error)));
        QVERIFY2(reasons.contains(boxes.texts[1]), qPrintable(boxes.texts[1]));
        // The question and the error share one title.
        QCOMPARE(boxes.titles, QStringList(2, ResText(1071)));
        QVERIFY(dialog.isVisible());
        QVERIFY(!settingExists("ArchiveFolder"));
        QVERIFY(!QFileInfo::exists(typed));
    }

    // "Open folder" with the real opener: where none starts, or it finds no
    // file manager, the user is told; where it starts, it gets the folder.
    void openFolderWithoutFileManagerSaysSo_data()
    {
        QTest::addColumn<QString>("opener"); // the xdg-open found on the path; empty: none
        QTest::addColumn<bool>("shown");
        QTest::newRow("no opener") << "" << false;
        QTest::newRow("opener finds no file manager") << "exit 3" << false;
        QTest::newRow("opener killed") << "kill -9 $$" << false;
        QTest::newRow("opener shows it") << "exit 0" << true;
    }
    void openFolderWithoutFileManagerSaysSo()
    {
        QFETCH(QString, opener);
        QFETCH(bool, shown);
        appState().LangOffset = OffsetGerman;
        const QString bin = m_dir->filePath("bin");
        QVERIFY(QDir(m_dir->path()).mkdir("bin"));
        const QString called = m_dir->filePath("called");
        if (!opener.isEmpty()) {
            const QString script = bin + "/xdg-open";
            // The script writes its first argument to "called", then runs the row's command: "exit
            // 3" fails, and "kill -9 $$" kills the shell itself.
            put(script, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" >'%1'\n%2\n").arg(called, opener).toLocal8Bit());
            QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only this folder, so the script is the only xdg-open found, or no opener at
        // all for the row without one.
        qputenv("PATH", bin.toLocal8Bit());
        // Restores PATH when the test ends, even if a check fails first.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        const QString folder = m_dir->filePath("Protokolle");
        QVERIFY(QDir(m_dir->path()).mkdir("Protokolle"));
        // The real message boxes and file manager.
        m_fake->answerBox = nullptr;
        m_fake->answerOpen = nullptr;
        FrmArchive dialog;
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(folder);
        BoxAnswers boxes({ "OK" });
        QTest::mouseClick(&d.openFolder, Qt::LeftButton);

        if (!opener.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(contentOf(called), folder.toLocal8Bit(), HangMs);
        if (shown)
            QTest::qWait(300); // time for a message that must not come
        else
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, HangMs);
        QCOMPARE(
            boxes.texts, shown ? QStringList() : QStringList { ResText(1202).arg(QDir::toNativeSeparators(folder)) });
        QVERIFY(dialog.isVisible());
    }

private:
    // A fresh temporary folder for each test, made in init.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Held by pointer so that init can destroy the old desktop before it builds the next one.
    std::unique_ptr<ArchiveDesktop> m_fake;
};

ORLO_TEST_MAIN(tst_FrmArchive)
#include "tst_frmarchive.moc"
