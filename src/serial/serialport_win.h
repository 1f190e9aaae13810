#pragma once
// The system's handle behind a port that the Windows port code opened, so that
// checks can read the line's settings back from the system.
#include "serial/portbackend.h"

// A Win32 HANDLE; null for a port that the Windows port code did not open.
void *windowsPortHandle(const PortBackend &port);
