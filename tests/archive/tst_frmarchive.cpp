#include "app/appstate.h"
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "archive/frmarchive.h"
#include "common/testenv.h"
#include "dialogs/dialogtesting.h"
#include "i18n/stringtable.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// The desktop as the dialog sees it, answered and recorded by the test.
struct FakeDesktop
{
    QString chosenFolder;
    QStringList startFolders;
    QStringList openedFolders;
    QStringList messages;

    FrmArchive::Desktop desktop()
    {
        return {
            [this](QWidget &, const QString &start) {
                startFolders << start;
                return chosenFolder;
            },
            [this](const QString &folder) {
                openedFolders << folder;
                return true;
            },
            [this](QWidget &, const QString &text) { messages << text; },
        };
    }
};

struct ArchiveDialog
{
    FrmArchive &window;
    QLineEdit &folder = control<QLineEdit>(window, "txtFolder");
    QCheckBox &on = control<QCheckBox>(window, "chkArchive");
    QPushButton &choose = control<QPushButton>(window, "cmdChoose");
    QPushButton &openFolder = control<QPushButton>(window, "cmdOpenFolder");
    QPushButton &ok = control<QPushButton>(window, "cmdOK");
    QPushButton &cancel = control<QPushButton>(window, "CancelButton");

    void type(const QString &text)
    {
        folder.setFocus();
        folder.selectAll();
        QTest::keyClick(&folder, Qt::Key_Delete);
        QTest::keyClicks(&folder, text);
    }
};
} // namespace

class tst_FrmArchive : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fake = FakeDesktop();
    }

    void localisedWithTheStoredChoice_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("stored");
        QTest::newRow("English, off") << int(OffsetEnglish) << false;
        QTest::newRow("German, on") << int(OffsetGerman) << true;
        QTest::newRow("Italian, on") << int(OffsetItalian) << true;
    }
    void localisedWithTheStoredChoice()
    {
        QFETCH(int, language);
        QFETCH(bool, stored);
        appState().LangOffset = qint16(language);
        if (stored)
            setArchiveFolder(m_dir->path());
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));

        QCOMPARE(dialog.windowTitle(), ResText(1151));
        QCOMPARE(control<QLabel>(dialog, "lblFolder").text(), ResText(1152));
        QCOMPARE(d.on.text(), ResText(1153));
        QCOMPARE(d.choose.text(), ResText(1154));
        QCOMPARE(d.openFolder.text(), ResText(1155));
        QCOMPARE(d.ok.text(), ResText(1032));
        QCOMPARE(d.cancel.text(), ResText(1031));
        QCOMPARE(d.folder.text(), stored ? QDir::toNativeSeparators(m_dir->path()) : QString());
        QCOMPARE(d.on.isChecked(), stored);
        QCOMPARE(dialog.focusWidget(), &d.ok);
        // Nothing is cut off in any language.
        QVERIFY(d.on.width() >= d.on.sizeHint().width());
    }

    void fileMenuItemOpensTheDialog()
    {
        appState().LangOffset = OffsetSpanish;
        frmMain window;
        QAction *item = nullptr;
        for (QAction *action : window.menuBar()->actions().first()->menu()->actions()) {
            if (action->text() == ResText(1150))
                item = action;
        }
        QVERIFY(item);
        bool opened = false;
        whenOpen<FrmArchive>([&](FrmArchive &dialog) {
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
        QTest::addColumn<QString>("stored"); // "<unchanged>": the dialog stays open
        QTest::addColumn<int>("message"); // 0: none
        QTest::newRow("on with a folder") << true << "<dir>" << "<dir>" << 0;
        QTest::newRow("on with a folder and a slash") << true << "<dir>/" << "<dir>" << 0;
        QTest::newRow("off") << false << "<dir>" << "" << 0;
        QTest::newRow("on without a folder") << true << "" << "<unchanged>" << 1163;
        QTest::newRow("on with a missing folder") << true << "<dir>/gone" << "<unchanged>" << 1159;
    }
    void okStoresTheChoice()
    {
        QFETCH(bool, on);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, message);
        setArchiveFolder(QStringLiteral("/earlier"));
        typed.replace("<dir>", m_dir->path());
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(typed);
        d.on.setChecked(on);
        QTest::mouseClick(&d.ok, Qt::LeftButton);

        if (stored == "<unchanged>") {
            QVERIFY(dialog.isVisible());
            QCOMPARE(ReadSetting("ArchiveFolder", "absent"), QStringLiteral("/earlier"));
            const QString expected = ResText(message);
            QCOMPARE(m_fake.messages,
                QStringList { message == 1159 ? expected.arg(QDir::toNativeSeparators(typed)) : expected });
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(ReadSetting("ArchiveFolder", "absent"), stored.replace("<dir>", m_dir->path()));
            QCOMPARE(m_fake.messages, QStringList());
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
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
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
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(m_dir->path());
        d.on.setChecked(true);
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
        appState().WorkDir = QStringLiteral("/home/welder/");
        m_fake.chosenFolder = answer.replace("<dir>", m_dir->path());
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QTest::mouseClick(&d.choose, Qt::LeftButton);
        // The folder dialog starts where the file dialogs do while none is set.
        QCOMPARE(m_fake.startFolders, QStringList { "/home/welder/" });
        QCOMPARE(d.folder.text(), QDir::toNativeSeparators(answer));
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
        FrmArchive dialog(nullptr, m_fake.desktop());
        ArchiveDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.type(typed);
        QTest::mouseClick(&d.openFolder, Qt::LeftButton);
        QCOMPARE(m_fake.openedFolders, shown ? QStringList { typed } : QStringList());
        QCOMPARE(m_fake.messages.size(), shown ? 0 : 1);
        QVERIFY(dialog.isVisible());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeDesktop m_fake;
};

ORLO_TEST_MAIN(tst_FrmArchive)
#include "tst_frmarchive.moc"
