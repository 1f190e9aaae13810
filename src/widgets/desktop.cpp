/*
 * Keeps the desktop in use in one file-local pointer, which setDesktop swaps and desktop()
 * dereferences.
 */
#include "widgets/desktop.h"

#include <utility>

namespace {
Desktop *inUse = nullptr;
}

Desktop &desktop()
{
    if (!inUse)
        qFatal("No desktop in use: the program's start sets it with setDesktop().");
    return *inUse;
}

Desktop *setDesktop(Desktop *desktop)
{
    return std::exchange(inUse, desktop);
}
