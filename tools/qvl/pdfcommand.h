#pragma once
// orlo-stelvo-qvl pdf: protocol files to PDF files, page for page as the
// program's Print command prints them, without a display.
//   orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it] [--force]
//   orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it] [--force]
// The outputs are written as decode and encode write theirs (OUT "-" is the
// standard output). Refused, each with a message: an output that is one of
// the inputs, two inputs whose PDFs would meet in one file (names compared
// without regard to case, as on the file systems archives move to), and
// without --force an input that does not look like a protocol file.
// Exit status: 0 done, 1 at least one input failed or was refused (the
// others are still converted), 2 wrong usage.

// Runs the whole command; argv[1] is "pdf". Creates the application object.
int runPdfCommand(int argc, char *argv[]);
