#pragma once
// orlo-stelvo-qvl verify [DIR] [--lang de|en|es|it]: checks an archive folder
// (by default the one set in the program, "ArchiveFolder") as
// archiveverifier.h describes, and prints one line for each problem, one for
// each log written before protection, and a summary:
//   312 protocols from 12/13/2026 to 1/14/2027, 0 problems
// Exit status: 0 all is sound, 1 anything is wrong (the folder missing or
// not listable included), 2 wrong usage (no DIR and no folder set, a file,
// a folder without downloads.csv included).
#include <QStringList>

// `arguments` follow "verify".
int runVerifyCommand(const QStringList &arguments);
