#pragma once
// The Print command: the view's text, or its selection, on pages with header,
// footer and page numbers, on the current printer or into a PDF file. The
// printers, the PDF file's dialog and the messages come from the desktop.
class CommandWindow;

void PrintCommand(CommandWindow &window);
