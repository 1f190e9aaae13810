#include "refusals.h"

#include "console.h"

#include "documents/fileidentity.h"
#include "documents/protocolformat.h"
#include "documents/targetfile.h"
#include "i18n/stringtable.h"

#include <algorithm>

std::optional<QString> refusalOf(const QString &path, QByteArrayView stored)
{
    // The reason is the first line of the question the program asks before
    // it opens such a file.
    // The plain-text measure reads how the lines look; the first megabyte
    // tells that as well as the whole of a large file would.
    constexpr qsizetype PlainTextSample = 1 << 20;
    QString reason;
    if (ProtocolFormat::looksLikePlainText(stored.first(std::min(stored.size(), PlainTextSample))))
        reason = ResText(1191).arg(shownPath(path));
    else if (ProtocolFormat::looksForeign(stored))
        reason = ResText(1121).section(QStringLiteral("\r\n"), 0, 0).arg(shownPath(path));
    if (reason.isEmpty())
        return std::nullopt;
    return reason + QStringLiteral("\r\n") + ResText(1171);
}

bool isOneOfTheInputs(const TargetFile &output, const QString &outputName, const QStringList &inputs)
{
    const std::optional<FileIdentity> written = output.identity();
    if (!written)
        return false; // a new file
    for (const QString &input : inputs) {
        if (FileIdentity::ofPath(input) == written) {
            tell(ResText(1172).arg(shownPath(outputName)));
            return true;
        }
    }
    return false;
}

bool isTerminalOutput(const QString &output)
{
    const std::optional<int> descriptor = TargetFile::descriptorNamedBy(output);
    return descriptor && isTerminal(*descriptor);
}
