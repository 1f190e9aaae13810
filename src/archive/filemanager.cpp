#include "archive/filemanager.h"

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QUrl>
#else
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#endif

#ifndef Q_OS_WIN
namespace {
// An opener that ends later than this has shown the folder; a failure status
// then comes from the file manager's own ending.
constexpr qint64 GiveUpTime = 10000;
} // namespace
#endif

void showInFileManager(const QString &folder, QObject &context, std::function<void()> failed)
{
#ifdef Q_OS_WIN
    Q_UNUSED(context);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        failed();
#else
    // QDesktopServices reports only whether xdg-open started, and it starts
    // even where it then finds no file manager: its exit status tells.
    // The process belongs to the application, so that closing the dialog
    // does not end a file manager that xdg-open still waits for.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(
        opener, &QProcess::finished, &context, [started, failed](int exitCode, QProcess::ExitStatus status) {
            if ((status != QProcess::NormalExit || exitCode != 0) && started->elapsed() < GiveUpTime)
                failed();
        });
    QObject::connect(opener, &QProcess::errorOccurred, &context, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), { folder });
#endif
}
