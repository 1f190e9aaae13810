#include "download/serialdownloadport.h"

#include "base/appstate.h"

std::unique_ptr<SerialDownloadPort> SerialDownloadPort::open(
    const QString &portName, const QString &parameters, OpenError &error)
{
    appState().PortHandle = OpenComPort(portName, parameters, &error);
    if (appState().PortHandle == InvalidPortHandle)
        return nullptr;
    // The system's device name, where it differs, tells the user which cable to check.
    const QString shownName = error.device.isEmpty() || error.device == portName
        ? portName
        : QStringLiteral("%1 (%2)").arg(portName, error.device);
    return std::unique_ptr<SerialDownloadPort>(new SerialDownloadPort(appState().PortHandle, shownName));
}

SerialDownloadPort::SerialDownloadPort(SerialHandle handle, const QString &portName)
    : m_handle(handle)
    , m_portName(portName)
{
}

SerialDownloadPort::~SerialDownloadPort()
{
    CloseComPort(m_handle);
    // A closed handle left behind could be taken for an open port.
    if (appState().PortHandle == m_handle)
        appState().PortHandle = InvalidPortHandle;
}

void SerialDownloadPort::setReadTimeout(qint32 milliseconds)
{
    SetComReadTimeout(m_handle, milliseconds);
}

bool SerialDownloadPort::writeByte(quint8 byte)
{
    return WriteComByte(m_handle, byte);
}

ReadResult SerialDownloadPort::readByte(quint8 &byte)
{
    return ReadComByte(m_handle, byte);
}

QString SerialDownloadPort::failureReason() const
{
    // The port layer tells only that the line went, not why: name the port.
    return m_portName;
}
