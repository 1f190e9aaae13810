#pragma once
// Enter as the legacy toolkit has it, for every dialog: Enter presses the
// command button that has the focus, or else the dialog's default button if
// it names one; in a list or a text box it presses nothing. Qt's own rule
// (auto-default buttons) would let Enter in a text box press the first
// button of the dialog, and would ignore Enter on a button without it.
class QDialog;
class QPushButton;

// Call once the dialog's buttons exist. defaultButton may be null.
void useLegacyEnterKey(QDialog &dialog, QPushButton *defaultButton = nullptr);
