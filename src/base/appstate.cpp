/*
 * Holds the process's single AppState; reset replaces every field with its initial value.
 */
#include "base/appstate.h"

namespace {
AppState theState;
}

AppState &appState()
{
    return theState;
}

void resetAppState()
{
    theState = AppState {};
}
