#pragma once
// Main: one copy only; WorkDir from the settings; About, then the language
// chooser, both modal; then the main window.
class QApplication;

int Main(QApplication &application);
