#pragma once
// The simulated controller's end of the serial line: a pseudo-terminal made
// for the purpose (PtySimulatorLink) or a real port (PortSimulatorLink).
#include <QByteArray>
#include <QByteArrayView>

class SimulatorLink
{
public:
    enum class Receive { Bytes, Nothing, Gone };

    virtual ~SimulatorLink() = default;
    // Waits up to `milliseconds` for bytes from the program.
    virtual Receive receive(QByteArray &bytes, int milliseconds) = 0;
    // False when the line is gone or stopped taking bytes.
    virtual bool send(QByteArrayView bytes) = 0;
    // Drops the line, as pulling the cable or switching the controller off would.
    virtual void hangUp() = 0;
};
