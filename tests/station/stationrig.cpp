/*
 * Runs the station program as a child process and turns its standard output into events: a line
 * starting with an ISO 8601 time and offset gives the text after the time, any other line is kept
 * as malformed. Output is collected when the process reports new output and again whenever events,
 * count, malformed or waitForExit is called, so a partial line waits in m_pending until its
 * newline arrives. Free helpers read what the station leaves behind: the archive's protocol files,
 * the lines and fields of downloads.csv, the spool folder for a port and decoded archived text.
 */
#include "stationrig.h"

#include "base/apppaths.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "station/spool.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {
// A time stamp, one space, then the event text as capture group 1; a line without the offset or
// the space counts as malformed.
const QRegularExpression StampedLine(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(?:Z|[+-]\\d\\d:\\d\\d) (.+)$"));

// A prefix match; equality is a case of it, so any event beginning with `text` counts.
bool matches(const QString &event, const QString &text)
{
    return event == text || event.startsWith(text);
}
} // namespace

QString StationProcess::program()
{
    // ORLO_BINARY_DIR names the build tree's binary folder.
    return qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-station");
}

StationProcess::StationProcess(const QStringList &arguments, bool english, const QStringList &launcher)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    // "--lang en" goes in front of the caller's arguments.
    QStringList all = english ? QStringList { QStringLiteral("--lang"), QStringLiteral("en") } + arguments : arguments;
    // The launcher's first entry is the program run; its other entries, then the station's path
    // and arguments, become that program's arguments.
    if (launcher.isEmpty())
        m_process.start(program(), all);
    else
        m_process.start(launcher.first(), launcher.mid(1) + QStringList { program() } + all);
    m_process.waitForStarted(5000);
}

// SIGTERM first with 8 seconds to end, then SIGKILL with 2 more.
StationProcess::~StationProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    signal(SIGTERM);
    if (!m_process.waitForFinished(8000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void StationProcess::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    // Takes each complete line off the front of m_pending; bytes after the last newline stay for
    // the next call.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        const QRegularExpressionMatch match = StampedLine.match(line);
        if (match.hasMatch())
            m_events << match.captured(1);
        else
            m_malformed << line;
    }
}

QStringList StationProcess::events()
{
    readLines();
    return m_events;
}

bool StationProcess::waitForEvent(const QString &text, int timeoutMs)
{
    // Stops waiting early once the process has ended; count is checked again, so an exit without
    // the event gives false.
    return QTest::qWaitFor([&] { return count(text) > 0 || m_process.state() == QProcess::NotRunning; }, timeoutMs)
        && count(text) > 0;
}

int StationProcess::count(const QString &text)
{
    // events() reads pending output first, so lines that arrived since the last ready signal are
    // counted.
    const QStringList all = events();
    return int(std::count_if(all.cbegin(), all.cend(), [&text](const QString &event) { return matches(event, text); }));
}

QStringList StationProcess::malformed()
{
    readLines();
    return m_malformed;
}

void StationProcess::signal(int number)
{
    ::kill(pid_t(m_process.processId()), number);
}

bool StationProcess::waitForExit(int timeoutMs)
{
    // Output is read after the end too, so lines written just before exit become events.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    readLines();
    return ended;
}

QString StationProcess::standardError()
{
    // Returns only what has arrived since the previous call.
    return QString::fromUtf8(m_process.readAllStandardError());
}

QStringList archivedFiles(const QString &folder)
{
    // Only .qvl files, sorted by name.
    return QDir(folder).entryList({ QStringLiteral("*.qvl") }, QDir::Files, QDir::Name);
}

QStringList logLines(const QString &folder)
{
    const QString log = QString::fromUtf8(contentOf(QDir(folder).filePath(QStringLiteral("downloads.csv"))));
    // Lines end with CR LF; empty pieces, such as after the final line end, are dropped.
    QStringList lines = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // the header
    return lines;
}

namespace {
// Fields of a log line; the parameters are quoted, since they hold commas.
QStringList logFields(const QString &line)
{
    // A field is a quoted string with doubled quotes inside, kept with its quotes, or a run of
    // non-commas, ended by a comma or the line's end.
    static const QRegularExpression field(QStringLiteral("(\"(?:[^\"]|\"\")*\"|[^,]*)(?:,|$)"));
    QStringList fields;
    for (auto it = field.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The only zero-length match is the one at the end of the line, so a trailing empty field
        // after a final comma is not returned.
        if (match.capturedLength(0) == 0)
            break;
        fields << match.captured(1);
    }
    return fields;
}
} // namespace

QString logOutcome(const QString &line)
{
    // value() gives an empty string when the line has fewer than four fields.
    return logFields(line).value(3);
}

QString logArchiveFile(const QString &line)
{
    return logFields(line).value(6);
}

QString spoolFolderFor(const QString &port)
{
    // The station takes the program's data folder, not the test's.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The spool sits under "orlo-stelvo" in XDG_DATA_HOME, which the test environment points at
    // its own folder.
    return Spool::folderFor(dataHome + QStringLiteral("/orlo-stelvo"), port);
}

QByteArray archivedText(const QString &path)
{
    return ProtocolFormat::decode(contentOf(path));
}
