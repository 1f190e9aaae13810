#pragma once
// The little a download needs of a serial line: a read time-out, one byte out,
// one byte in. The download engine talks only to this, so it runs the same
// against the real port and against a scripted one in tests.
#include "serial/serialinit.h"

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
    // Why the line failed, in the system's words, after ReadResult::DeviceGone.
    virtual QString failureReason() const = 0;
};
