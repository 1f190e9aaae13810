// The port layer on a real pseudo-terminal pair: the test plays the device's
// far end through the master, the layer opens the slave as its port.
#include "common/hangwait.h"
#include "common/testenv.h"
#include "serial/portbackend.h"
#include "serial/serialinit.h"
#include "serial/termiosline.h"
#include "simulator/pseudoterminal.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

// Lets OpenFailure serve as a QTest column, as in failuresSayWhy_data and holdsDtrAndRtsOff_data.
Q_DECLARE_METATYPE(OpenFailure)

namespace {

// Writes all the bytes to the master in one call, and a short write fails the test. QCOMPARE
// returns only from this helper, so the calling test goes on after the failure is recorded.
void sendFromPeer(int master, QByteArrayView bytes)
{
    QCOMPARE(::write(master, bytes.data(), size_t(bytes.size())), ssize_t(bytes.size()));
}

// What reached the far end within the time.
QByteArray receivedByPeer(int master, qsizetype expected, int milliseconds = HangMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // Bytes are gathered until `expected` have come or the time runs out. A short result is
    // returned as is, for the caller's compare to catch.
    while (bytes.size() < expected && clock.elapsed() < milliseconds) {
        pollfd entry { master, POLLIN, 0 };
        // Waits in 50 ms slices so the deadline is checked often. Failed or empty reads are
        // ignored and the loop goes on.
        if (::poll(&entry, 1, 50) > 0) {
            char buffer[512];
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count > 0)
                bytes.append(buffer, count);
        }
    }
    return bytes;
}

// Bytes written to the master reach the slave's queue a moment later.
void letBytesArrive()
{
    QTest::qSleep(100);
}

// Runs `job` as an ordinary user: root passes both the exclusive flag and file
// permissions, so as root it runs in a child process as "nobody". The result
// is the job's, or nothing when no such user can be had.
std::optional<int> asOrdinaryUser(const std::function<int()> &job)
{
    if (::geteuid() != 0)
        return job();
    const passwd *nobody = ::getpwnam("nobody");
    // 65534 serves for both ids when getpwnam finds no "nobody".
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The job's result travels as the child's exit status. It must therefore fit in 0 to 255 and
    // must not be 100, which the parent reads as a failed switch. _exit skips the atexit handlers
    // and stream flushing that the forked copy of the test would otherwise run.
    if (child == 0) {
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid gives up root the other two calls would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        ::_exit(job());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that a signal ended, or one that could not switch user, gives no result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Another program's plain open(), without our lock: only the device's
// exclusive flag can turn it away. The errno, or 0 when it opened.
int plainOpenError(const QString &port)
{
    // O_NOCTTY keeps the device from becoming this process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting on the line. No lock is taken.
    const int fd = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Opens through the port layer and returns the failure kind as an int, so it can pass through
// asOrdinaryUser's exit status. CloseComPort is called even after a failed open, which
// handlesThatAreNotOpen shows it accepts.
int openFailureAsOrdinaryUser(const QString &port)
{
    OpenError error;
    const SerialHandle handle = OpenComPort(port, QStringLiteral("19200,N,8,1"), &error);
    CloseComPort(handle);
    return int(error.kind);
}

// User plus system CPU time of this process, in seconds; it tells a busy loop from a blocking
// wait.
double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the port layer asked of the modem lines, and what the device answers.
struct ModemLineRecord
{
    int calls = 0;
    unsigned long request = 0;
    int lines = 0;
    bool lineWasRaw = false; // configured before the lines are touched
    int answerErrno = 0; // 0: the request succeeds
};
// Global because the hook is a plain function with no context to carry. holdsDtrAndRtsOff resets
// it before each open.
ModemLineRecord modemLines;

// Installed through setModemLineRequestForTesting, it records each modem-line request and the line
// settings at that moment. It then answers like an ioctl: 0, or -1 with errno set to answerErrno.
int recordModemLineRequest(int fd, unsigned long request, int *lines)
{
    ++modemLines.calls;
    modemLines.request = request;
    modemLines.lines = *lines;
    termios settings {};
    // Raw here means canonical mode off and VMIN 1, so the check fails if the lines are touched
    // before the port is configured.
    modemLines.lineWasRaw = ::tcgetattr(fd, &settings) == 0 && !(settings.c_lflag & ICANON) && settings.c_cc[VMIN] == 1;
    if (modemLines.answerErrno == 0)
        return 0;
    errno = modemLines.answerErrno;
    return -1;
}

} // namespace

class tst_SerialPort : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, giving every run a fresh pseudo-terminal
    // pair; without one the test is skipped.
    void init()
    {
        m_pty.emplace();
        if (!m_pty->isOpen())
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminal here: %1").arg(m_pty->errorString())));
    }
    void cleanup()
    {
        // Runs after each test, even one that failed part-way, so a handle left open is closed.
        // The port is closed before the pair is destroyed.
        CloseComPort(m_handle);
        m_handle = InvalidPortHandle;
        m_pty.reset();
    }

    void opensAndConfigures_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<uint>("speed");
        QTest::addColumn<bool>("twoStopBits");
        // The speed column holds termios B constants, since cfgetospeed returns those codes and
        // not a rate in bits per second.
        QTest::newRow("19200,N,8,1") << "19200,N,8,1" << uint(B19200) << false;
        QTest::newRow("1200,N,8,2") << "1200,N,8,2" << uint(B1200) << true;
        QTest::newRow("19200,N,8,2") << "19200,N,8,2" << uint(B19200) << true;
        QTest::newRow("1200,N,8,1") << "1200,N,8,1" << uint(B1200) << false;
        QTest::newRow("2400,O,8,1") << "2400,O,8,1" << uint(B2400) << false;
        // The flow token is accepted, yet no flow control may be set, as the IXON, IXOFF and
        // CRTSCTS checks below confirm.
        QTest::newRow("flow asked for, blanks") << " 19200 , n , 8 , 1 , x " << uint(B19200) << false;
    }
    void opensAndConfigures()
    {
        QFETCH(QString, parameters);
        QFETCH(uint, speed);
        QFETCH(bool, twoStopBits);

        // Leave the pair cooked, as a terminal would be, to see the layer undo it.
        termios cooked {};
        QCOMPARE(::tcgetattr(m_pty->masterFd(), &cooked), 0);
        // Each flag set here is one the layer must clear; the checks below look for every one of
        // them.
        cooked.c_iflag |= IXON | IXOFF | ICRNL | ISTRIP | INPCK;
        cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        cooked.c_oflag |= OPOST;
        cooked.c_cflag |= CRTSCTS;
        QCOMPARE(::tcsetattr(m_pty->masterFd(), TCSANOW, &cooked), 0);

        OpenError error;
        m_handle = OpenComPort(m_pty->slavePath(), parameters, &error);
        // On failure, the layer's detail text becomes the test's failure message.
        QVERIFY2(m_handle != InvalidPortHandle, qPrintable(error.detail));
        QCOMPARE(error.kind, OpenFailure::None);
        QCOMPARE(error.device, m_pty->slavePath());

        // The master reads the slave's settings. A pty keeps everything but
        // the character frame (it forces 8 bits, no parity), which
        // tst_termiosline checks on the settings the layer computes.
        termios settings {};
        QCOMPARE(::tcgetattr(m_pty->masterFd(), &settings), 0);
        QCOMPARE(uint(cfgetospeed(&settings)), speed);
        QCOMPARE(uint(cfgetispeed(&settings)), speed);
        QCOMPARE(bool(settings.c_cflag & CSTOPB), twoStopBits);
        QCOMPARE(settings.c_cflag & CRTSCTS, tcflag_t(0));
        QCOMPARE(settings.c_cflag & CLOCAL, tcflag_t(CLOCAL));
        QCOMPARE(settings.c_iflag & (IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | ICRNL), tcflag_t(0));
        QCOMPARE(settings.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    }

    // No byte is eaten or changed on the way in: not 17 or 19 (XON/XOFF),
    // not 3 (interrupt), not CR, not the eighth bit; and none on the way out.
    void everyByteValuePassesUnchanged()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        SetComReadTimeout(m_handle, 1000);

        QByteArray all;
        // NUL is left out on the way in, since reads drop NUL bytes (see nulBytesNeverReachARead).
        // It is added back for the way out.
        for (int value = 1; value <= 255; ++value)
            all.append(char(value));
        sendFromPeer(m_pty->masterFd(), all);
        QByteArray read;
        quint8 byte = 0;
        // Stops at the first result that is not a byte, so a time-out shows up as a short read in
        // the compare below.
        while (read.size() < all.size() && ReadComByte(m_handle, byte) == ReadResult::Byte)
            read.append(char(byte));
        QCOMPARE(read, all);

        all.prepend('\0');
        for (const char value : std::as_const(all))
            QVERIFY(WriteComByte(m_handle, quint8(value)));
        QCOMPARE(receivedByPeer(m_pty->masterFd(), all.size()), all);
    }

    void secondOpenIsBusyWhileTheFirstKeepsWorking()
    {
        const QString port = m_pty->slavePath();
        m_handle = OpenComPort(port, QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);

        OpenError error;
        // A second open from the same process is turned away as Busy while the first handle stays
        // open.
        QCOMPARE(OpenComPort(port, QStringLiteral("19200,N,8,1"), &error), InvalidPortHandle);
        QCOMPARE(error.kind, OpenFailure::Busy);
        QVERIFY(!error.detail.isEmpty());

        // So is an ordinary user's, by the lock, and a program that does not
        // lock, by the device itself.
        ::chmod(port.toLocal8Bit().constData(), 0666);
        // The port was opened up to everyone, so a refusal for "nobody" comes from the lock or the
        // exclusive flag, not from file permissions. Each ordinary-user compare runs only when a
        // child could be had.
        const auto other = asOrdinaryUser([&port] { return openFailureAsOrdinaryUser(port); });
        if (other)
            QCOMPARE(OpenFailure(*other), OpenFailure::Busy);
        const auto foreign = asOrdinaryUser([&port] { return plainOpenError(port); });
        if (foreign)
            QCOMPARE(*foreign, EBUSY);

        SetComReadTimeout(m_handle, 1000);
        sendFromPeer(m_pty->masterFd(), "A");
        quint8 byte = 0;
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('A'));
        QVERIFY(WriteComByte(m_handle, 'B'));
        QCOMPARE(receivedByPeer(m_pty->masterFd(), 1), QByteArray("B"));

        // Closed, the port is free for anyone again.
        CloseComPort(m_handle);
        // Cleared so that cleanup does not close the same handle twice.
        m_handle = InvalidPortHandle;
        const auto later = asOrdinaryUser([&port] { return openFailureAsOrdinaryUser(port); });
        if (later)
            QCOMPARE(OpenFailure(*later), OpenFailure::None);
        const auto foreignLater = asOrdinaryUser([&port] { return plainOpenError(port); });
        if (foreignLater)
            QCOMPARE(*foreignLater, 0);
        // Reopening shows the port is free again; cleanup closes it.
        m_handle = OpenComPort(port, QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        // Placed last, so every check that could run has run before the test is marked skipped.
        if (!other || !later)
            QSKIP("no ordinary user to open the port as; the lock alone was checked");
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<OpenFailure>("kind");
        QTest::newRow("no such device") << "/dev/orlo-no-such-port"
                                        << "19200,N,8,1" << OpenFailure::NoSuchPort;
        QTest::newRow("no such directory") << "/no-such-dir/ttyS0"
                                           << "19200,N,8,1" << OpenFailure::NoSuchPort;
        // An empty name also fails as NoSuchPort; its detail is the one allowed to be empty.
        QTest::newRow("empty name") << ""
                                    << "19200,N,8,1" << OpenFailure::NoSuchPort;
        // Rows naming "PTY" run on this test's own slave, whose path is known only after init.
        QTest::newRow("unreadable parameters") << "PTY"
                                               << "19200,X,8,1" << OpenFailure::BadParameters;
        // 12345 parses as a rate but has no termios speed. It is refused as BadParameters, the
        // same kind as an unreadable string.
        QTest::newRow("speed the system lacks") << "PTY"
                                                << "12345,N,8,1" << OpenFailure::BadParameters;
        // /dev/null opens but is not a terminal, which falls under Other.
        QTest::newRow("not a terminal") << "/dev/null"
                                        << "19200,N,8,1" << OpenFailure::Other;
    }
    void failuresSayWhy()
    {
        QFETCH(QString, port);
        QFETCH(QString, parameters);
        QFETCH(OpenFailure, kind);
        if (port == u"PTY")
            port = m_pty->slavePath();

        OpenError error;
        QCOMPARE(OpenComPort(port, parameters, &error), InvalidPortHandle);
        QCOMPARE(error.kind, kind);
        QVERIFY(!error.detail.isEmpty() || port.isEmpty());
        // For bad parameters, the detail is exactly the text that was passed in.
        if (kind == OpenFailure::BadParameters)
            QCOMPARE(error.detail, parameters);

        // A refused open leaves the port free.
        if (port == m_pty->slavePath()) {
            // A refused open must leave no lock behind, shown by opening the same slave at once.
            m_handle = OpenComPort(port, QStringLiteral("19200,N,8,1"));
            QVERIFY(m_handle != InvalidPortHandle);
        }
    }

    void holdsDtrAndRtsOff_data()
    {
        // A real port clears its lines; a pseudo-terminal has none and says
        // so (ENOTTY, or EINVAL on some systems); any other refusal is a fault.
        QTest::addColumn<int>("answer");
        QTest::addColumn<OpenFailure>("kind");
        QTest::newRow("lines cleared") << 0 << OpenFailure::None;
        QTest::newRow("no modem lines: ENOTTY") << ENOTTY << OpenFailure::None;
        QTest::newRow("no modem lines: EINVAL") << EINVAL << OpenFailure::None;
        QTest::newRow("device fails: EIO") << EIO << OpenFailure::Other;
    }
    void holdsDtrAndRtsOff()
    {
        QFETCH(int, answer);
        QFETCH(OpenFailure, kind);
        modemLines = {};
        modemLines.answerErrno = answer;
        setModemLineRequestForTesting(recordModemLineRequest);
        OpenError error;
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"), &error);
        // The hook is removed right after the open, so no later test sees it.
        setModemLineRequestForTesting(nullptr);

        // Exactly one request, clearing both DTR and RTS together, made only after the line is
        // raw.
        QCOMPARE(modemLines.calls, 1);
        QCOMPARE(modemLines.request, (unsigned long)TIOCMBIC);
        QCOMPARE(modemLines.lines, TIOCM_DTR | TIOCM_RTS);
        QVERIFY(modemLines.lineWasRaw);
        QCOMPARE(error.kind, kind);
        // The handle is valid exactly when the open succeeded. For EIO, the detail must carry the
        // system's message for that error.
        QCOMPARE(m_handle != InvalidPortHandle, kind == OpenFailure::None);
        if (kind != OpenFailure::None)
            QVERIFY2(error.detail.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(error.detail));
    }

    void forbiddenPortIsPermissionDenied()
    {
        const QString port = m_pty->slavePath();
        // Mode 0 shuts out everyone but root, so the open is tried as "nobody".
        QCOMPARE(::chmod(port.toLocal8Bit().constData(), 0), 0);
        const auto kind = asOrdinaryUser([&port] { return openFailureAsOrdinaryUser(port); });
        if (!kind)
            QSKIP("no ordinary user to open the port as");
        QCOMPARE(OpenFailure(*kind), OpenFailure::PermissionDenied);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        // COM1 to COM8 map to /dev/ttyS0 to /dev/ttyS7, one number lower, in any letter case.
        // COM9, COM10, COM0 and device paths come back unchanged.
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("COM8") << "COM8"
                              << "/dev/ttyS7";
        QTest::newRow("lower case") << "com3"
                                    << "/dev/ttyS2";
        QTest::newRow("COM9 as given") << "COM9"
                                       << "COM9";
        QTest::newRow("COM10 as given") << "COM10"
                                        << "COM10";
        QTest::newRow("COM0 as given") << "COM0"
                                       << "COM0";
        QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        QTest::newRow("pty") << "/dev/pts/3"
                             << "/dev/pts/3";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(QString::fromStdString(systemDeviceName(name.toStdString())), device);
    }

    void timedReads()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        quint8 byte = 0;
        QElapsedTimer clock;

        // Before any time-out is set, a read only looks.
        clock.start();
        // No time-out has been set yet, so an empty queue gives TimedOut at once.
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::TimedOut);
        QVERIFY(clock.elapsed() < HangMs);

        SetComReadTimeout(m_handle, 300);
        clock.start();
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::TimedOut);
        // 295 rather than 300 leaves 5 ms for timer rounding.
        QVERIFY2(clock.elapsed() >= 295, qPrintable(QString::number(clock.elapsed())));

        // A waiting byte comes at once, whatever the time-out (one that only
        // a hang outlasts: "at once" is "before the time-out" on a busy machine).
        SetComReadTimeout(m_handle, HangMs);
        sendFromPeer(m_pty->masterFd(), "w");
        letBytesArrive();
        clock.start();
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('w'));
        QVERIFY(clock.elapsed() < HangMs);

        // One that arrives while the read waits ends the wait.
        std::thread peer([master = m_pty->masterFd()] {
            // The peer writes after 200 ms, once the read below is already waiting. The read must
            // return that byte rather than wait out HangMs.
            QTest::qSleep(200);
            ::write(master, "a", 1);
        });
        clock.start();
        const ReadResult result = ReadComByte(m_handle, byte);
        const qint64 waited = clock.elapsed();
        peer.join();
        QCOMPARE(result, ReadResult::Byte);
        QCOMPARE(byte, quint8('a')); // sent after the read began to wait
        QVERIFY2(waited < HangMs, qPrintable(QString::number(waited)));

        // A time-out of 0 still takes a waiting byte.
        SetComReadTimeout(m_handle, 0);
        sendFromPeer(m_pty->masterFd(), "z");
        letBytesArrive();
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('z'));
    }

    void nulBytesNeverReachARead()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        // The length is given because the literal starts with NUL; a view built from the literal
        // alone would stop at the first NUL and hold nothing.
        sendFromPeer(m_pty->masterFd(), QByteArrayView("\0A\0\0B\0", 6));
        letBytesArrive();
        // A waiting byte behind NULs still counts as waiting.
        SetComReadTimeout(m_handle, 0);
        quint8 byte = 0;
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('A'));
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('B'));
        SetComReadTimeout(m_handle, 100);
        // Only NULs are left, so the read times out after 100 ms.
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::TimedOut);
    }

    void streamOfNulsCannotHoldARead()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        std::atomic_bool done = false;
        // The peer sends one NUL every 5 ms. A read that restarted its wait on each NUL would
        // never end, so it must still time out after about 300 ms. The peer stops at done or after
        // HangMs, whichever comes first.
        std::thread peer([master = m_pty->masterFd(), &done] {
            const char nul = 0;
            QElapsedTimer streaming;
            streaming.start();
            while (!done && streaming.elapsed() < HangMs) { // ends a read that each NUL held on
                ::write(master, &nul, 1);
                QTest::qSleep(5);
            }
        });
        SetComReadTimeout(m_handle, 300);
        QElapsedTimer clock;
        clock.start();
        quint8 byte = 0;
        const ReadResult result = ReadComByte(m_handle, byte);
        const qint64 waited = clock.elapsed();
        // Set before join, so the peer leaves its loop at once.
        done = true;
        peer.join();
        QCOMPARE(result, ReadResult::TimedOut);
        QVERIFY2(waited < HangMs, qPrintable(QString::number(waited)));
    }

    void bytesSentBeforeTheOpenArePurged()
    {
        // These bytes are queued before the open. The open must discard them, so the first read
        // times out.
        sendFromPeer(m_pty->masterFd(), "stale bytes");
        letBytesArrive();
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        SetComReadTimeout(m_handle, 200);
        quint8 byte = 0;
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::TimedOut);
        sendFromPeer(m_pty->masterFd(), "n");
        // No letBytesArrive here: the 200 ms time-out gives the byte time to arrive.
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::Byte);
        QCOMPARE(byte, quint8('n'));
    }

    void peerHangingUpIsDeviceGoneWithoutSpinning()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        SetComReadTimeout(m_handle, HangMs);

        // The hang-up ends a read that is waiting.
        std::thread peer([this] {
            // Closing the master while the read waits is the hang-up the slave sees.
            QTest::qSleep(200);
            m_pty->closeMaster();
        });
        QElapsedTimer clock;
        clock.start();
        quint8 byte = 0;
        const ReadResult result = ReadComByte(m_handle, byte);
        const qint64 waited = clock.elapsed();
        peer.join();
        QCOMPARE(result, ReadResult::DeviceGone);
        QVERIFY2(waited < HangMs, qPrintable(QString::number(waited)));

        // And every later read says so at once, without burning the CPU.
        const double cpuBefore = cpuSeconds();
        // The 1000 reads must take under HangMs of wall time and under half a second of CPU, so
        // each returns at once rather than spinning.
        clock.start();
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(ReadComByte(m_handle, byte), ReadResult::DeviceGone);
        QVERIFY(clock.elapsed() < HangMs);
        QVERIFY(cpuSeconds() - cpuBefore < 0.5);
        QVERIFY(!WriteComByte(m_handle, 17));
    }

    void hangUpBeforeTheReadIsDeviceGone()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        // The hang-up comes before any read, so the first read must report it at once despite the
        // long time-out.
        m_pty->closeMaster();
        SetComReadTimeout(m_handle, HangMs);
        QElapsedTimer clock;
        clock.start();
        quint8 byte = 0;
        QCOMPARE(ReadComByte(m_handle, byte), ReadResult::DeviceGone);
        QVERIFY(clock.elapsed() < HangMs);
    }

    void handlesThatAreNotOpen()
    {
        quint8 byte = 0;
        // What a failed open leaves: every call takes it.
        OpenError error;
        // Bad parameters give InvalidPortHandle. Every call below must take that handle: the write
        // fails, the read reports DeviceGone, and close accepts it.
        const SerialHandle handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,X,8,1"), &error);
        QCOMPARE(error.kind, OpenFailure::BadParameters);
        QVERIFY(handle == InvalidPortHandle);
        SetComReadTimeout(handle, 100);
        QVERIFY(!WriteComByte(handle, 17));
        QCOMPARE(ReadComByte(handle, byte), ReadResult::DeviceGone);
        CloseComPort(handle);
    }

    void usedOnAnotherThreadThanItWasOpenedOn()
    {
        m_handle = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"));
        QVERIFY(m_handle != InvalidPortHandle);
        sendFromPeer(m_pty->masterFd(), "t");
        ReadResult result = ReadResult::TimedOut;
        quint8 byte = 0;
        // The byte was sent before the thread starts. The result and byte are set through
        // references and read only after join.
        std::thread reader([&] {
            SetComReadTimeout(m_handle, 1000);
            result = ReadComByte(m_handle, byte);
        });
        reader.join();
        QCOMPARE(result, ReadResult::Byte);
        QCOMPARE(byte, quint8('t'));
    }

private:
    // Optional, so init can build a fresh pair and cleanup can destroy it for each run.
    std::optional<PseudoTerminal> m_pty;
    SerialHandle m_handle = InvalidPortHandle;
};

ORLO_TEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_serialport.moc"
