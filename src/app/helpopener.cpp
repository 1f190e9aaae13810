#include "app/helpopener.h"

#include "base/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {
QString &directoryForTesting()
{
    static QString dir;
    return dir;
}

std::function<bool(const QString &)> &openerForTesting()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

#ifndef Q_OS_WIN
// The opener returns at once on most desktops; one that finds no viewer says
// so within a moment. One that runs longer shows the file itself.
constexpr int OpenerVerdictMs = 3000;

void startOpener(const QString &path, QObject *context, std::function<void()> missing)
{
    // Without a parent: a viewer that the opener runs in the foreground
    // stays open when the program ends.
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ path });
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);

    auto decided = std::make_shared<bool>(false);
    auto decide = [decided, missing](bool shown) {
        if (*decided)
            return;
        *decided = true;
        if (!shown)
            missing();
    };
    QObject::connect(opener, &QProcess::errorOccurred, context, [decide](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            decide(false);
    });
    QObject::connect(opener, &QProcess::finished, context,
        [decide](int code, QProcess::ExitStatus status) { decide(status == QProcess::NormalExit && code == 0); });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QTimer::singleShot(OpenerVerdictMs, context, [decide] { decide(true); });
    opener->start();
}
#endif
} // namespace

void setHelpDirectoryForTesting(const QString &dir)
{
    directoryForTesting() = dir;
}

QString helpDirectory()
{
    if (!directoryForTesting().isEmpty())
        return directoryForTesting();
    const QString own = AppPaths::programDir();
    if (QFileInfo::exists(own + QStringLiteral("/helpme_gb.txt")))
        return own;
#ifndef Q_OS_WIN
    // An installed program keeps its help files with its other data.
    const QString installed = QDir::cleanPath(own + QStringLiteral("/../share/orlo-stelvo"));
    if (QFileInfo::exists(installed + QStringLiteral("/helpme_gb.txt")))
        return installed;
#endif
    return own;
}

void setHelpOpenerForTesting(std::function<bool(const QString &)> opener)
{
    openerForTesting() = std::move(opener);
}

void openHelpFile(const QString &path, QObject *context, std::function<void()> missing)
{
    if (openerForTesting()) {
        if (!openerForTesting()(path))
            missing();
        return;
    }
#ifdef Q_OS_WIN
    Q_UNUSED(context);
    if (!QProcess::startDetached(QStringLiteral("notepad.exe"), { QDir::toNativeSeparators(path) }))
        missing();
#else
    // The desktop's own services report success as soon as the opener is
    // started, even when it then finds no viewer; its exit status tells.
    startOpener(path, context, std::move(missing));
#endif
}
