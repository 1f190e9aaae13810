#pragma once
// What a check of the archive found, in the language in force: one line for
// each problem and for each log written before protection, and the summary
//   "312 protocols from 12/13/2026 to 1/14/2027, 0 problems"
// with numbers and dates as readers of that language write them. The
// companion prints these lines; a window can show the same words.
#include "archive/archiveverifier.h"

QString problemText(const ArchiveProblem &problem);
// A day as readers of the language write it, with the year in full: records
// are kept for many years, and "26" leaves the century open.
QString dayFormat();
QString dayText(const QDate &day);
QString unprotectedLogText(const UnprotectedLog &log);
// Which of this computer's heads the check compared the log with, or that it kept none.
QString headText(const ArchiveCheck &check);
QString checkSummary(const ArchiveCheck &check);
