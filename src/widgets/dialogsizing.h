#pragma once
// Dialogs are laid out at 96 dots per inch (15 twips to the pixel); Qt's
// high-DPI scaling keeps their proportions on other screens.
class QWidget;

// A fixed dialog border: the window keeps its design size.
void fixDialogSize(QWidget &dialog);
