// Start-up: from starting the program to its first window (About) on screen
// and drawn, against a minimal Qt Widgets program that shows one dialog. Both
// announce that moment on standard error through the same logging category
// (orlo.startup), which this benchmark switches on and waits for.
// Every run is a fresh process with its own settings, data and runtime
// directories, so the single-instance lock of a copy already running cannot
// interfere. The two programs take turns after one warm-up run each; the
// medians are compared. The window system is whatever QT_QPA_PLATFORM names
// (offscreen when unset); run.sh also runs this under xvfb-run with xcb.
// Usage: bench_startup [NAME OF THE WINDOW SYSTEM FOR THE RESULT]
#include "common/benchresult.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {
constexpr int Runs = 9;
constexpr int TimeoutMs = 30000;
const QByteArray ShownLine = "orlo.startup: first window shown:";

struct Start
{
    double ms = 0;
    QString window; // the name the probe gave
};

QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orlo.startup.info=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
        const QString dir = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(variable), dir);
    }
    return environment;
}

std::optional<Start> timeToFirstWindow(const QString &program)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(home));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray errors;
    qsizetype at = -1;
    while ((at = errors.indexOf(ShownLine)) < 0 || errors.indexOf('\n', at) < 0) {
        if (!process.waitForReadyRead(int(std::max<qint64>(1, TimeoutMs - clock.elapsed())))) {
            QTextStream(stderr) << program << ": no window within " << TimeoutMs << " ms; its messages:\n"
                                << errors << Qt::endl;
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        errors += process.readAllStandardError();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    process.kill();
    process.waitForFinished();
    const qsizetype nameStart = at + ShownLine.size();
    const QString window = QString::fromUtf8(errors.mid(nameStart, errors.indexOf('\n', at) - nameStart)).trimmed();
    return Start { ms, window };
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    // The window system's name in the result; run.sh names Xvfb so.
    const QString platform = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString programs[] = { QStringLiteral(ORLO_PROGRAM), QStringLiteral(ORLO_MINIMAL_DIALOG) };
    QList<double> times[2];
    QString windows[2];
    for (int run = 0; run <= Runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const std::optional<Start> start = timeToFirstWindow(programs[i]);
            if (!start)
                return 2;
            windows[i] = start->window;
            if (run > 0) // the first run only warms the caches
                times[i] << start->ms;
        }
    }
    const double ours = median(times[0]);
    const double minimal = median(times[1]);
    const auto row = [&](int i) {
        const QString label = QFileInfo(programs[i]).fileName() + QStringLiteral(" (") + windows[i] + QLatin1Char(')');
        return QStringLiteral("  %1 %2 ms  (fastest %3 ms)\n")
            .arg(label, -44)
            .arg(median(times[i]), 7, 'f', 1)
            .arg(*std::min_element(times[i].begin(), times[i].end()), 7, 'f', 1);
    };
    QTextStream out(stdout);
    out << "Start to first window on screen, platform " << platform << ", median of " << Runs
        << " runs each, taking turns\n"
        << row(0) << row(1)
        << QStringLiteral("  %1 %2\n").arg(QStringLiteral("ratio"), -44).arg(ours / minimal, 7, 'f', 2) << Qt::endl;
    const QByteArray name = "startup." + platform.toLatin1();
    printResult(name.constData(), ours, "ms", minimal, "-", Verdict::Info,
        "start to first window (About) vs. a minimal Qt Widgets program showing one QDialog");
    return 0;
}
