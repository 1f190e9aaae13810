/*
 * Turns the shared refusal checks into the companion's messages: each of the three refusal
 * functions renders the path with shownPath and puts the --force hint on a line after the reason.
 * isOneOfTheInputs compares file identities to catch an output that is one of the inputs, and
 * isTerminalOutput checks whether a descriptor-named output is a terminal.
 */
#include "refusals.h"

#include "console.h"

#include "documents/fileidentity.h"
#include "documents/protocolrefusal.h"
#include "documents/targetfile.h"
#include "i18n/stringtable.h"

namespace {
// The reason, and how to convert the file all the same.
std::optional<QString> withForceHint(const std::optional<QString> &reason)
{
    // No reason means the file is converted without --force, so no hint is added either.
    if (!reason)
        return std::nullopt;
    return *reason + QStringLiteral("\r\n") + ResText(1171);
}
} // namespace

std::optional<QString> refusalOf(const QString &path, QByteArrayView stored)
{
    return withForceHint(protocolRefusal(shownPath(path), stored));
}

std::optional<QString> plainTextRefusalOf(const QString &path, QByteArrayView stored)
{
    return withForceHint(plainTextRefusal(shownPath(path), stored));
}

QString foreignRefusalOf(const QString &path)
{
    return *withForceHint(foreignRefusal(shownPath(path)));
}

bool isOneOfTheInputs(const TargetFile &output, const QString &outputName, const QStringList &inputs)
{
    const std::optional<FileIdentity> written = output.identity();
    // Only an existing output can be one of the inputs.
    if (!written)
        return false; // a new file
    for (const QString &input : inputs) {
        // Identities rather than names are compared, so the same file reached through another path
        // still matches; the first match ends the search.
        if (FileIdentity::ofPath(input) == written) {
            tell(ResText(1172).arg(shownPath(outputName)));
            return true;
        }
    }
    return false;
}

bool isTerminalOutput(const QString &output)
{
    // An output that names no descriptor is a file and never counts as a terminal.
    const std::optional<int> descriptor = TargetFile::descriptorNamedBy(output);
    return descriptor && isTerminal(*descriptor);
}
