#pragma once
// Gives a complete file its name in one step, never taking the name from a
// file that has it already: readers see either no file or the whole file.
#include <QString>

enum class MoveResult {
    Moved,
    NameTaken, // a file has the name; `from` is left as it was
    Failed, // `reason` says why
};

MoveResult moveWithoutReplacing(const QString &from, const QString &to, QString *reason);
