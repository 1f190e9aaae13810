#pragma once
// Runs the companion orlo-stelvo-qvl as a user would: in a language of the
// system, with this test's settings (the environment of testenv.h).
#include <QProcess>
#include <QString>
#include <QStringList>

struct CompanionRun
{
    int status = -1; // -1 when it did not end by itself
    QByteArray out;
    QString err;
};

inline CompanionRun runCompanion(const QStringList &arguments, const QString &language = QStringLiteral("C"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), language);
    environment.insert(QStringLiteral("LANG"), language);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-qvl"), arguments);
    CompanionRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
