/*
 * The pseudo-terminal end of the simulated line; it keeps only a reference, so the PseudoTerminal
 * must outlive it.
 */
#pragma once
// The controller's end of a pseudo-terminal pair.
#include "simulator/simulatorlink.h"

class PseudoTerminal;

class PtySimulatorLink : public SimulatorLink
{
public:
    explicit PtySimulatorLink(PseudoTerminal &terminal) : m_terminal(terminal) {}

    Receive receive(QByteArray &bytes, int milliseconds) override;
    bool send(QByteArrayView bytes) override;
    void hangUp() override;

private:
    PseudoTerminal &m_terminal;
};
