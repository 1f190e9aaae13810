// The start as the user meets it: About in English, then the language
// chooser, then the main window in the chosen language, with the directory
// of the file dialogs read from the settings first.
#include "app/startup.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/testenv.h"
#include "i18n/stringtable.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {
// What the user had in front of them when a window came up.
struct Shown
{
    QString window;
    qint16 langOffset;
    QString workDir;
    QString qtYes; // a text of Qt's own, as its translation gives it
};

// Notes every window that comes up and answers it as a user would: OK in
// About, "Deutsch" in the chooser, Exit in the main window.
class StartDriver : public QObject
{
public:
    QList<Shown> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        shown << Shown { name, appState().LangOffset, appState().WorkDir,
            QCoreApplication::translate("QPlatformTheme", "&Yes") };
        QTimer::singleShot(0, window, [window, name] {
            if (name == QLatin1String("frmAbout"))
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            else if (name == QLatin1String("frmLanguage"))
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Deutsch")), Qt::LeftButton);
            else if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject(); // one nobody expects: a box without Cancel ignores close()
            else
                window->close();
        });
        return false;
    }
};
} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
        // Qt's translations of an earlier run go, so that each run shows
        // when they come.
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void windowsInTurn_data()
    {
        QTest::addColumn<QString>("stored"); // "WorkDir" in the settings, empty for none
        QTest::addColumn<QString>("workDir");
        QTest::newRow("no WorkDir stored: the program's directory") << QString() << AppPaths::programDir();
        QTest::newRow("stored WorkDir") << "/protocols/2007/"
                                        << "/protocols/2007/";
        QTest::newRow("stored WorkDir that no longer exists") << "/gone/away/"
                                                              << "/gone/away/";
    }
    void windowsInTurn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, workDir);
        if (!stored.isEmpty())
            WriteSetting(QStringLiteral("WorkDir"), stored);
        StartDriver driver;
        qApp->installEventFilter(&driver);
        const int status = Main(*qApp);
        qApp->removeEventFilter(&driver);
        QCOMPARE(status, 0);

        QStringList windows;
        for (const Shown &s : driver.shown)
            windows << s.window;
        QCOMPARE(windows, (QStringList { "frmAbout", "frmLanguage", "frmMain" }));
        const Shown &about = driver.shown[0];
        QCOMPARE(about.langOffset, OffsetEnglish);
        QCOMPARE(about.workDir, workDir); // read before the first window
        QCOMPARE(about.qtYes, QStringLiteral("&Yes"));
        QCOMPARE(driver.shown[1].qtYes, QStringLiteral("&Yes"));
        const Shown &main = driver.shown[2];
        QCOMPARE(main.langOffset, OffsetGerman);
        QCOMPARE(main.qtYes, QStringLiteral("&Ja")); // installed after the choice
        QCOMPARE(ReadSetting(QStringLiteral("WorkDir"), QString()), workDir); // stored at the end
    }
};

// Main opens the first file its command line names: the application gets
// none of the test runner's own arguments (under Wine "-o <log>,txt", whose
// log file it would try to open, leaving a message box nobody answers).
int main(int argc, char *argv[])
{
    TestEnvironment::isolate();
    int applicationArgc = 1;
    QApplication app(applicationArgc, argv);
    useRealDesktop();
    tst_Startup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startup.moc"
