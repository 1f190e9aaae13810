#pragma once
// The desktop as it is (see widgets/desktop.h): Qt's message boxes and file
// dialogs, the system's opener, printers and serial ports. Kept free of
// widget headers, so that any test main may name it.
class Desktop;

Desktop &realDesktop();
// Puts the real desktop in use; the program's start and the test mains call it.
void useRealDesktop();
