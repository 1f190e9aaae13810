#include "base/apppaths.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_AppPaths : public QObject
{
    Q_OBJECT
private slots:
    void workingFileStaysBesideAWritableProgram()
    {
        const QString own = TestEnvironment::root() + "/program";
        QDir().mkpath(own);
        QCOMPARE(AppPaths::chooseWorkingDir(own, TestEnvironment::root() + "/data/x"), own);
        QVERIFY(QDir(own).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe leaves nothing behind
    }

    void workingFileFallsBackWhereTheProgramDirCannotBeWritten()
    {
        // A path below a regular file cannot hold files, even for root.
        const QString blocker = TestEnvironment::root() + "/not-a-dir";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString fallback = TestEnvironment::root() + "/data/orlo-stelvo";
        QCOMPARE(AppPaths::chooseWorkingDir(blocker + "/bin", fallback), fallback);
        QVERIFY(QFileInfo(fallback).isDir());
    }

    // The file dialogs start in the program's folder only where a file can
    // be saved there; else in the documents, else at home.
    void fileDialogsStartWhereFilesCanBeSaved()
    {
        const QString own = TestEnvironment::root() + "/program";
        const QString documents = TestEnvironment::root() + "/documents";
        QDir().mkpath(own);
        QCOMPARE(AppPaths::chooseFileDialogDir(own, documents), own);
        const QString blocker = TestEnvironment::root() + "/not-a-folder";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(AppPaths::chooseFileDialogDir(blocker + "/bin", documents), QDir::homePath());
        QDir().mkpath(documents);
        QCOMPARE(AppPaths::chooseFileDialogDir(blocker + "/bin", documents), documents);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_AppPaths)
#include "tst_apppaths.moc"
