#include "serial/serialinit.h"

#include "serial/portbackend.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Open ports by handle. A handle is used by one thread at a time, but the
// table is shared by all, so it is locked; the port itself is used outside
// the lock, so a read waiting on one port never holds up another.
class PortTable
{
public:
    SerialHandle add(std::shared_ptr<PortBackend> port)
    {
        const std::lock_guard lock(m_mutex);
        while (m_ports.count(m_next) || m_next == InvalidPortHandle)
            m_next = m_next == std::numeric_limits<SerialHandle>::max() ? 1 : m_next + 1;
        const SerialHandle handle = m_next++;
        m_ports.emplace(handle, std::move(port));
        return handle;
    }

    std::shared_ptr<PortBackend> find(SerialHandle handle)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_ports.find(handle);
        return it == m_ports.end() ? nullptr : it->second;
    }

    std::shared_ptr<PortBackend> take(SerialHandle handle)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_ports.find(handle);
        if (it == m_ports.end())
            return nullptr;
        std::shared_ptr<PortBackend> port = std::move(it->second);
        m_ports.erase(it);
        return port;
    }

private:
    std::mutex m_mutex;
    std::map<SerialHandle, std::shared_ptr<PortBackend>> m_ports;
    SerialHandle m_next = 1;
};

PortTable &portTable()
{
    static PortTable table;
    return table;
}

SerialHandle failed(OpenError *error, OpenFailure kind, const QString &detail, const QString &device)
{
    if (error)
        *error = {kind, detail, device};
    return InvalidPortHandle;
}

} // namespace

SerialHandle OpenComPort(const QString &portName, const QString &parameters, OpenError *error)
{
    BackendOpenFailure failure;
    std::unique_ptr<PortBackend> port = openPortBackend(portName.toStdString(), parameters.toStdString(), failure);
    const QString device = QString::fromStdString(failure.device);
    if (!port) {
        const QString detail = failure.kind == OpenFailure::BadParameters
            ? parameters
            : QString::fromStdString(failure.detail);
        return failed(error, failure.kind, detail, device);
    }
    if (error)
        *error = {OpenFailure::None, QString(), device};
    return portTable().add(std::move(port));
}

void SetComReadTimeout(SerialHandle handle, qint32 milliseconds)
{
    if (const auto port = portTable().find(handle))
        port->setReadTimeout(milliseconds);
}

void CloseComPort(SerialHandle handle)
{
    portTable().take(handle);
}

bool WriteComByte(SerialHandle handle, quint8 byte)
{
    const auto port = portTable().find(handle);
    return port && port->writeByte(byte);
}

ReadResult ReadComByte(SerialHandle handle, quint8 &byte)
{
    const auto port = portTable().find(handle);
    return port ? port->readByte(byte) : ReadResult::DeviceGone;
}
