/*
 * Turns a port name and a parameter string into an open port handle, and passes each handle-based
 * call on to that port. OpenComPort passes both to openPortBackend, which also reports the
 * system's device name. A failure goes into the optional OpenError and returns InvalidPortHandle.
 * A success returns a heap-allocated ComPort that wraps the backend together with the name used in
 * messages. The other functions accept a handle that tests false. CloseComPort deletes the handle,
 * and with it the backend.
 */
#include "serial/serialinit.h"

#include "serial/downloadport.h"
#include "serial/portbackend.h"

#include <memory>

namespace {

// An open port: the platform's port code, and the name the user knows the
// port by for messages. Every call goes straight to the platform's port.
class ComPort final : public DownloadPort
{
public:
    ComPort(std::unique_ptr<PortBackend> port, const QString &shownName)
        : m_port(std::move(port))
        , m_shownName(shownName)
    {
    }

    void setReadTimeout(qint32 milliseconds) override { m_port->setReadTimeout(milliseconds); }
    bool writeByte(quint8 byte) override { return m_port->writeByte(byte); }
    // byte is written even when no byte came: the local starts at 0, so a time-out or DeviceGone
    // leaves the caller's byte at 0.
    ReadResult readByte(quint8 &byte) override
    {
        std::uint8_t read = 0;
        const ReadResult result = m_port->readByte(read);
        byte = read;
        return result;
    }
    // The reason text is the port's shown name, not a system message.
    QString failureReason() const override { return m_shownName; }

private:
    std::unique_ptr<PortBackend> m_port;
    QString m_shownName;
};

// *error is filled only when the caller passed one; the return value lets callers hand
// InvalidPortHandle straight back.
SerialHandle failed(OpenError *error, OpenFailure kind, const QString &detail, const QString &device)
{
    if (error)
        *error = { kind, detail, device };
    return InvalidPortHandle;
}

} // namespace

SerialHandle OpenComPort(const QString &portName, const QString &parameters, OpenError *error)
{
    BackendOpenFailure failure;
    std::unique_ptr<PortBackend> port = openPortBackend(portName.toStdString(), parameters.toStdString(), failure);
    const QString device = QString::fromStdString(failure.device);
    if (!port) {
        // For BadParameters the message quotes the caller's rejected string; every other kind
        // keeps the system's words.
        const QString detail
            = failure.kind == OpenFailure::BadParameters ? parameters : QString::fromStdString(failure.detail);
        return failed(error, failure.kind, detail, device);
    }
    // A successful open still writes *error, which clears any earlier failure and passes on the
    // device name.
    if (error)
        *error = { OpenFailure::None, QString(), device };
    // The system's device name, where it differs, tells the user which cable to check.
    const QString shownName
        = device.isEmpty() || device == portName ? portName : QStringLiteral("%1 (%2)").arg(portName, device);
    return new ComPort(std::move(port), shownName);
}

void SetComReadTimeout(SerialHandle handle, qint32 milliseconds)
{
    if (handle)
        handle->setReadTimeout(milliseconds);
}

void CloseComPort(SerialHandle handle)
{
    // Deleting the ComPort destroys its backend, which closes the device.
    delete handle;
}

bool WriteComByte(SerialHandle handle, quint8 byte)
{
    return handle && handle->writeByte(byte);
}

ReadResult ReadComByte(SerialHandle handle, quint8 &byte)
{
    return handle ? handle->readByte(byte) : ReadResult::DeviceGone;
}
