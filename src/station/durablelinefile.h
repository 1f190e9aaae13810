#pragma once
// The file a protocol's lines go to while it comes in, each line on the disk
// before the next byte is read, so that a power cut or a kill loses at most
// the line being received. Made for LineWriter, which hands over a line and
// then its CR LF: the bytes of a line are collected and given to the system
// in one write with their line end, then the disk is waited for.
//
// The file is created with the first line, a header line of the caller's
// before it, so that polling without a protocol leaves nothing behind. It is
// never created over an existing file.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

class DurableLineFile : public QIODevice
{
public:
    // Open for writing from the start; the file itself comes with the first line.
    DurableLineFile(const QString &path, const QByteArray &header);
    ~DurableLineFile() override;

    QString path() const { return m_file.fileName(); }
    // Whether the file was made: a line came.
    bool created() const { return m_file.isOpen(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool create();
    bool writeLine();

    QFile m_file;
    QByteArray m_header;
    QByteArray m_line; // the line so far, with what is to go before it
};

// Waits until what was written to the file is on the disk. False when the
// system says it could not be.
bool syncToDisk(QFile &file);
// The same for a folder's entries: a file created, renamed or removed in it.
bool syncFolder(const QString &folder);
