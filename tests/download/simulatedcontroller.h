#pragma once
// The controller simulator at the far end of a pseudo-terminal, running on a
// thread of its own for the life of the object.
#include "simulator/controllersimulator.h"
#include "simulator/pseudoterminal.h"
#include "simulator/ptysimulatorlink.h"

#include <QString>
#include <atomic>
#include <thread>

class SimulatedController
{
public:
    explicit SimulatedController(SimulatorScript script)
        : m_simulator(m_link, std::move(script))
    {
        m_thread = std::thread([this] { m_simulator.run(m_stop); });
    }
    ~SimulatedController()
    {
        m_stop = true;
        m_thread.join();
    }
    SimulatedController(const SimulatedController &) = delete;
    SimulatedController &operator=(const SimulatedController &) = delete;

    bool isReady() const { return m_terminal.isOpen(); }
    // Why no pseudo-terminal could be made; empty when one was.
    QString failure() const { return isReady() ? QString() : m_terminal.errorString(); }
    // The device the program opens as its port.
    QString port() const { return m_terminal.slavePath(); }
    const ControllerSimulator &simulator() const { return m_simulator; }

private:
    PseudoTerminal m_terminal;
    PtySimulatorLink m_link { m_terminal };
    ControllerSimulator m_simulator;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};
