#pragma once
// The Help command: the help text file of the language in force, shown by the
// desktop's program for text files, or in a window of the program's own
// where there is none.
#include <QString>

class QWidget;

// The directory that holds the help files.
QString helpDirectory();
// Tests keep their help files in a directory of their own; empty restores it.
void setHelpDirectoryForTesting(const QString &dir);

// The help file for a language: helpme_de.txt, helpme_es.txt, helpme_it.txt,
// and helpme_gb.txt for any other offset.
QString helpFilePath(qint16 langOffset);

// Shows the help file for AppState::LangOffset; a missing file is reported.
void showHelp(QWidget &owner);
