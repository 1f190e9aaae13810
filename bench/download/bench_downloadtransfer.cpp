// A 1 MB protocol from the simulated controller through a pseudo-terminal at
// full speed, through the Download command and its window. Targets: no byte
// lost, and the window closes within 1.05 x (the simulator's sending time +
// the 3 s of silence that end a transfer).
#include "app/frmmain.h"
#include "base/settingsstore.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "common/quietdesktop.h"
#include "documents/protocolview.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "simulator/controllersimulator.h"
#include "simulator/pseudoterminal.h"
#include "simulator/ptysimulatorlink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextStream>

#include <atomic>
#include <thread>

namespace {
// Our elapsed time may be at most 1.05 times the reference built from the simulator's sending time
// and SilenceMs.
constexpr double TargetRatio = 1.05;
constexpr qint64 SilenceMs = 3000;
constexpr qsizetype ProtocolBytes = 1024 * 1024;

QByteArray protocol()
{
    QByteArray bytes;
    // Every 60th entry (n = 59, 119, ...) is a lone form feed without CR LF; the others are
    // numbered lines, so the loop overshoots 1 MB by up to one line.
    for (int n = 0; bytes.size() < ProtocolBytes; ++n) {
        bytes += n % 60 == 59
            ? QByteArray("\x0c")
            : "  " + QByteArray::number(n).rightJustified(6, '0') + "  12,5 kA  0,20 s  4,1 kN  \xb5\xb0 OK\r\n";
    }
    // Cutting two bytes short and appending CR LF makes the result exactly 1,048,576 bytes, and it
    // still ends with a line end even when the cut falls in the middle of a line.
    bytes.truncate(ProtocolBytes - 2);
    return bytes + "\r\n";
}

// What the working file must hold: an empty first line, every line, and an
// empty line before each page break.
QString expectedText(const QByteArray &sent)
{
    QByteArray file = "\r\n" + sent;
    // Each form feed becomes CR LF, form feed, CR LF: the line before it is followed by an empty
    // line, and the form feed stands on a line of its own.
    file.replace("\x0c", "\r\n\x0c\r\n");
    // Latin-1 turns each byte, including 0xB5 and 0xB0, into one character, so the comparison with
    // the view is byte for byte.
    return QString::fromLatin1(file);
}

// Notes when the download window goes away.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }
    qint64 closedAt = -1;

protected:
    // Installed on the application, it sees the events of every object; returning false lets each
    // event go on to its target. A later hide of a DataLoad overwrites the earlier time.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<DataLoad *>(object))
            closedAt = m_clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QTextStream out(stdout);

    PseudoTerminal terminal;
    if (!terminal.isOpen()) {
        out << "no pseudo-terminal: " << terminal.errorString() << Qt::endl;
        return 2;
    }
    // Points the ComPort setting at the pseudo-terminal's slave path before the window and the
    // command are created.
    WriteSetting(QStringLiteral("ComPort"), terminal.slavePath());
    const QByteArray sent = protocol();

    QElapsedTimer clock;
    clock.start();
    // Atomic because the log callback may run on the controller thread; both stay -1 if their log
    // lines never appear.
    std::atomic<qint64> sendStart = -1, sendEnd = -1;
    PtySimulatorLink link(terminal);
    ControllerSimulator simulator(link, { .protocol = sent });
    simulator.setLog([&](const QString &line) {
        if (line.contains(QStringLiteral("sending")))
            sendStart = clock.elapsed();
        else if (line.contains(QStringLiteral("protocol sent")))
            sendEnd = clock.elapsed();
    });
    std::atomic_bool stop = false;
    std::thread controller([&] { simulator.run(stop); });

    frmMain window;
    WindowWatch watch(clock);
    app.installEventFilter(&watch);
    QuietDesktop messages;
    // Runs on this thread while the simulator sends from its own; the time at its return is
    // reported as the moment the view was loaded.
    DownloadCommand(window);
    const qint64 commandDone = clock.elapsed();
    stop = true;
    // The thread is joined before sendStart and sendEnd are read, so their last values are in
    // place.
    controller.join();

    const bool complete = messages.warnings.isEmpty() && window.textView().wholeText() == expectedText(sent);
    const qint64 sending = sendEnd - sendStart;
    const qint64 transfer = watch.closedAt - sendStart;
    // Example: 2,000 ms of sending and a window that shut 5,200 ms after the first byte give 5,200
    // / 5,000 = 1.04, within 1.05.
    const double ratio = double(transfer) / double(sending + SilenceMs);
    out << "1 MB download through a pseudo-terminal at full speed\n"
        << "  simulator sending time        " << sending << " ms\n"
        << "  first byte sent -> window shut " << transfer << " ms\n"
        << "  ratio to (sending + 3 s)       " << qSetRealNumberPrecision(4) << ratio << "  (target <= " << TargetRatio
        << ")\n"
        << "  view loaded after              " << commandDone - watch.closedAt << " ms more\n"
        << "  every byte arrived             " << (complete ? "yes" : "NO") << "\n";
    for (const QString &warning : std::as_const(messages.warnings))
        out << "  message: " << warning << "\n";
    const bool met = complete && ratio <= TargetRatio;
    out << (met ? "PASS" : "FAIL") << Qt::endl;
    printResult("transfer.1MB", double(transfer), "ms", double(sending + SilenceMs), "<=1.05x", verdictOf(met),
        complete ? "1 MB through a pty vs. simulator sending + 3 s; every byte arrived"
                 : "1 MB through a pty vs. simulator sending + 3 s; BYTES LOST");
    // 0 when met, 1 when not; 2 was returned earlier when no pseudo-terminal could be opened.
    return met ? 0 : 1;
}
