#pragma once
// orlo-stelvo-qvl pdf: protocol files to PDF files, page for page as the
// program's Print command prints them, without a display.
//   orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it]
//   orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it]
// Exit status: 0 done, 1 at least one input failed (the others are still
// converted), 2 wrong usage.

inline constexpr char PdfUsage[] = "       orlo-stelvo-qvl pdf IN.qvl -o OUT.pdf [--lang de|en|es|it]\n"
                                   "       orlo-stelvo-qvl pdf IN.qvl... --out-dir DIR [--lang de|en|es|it]\n";

// Runs the whole command; argv[1] is "pdf". Creates the application object.
int runPdfCommand(int argc, char *argv[]);
