#pragma once
// The file a protocol's lines go to while it comes in, each line on the disk
// before the next byte is read, so that a power cut or a kill loses at most
// the line being received. Made for LineWriter, which hands over a line and
// then its CR LF: the bytes of a line are collected and given to the system
// in one write with their line end, then the disk is waited for.
//
// No line is ever refused. The lines are kept in memory as well; when the
// disk cannot take one (full, failing), the file is cut back to its last
// whole line and the lines it lacks are written with a later line or by
// writeHeldBack(), at most once a second while the disk refuses.
//
// The file is created with the first line, a header line of the caller's
// before it, so that polling without a protocol leaves nothing behind. It is
// never created over an existing file.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QString>

class DurableLineFile : public QIODevice
{
public:
    static constexpr int RetryMs = 1000;

    // Open for writing from the start; the file itself comes with the first line.
    DurableLineFile(const QString &path, const QByteArray &header);
    ~DurableLineFile() override;

    QString path() const { return m_file.fileName(); }
    // Whether the file was made: a line came and the disk took it.
    bool created() const { return m_created; }
    bool isSequential() const override { return true; }
    // No line comes after this: the file is let go, so that Windows can
    // remove it once its protocol is kept elsewhere.
    void close() override;

    // The lines so far, as the working file of a download would hold them.
    const QByteArray &text() const { return m_text; }
    // Whether some of them are in memory only.
    bool holdsBack() const { return m_written < m_text.size(); }
    // Why the disk last refused lines (the system's words); empty when it never did.
    QString failure() const { return m_failure; }
    // Tries at once to put the lines held back on the disk; true when none is left.
    bool writeHeldBack();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool create();

    QFile m_file;
    QByteArray m_header;
    QByteArray m_line; // the line so far
    QByteArray m_text;
    qsizetype m_written = 0; // of m_text, on the disk
    qint64 m_fileSize = 0;
    QString m_failure;
    QElapsedTimer m_sinceRefused;
    bool m_created = false;
};
