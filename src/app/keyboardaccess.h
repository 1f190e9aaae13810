#pragma once
// The main window's keys and what screen readers hear, as the legacy toolkit
// had them: F10 opens the first menu (the fixed menu texts carry no
// mnemonics and the items no shortcut keys), and F1 runs Help, where every
// desktop program has it; the toolbar buttons are announced by their tool
// tips in the chosen language, Ctrl+Tab from the view reaches them and Enter
// presses the one that has the focus.
class QAction;
class QMainWindow;
class QToolBar;

// Call once the window is localised.
void setUpKeyboardAccess(QMainWindow &window, QToolBar &toolbar, QAction &help);
