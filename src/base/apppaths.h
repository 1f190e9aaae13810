#pragma once
// Where the program finds its own files and keeps the working file.
#include <QString>

namespace AppPaths {
// The directory that holds the program file, without a trailing separator.
QString programDir();
// The directory of the working file: the program's directory where it can be
// written, else the per-user application data directory (an installed program).
QString workingDir();
// The per-user application data directory (~/.local/share/orlo-stelvo for
// the program; %APPDATA%\orlo-stelvo on Windows): the working file's
// fallback, and where the capture station keeps its spool.
QString dataDir();
// The choice behind workingDir(): own when files can be created there, else
// fallback (created when missing).
QString chooseWorkingDir(const QString &own, const QString &fallback);
// Where the file dialogs start while the user has chosen no folder: the
// program's directory where files can be created there, else the user's
// documents, else the home directory (an installed program lives in
// /usr/bin, where nothing can be saved).
QString fileDialogDir();
// The choice behind fileDialogDir().
QString chooseFileDialogDir(const QString &own, const QString &documents);
// Tests point the working file at a directory of their own.
void setWorkingDirForTesting(const QString &dir);
} // namespace AppPaths
