#pragma once
// The controller's end on a real serial port, opened through the port layer,
// for trying the program with a null-modem cable between two ports.
#include "base/appstate.h"
#include "simulator/simulatorlink.h"

class PortSimulatorLink : public SimulatorLink
{
public:
    explicit PortSimulatorLink(SerialHandle handle)
        : m_handle(handle)
    {
    }
    ~PortSimulatorLink() override { hangUp(); }

    Receive receive(QByteArray &bytes, int milliseconds) override;
    bool send(QByteArrayView bytes) override;
    void hangUp() override;

private:
    SerialHandle m_handle = InvalidPortHandle;
};
