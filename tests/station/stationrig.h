#pragma once
// orlo-stelvo-station run as a user or a service runs it: its own process,
// the test's settings and data folders (testenv.h), its lines on standard
// output read as they come.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

class StationProcess
{
public:
    // The program of this build tree.
    static QString program();

    // Starts the station with these arguments, English unless they say
    // otherwise; through `launcher` (a program and its arguments) when given.
    explicit StationProcess(const QStringList &arguments, bool english = true, const QStringList &launcher = {});
    // Stops it with SIGTERM if it still runs (SIGKILL if that does not end it).
    ~StationProcess();
    StationProcess(const StationProcess &) = delete;
    StationProcess &operator=(const StationProcess &) = delete;

    // The events so far, without their times, in order.
    QStringList events();
    // Waits until an event equal to `text` (or starting with it) has come;
    // false after the time.
    bool waitForEvent(const QString &text, int timeoutMs = 15000);
    // How many events are equal to `text` (or start with it).
    int count(const QString &text);
    // Lines that did not start with an ISO 8601 time with its offset.
    QStringList malformed();

    void signal(int number);
    bool running() const { return m_process.state() == QProcess::Running; }
    // Waits for the end; false when it did not come in time.
    bool waitForExit(int timeoutMs = 10000);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString standardError();
    qint64 pid() const { return m_process.processId(); }

private:
    void readLines();

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_events;
    QStringList m_malformed;
};

// The archive folder's protocol files, by name.
QStringList archivedFiles(const QString &folder);
// The lines of downloads.csv after its header.
QStringList logLines(const QString &folder);
// A log line's outcome and archive file fields.
QString logOutcome(const QString &line);
QString logArchiveFile(const QString &line);
// The station's intermediate folder for a port, in the test's data folder.
QString spoolFolderFor(const QString &port);
// The protocol file's text, as the working file of a download would hold it.
QByteArray archivedText(const QString &path);
