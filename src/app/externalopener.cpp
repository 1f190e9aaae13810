#include "app/externalopener.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#endif

#include <memory>

namespace {
#ifndef Q_OS_WIN
// The opener returns at once on most desktops; one that finds no program
// says so within a moment. One that runs longer shows the file itself, and
// a failure status then comes from that program's own ending.
constexpr int OpenerVerdictMs = 10000;
#endif
} // namespace

void openExternally(const QString &path, QObject &context, std::function<void()> failed)
{
#ifdef Q_OS_WIN
    Q_UNUSED(context);
    // Text files (the help) open in Notepad; folders in the Explorer.
    const bool started = QFileInfo(path).isDir()
        ? QDesktopServices::openUrl(QUrl::fromLocalFile(path))
        : QProcess::startDetached(QStringLiteral("notepad.exe"), { QDir::toNativeSeparators(path) });
    if (!started)
        failed();
#else
    // The desktop's own services report success as soon as the opener is
    // started, even when it then finds no program: its exit status tells.
    // Without a parent: a program that the opener runs in the foreground
    // stays open when this program ends.
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ path });
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    auto decided = std::make_shared<bool>(false);
    auto decide = [decided, failed](bool shown) {
        if (*decided)
            return;
        *decided = true;
        if (!shown)
            failed();
    };
    QObject::connect(opener, &QProcess::errorOccurred, &context, [decide](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            decide(false);
    });
    QObject::connect(opener, &QProcess::finished, &context,
        [decide](int code, QProcess::ExitStatus status) { decide(status == QProcess::NormalExit && code == 0); });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QTimer::singleShot(OpenerVerdictMs, &context, [decide] { decide(true); });
    opener->start();
#endif
}
