#pragma once
// A pseudo-terminal pair in raw mode: the program opens the slave's path as
// its serial port, the simulated controller talks through the master.
#include <QString>

class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_master >= 0; }
    // Why the pair could not be made.
    QString errorString() const { return m_error; }
    // The device the program opens, such as "/dev/pts/3".
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Bytes sent through the master that the program has not read yet.
    int unreadBytes() const;
    // The program's end sees the line hang up; unread bytes are lost.
    void closeMaster();

private:
    bool open();
    bool failedAt(const char *step);
    void fail();

    int m_master = -1;
    // Held open so that the master does not report a hang-up while the
    // program has the port closed between downloads.
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};
