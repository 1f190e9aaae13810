#include "app/startup.h"

#include "app/apppaths.h"
#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/settingsstore.h"
#include "app/singleinstance.h"
#include "dialogs/frmabout.h"
#include "i18n/frmlanguage.h"
#include "i18n/qttranslations.h"

#include <QApplication>

namespace {
void bringToFront(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}
} // namespace

int Main(QApplication &application)
{
    SingleInstance instance(SingleInstance::defaultKey());
    if (!instance.tryBecomePrimary()) {
        // The running copy comes to the front; this one ends without a word.
        instance.sendToPrimary(application.arguments().mid(1));
        return 0;
    }

    appState().WorkDir = ReadSetting(QStringLiteral("WorkDir"), AppPaths::programDir());

    frmMain *mainWindow = nullptr;
    QObject::connect(&instance, &SingleInstance::messageReceived, &application, [&mainWindow] {
        if (mainWindow)
            bringToFront(*mainWindow);
    });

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
    mainWindow = &window;
    window.show();
    return application.exec();
}
