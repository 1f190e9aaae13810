#pragma once
// orlo-stelvo-qvl grep [-i] [-E] PATTERN FILE|DIR...: the decoded lines of
// protocol files that hold PATTERN, as
//   FILE:LINE:TEXT
// in UTF-8. PATTERN is a fixed string, with -E a regular expression
// (QRegularExpression, Perl-like); -i ignores case, umlauts and the other
// letters of Windows-1252 included. A folder is searched for its ".qvl"
// files, not those of its subfolders, the newest first (protocolsearch.h).
// Exit status, as grep's: 0 a line was found, 1 none, 2 an error (a file
// that cannot be read is told and the others are still searched; an invalid
// expression; wrong usage).
#include <QStringList>

// `arguments` follow "grep".
int runGrepCommand(const QStringList &arguments);
