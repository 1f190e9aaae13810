#pragma once
// The records of an archive folder as the archive window lists them: every
// line of downloads.csv and of the logs written before protection
// (downloads-before-*.csv), newest first. A record carries what the log says
// and which log and line it came from, so that a check of the folder
// (archiveverifier.h) can be told against it.
#include "archive/archiveverifier.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct ArchiveRecord
{
    enum class Check {
        Pending, // not checked yet
        Sound, // the line follows the chain and its file is as archived
        Faulty, // problems says what is wrong
        Unprotected, // in a log written before protection: nothing to check
                     // (Faulty when no hand-over accounts for that log)
    };

    QDateTime time; // as logged, with its offset; invalid for a line that holds none
    QDate localDay; // the day of `time` on this computer
    QString timeText; // the logged text, for a line whose time cannot be read
    QString port;
    QString outcome; // the log's own word ("completed", ...)
    QString lines;
    QString file; // the archived file's name; empty when the download left none
    QString log; // the log's name
    qsizetype line = 0; // in the log, counted from 1 with the header
    Check check = Check::Pending;
    QStringList problems; // in the words of archivereport.h

    bool isProtected() const { return check != Check::Unprotected; }
};

struct ArchiveRecords
{
    QList<ArchiveRecord> records; // newest first
    QStringList unreadable; // a log that could not be read, in the words of archivereport.h
};

ArchiveRecords readArchiveRecords(const QString &folder);

// The records of downloads.csv marked by a finished check: each line with a
// problem as faulty, the others as sound; the records of an older log that no
// hand-over accounts for as faulty. Problems of the folder as a whole (a file
// no line names, the head) concern no record. A cancelled check leaves the
// marks as they are.
void markRecords(QList<ArchiveRecord> &records, const ArchiveCheck &check);
