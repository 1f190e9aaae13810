#pragma once
// The download's view of a port opened with OpenComPort. The port is closed
// when this goes away, so every way out of the Download command closes it.
#include "download/downloadport.h"

#include <memory>

class SerialDownloadPort : public DownloadPort
{
public:
    // The open port, kept in AppState::PortHandle while it is open, or
    // nullptr with the reason in error.
    static std::unique_ptr<SerialDownloadPort> open(
        const QString &portName, const QString &parameters, OpenError &error);
    ~SerialDownloadPort() override;

    void setReadTimeout(qint32 milliseconds) override;
    bool writeByte(quint8 byte) override;
    ReadResult readByte(quint8 &byte) override;
    QString failureReason() const override;

private:
    SerialDownloadPort(SerialHandle handle, const QString &portName);

    SerialHandle m_handle = InvalidPortHandle;
    QString m_portName;
};
