#pragma once
// Brings a protocol file named on the command line, or handed over by a later
// start of the program, into the main window. A file that comes while the
// start-up windows or a modal dialog are open waits: opening it then would
// reach into a command that is still running. Only the newest file waits,
// since the view holds one protocol at a time.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CommandWindow;
class frmMain;

class FileOpenRouter : public QObject
{
    Q_OBJECT
public:
    using Opener = void (*)(CommandWindow &, const QString &);

    // opener does the opening; the program passes OpenFileCommand.
    explicit FileOpenRouter(Opener opener, QObject *parent = nullptr);

    // A file to open, as an absolute path; empty means none.
    void request(const QString &path);
    // A later start of the program: its arguments (paths already absolute).
    // The program comes to the front and opens the file, if one was named.
    void receive(const QStringList &arguments);
    // The main window is shown: from now on files are opened into it.
    void setWindow(frmMain *window);

    QString pendingFile() const { return m_pending; }

private:
    void openWhenFree();

    Opener m_opener = nullptr;
    QPointer<frmMain> m_window;
    QString m_pending;
    bool m_opening = false;
    QTimer m_retry;
};
