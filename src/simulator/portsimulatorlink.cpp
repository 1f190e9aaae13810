/*
 * Carries the controller's end of the line over a real port through the port layer's byte calls:
 * receive waits for one byte and then gathers what is already queued, and hangUp closes the
 * handle, after which send returns false.
 */
#include "simulator/portsimulatorlink.h"

#include "serial/serialinit.h"

SimulatorLink::Receive PortSimulatorLink::receive(QByteArray &bytes, int milliseconds)
{
    quint8 byte = 0;
    SetComReadTimeout(m_handle, milliseconds);
    ReadResult result = ReadComByte(m_handle, byte);
    if (result != ReadResult::Byte)
        return result == ReadResult::TimedOut ? Receive::Nothing : Receive::Gone;
    // Take what else is already waiting, without waiting for more.
    SetComReadTimeout(m_handle, 0);
    bytes.clear();
    do
        bytes.append(char(byte));
    while (bytes.size() < 256 && ReadComByte(m_handle, byte) == ReadResult::Byte);
    return Receive::Bytes;
}

bool PortSimulatorLink::send(QByteArrayView bytes)
{
    for (const char byte : bytes)
        if (!WriteComByte(m_handle, quint8(byte)))
            return false;
    return m_handle != InvalidPortHandle;
}

void PortSimulatorLink::hangUp()
{
    CloseComPort(m_handle);
    m_handle = InvalidPortHandle;
}
