#pragma once
// orlo-stelvo-qvl grep [-i] [-E] [-n] [-r] PATTERN FILE|DIR...: the decoded
// lines of protocol files that hold PATTERN, as
//   FILE:LINE:TEXT
// in UTF-8 (-n is taken, as the lines carry their numbers in any case).
// PATTERN is a fixed string, with -E a regular expression
// (QRegularExpression, Perl-like); -i ignores case, umlauts and the other
// letters of Windows-1252 included. A folder is searched for its ".qvl"
// files, the newest first (protocolsearch.h), and with -r its subfolders
// after them; every other file skipped there is told on standard error (the
// archive's logs excepted), as is a subfolder without -r.
// Exit status, as grep's: 0 a line was found, 1 none, 2 an error (a file
// that cannot be read, a line on which the expression gave up: it is told
// and the others are still searched; an invalid expression; wrong usage).
#include <QStringList>

// `arguments` follow "grep".
int runGrepCommand(const QStringList &arguments);
