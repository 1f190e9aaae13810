#pragma once
// The little a download needs of a serial line: a read time-out, one byte out,
// one byte in. An open port is this (see OpenComPort); the download engine
// talks only to it, so it runs the same against the real port and against a
// scripted one in tests.
#include "serial/portoutcome.h"

#include <QString>
#include <QtGlobal>

class DownloadPort
{
public:
    virtual ~DownloadPort() = default;

    virtual void setReadTimeout(qint32 milliseconds) = 0;
    // False when the byte could not be handed to the line.
    virtual bool writeByte(quint8 byte) = 0;
    virtual ReadResult readByte(quint8 &byte) = 0;
    // Why the line failed, after ReadResult::DeviceGone: the port's name as
    // the user knows it (the system says only that it went).
    virtual QString failureReason() const = 0;
};
