#include "app/startup.h"

#include "app/commandlinefile.h"
#include "app/fileopenrouter.h"
#include "app/firstwindowprobe.h"
#include "app/frmmain.h"
#include "app/realdesktop.h"
#include "app/singleinstance.h"
#include "archive/pendingloglines.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "dialogs/frmabout.h"
#include "documents/documentcommands.h"
#include "documents/documentstate.h"
#include "i18n/frmlanguage.h"
#include "i18n/qttranslations.h"

#include <QApplication>
#include <QDir>

int Main(QApplication &application)
{
    useRealDesktop();
    const FirstWindowProbe firstWindow;
    // A file opened from the file manager. The path is made absolute here: a
    // running copy that gets it has another working directory.
    const QString file = fileToOpen(application.arguments().mid(1), QDir::currentPath());

    SingleInstance instance(SingleInstance::defaultKey());
    // The running copy comes to the front and opens the file; this one ends
    // without a word. Should that copy end before the file is handed over,
    // this one asks again, and may be the one to run.
    for (int attempt = 0; !instance.tryBecomePrimary(); ++attempt) {
        if (instance.sendToPrimary(file.isEmpty() ? QStringList() : QStringList { file }) || attempt == 2)
            return 0;
    }

    DocumentState::restoreWorkDir();
    PendingLogLines::resume(); // lines a log did not take before this run ended

    // Files wait for the main window, which comes after the start-up windows.
    FileOpenRouter files([](CommandWindow &window, const QString &path) { OpenFileCommand(window, path); });
    QObject::connect(&instance, &SingleInstance::messageReceived, &files, &FileOpenRouter::receive);
    files.request(file);

    {
        frmAbout about;
        about.exec();
    }
    {
        frmLanguage chooser;
        chooser.exec();
    }
    installQtTranslations(appState().LangOffset);

    frmMain window;
    window.show();
    files.setWindow(&window);
    return application.exec();
}
