#include "documents/protocolrefusal.h"

#include "documents/protocolformat.h"
#include "i18n/stringtable.h"

#include <algorithm>

std::optional<QString> protocolRefusal(const QString &shownPath, QByteArrayView stored)
{
    if (std::optional<QString> plainText = plainTextRefusal(shownPath, stored))
        return plainText;
    if (ProtocolFormat::looksForeign(stored))
        return foreignRefusal(shownPath);
    return std::nullopt;
}

std::optional<QString> plainTextRefusal(const QString &shownPath, QByteArrayView stored)
{
    // The plain-text measure reads how the lines look; the first megabyte
    // tells that as well as the whole of a large file would.
    constexpr qsizetype PlainTextSample = 1 << 20;
    if (ProtocolFormat::looksLikePlainText(stored.first(std::min(stored.size(), PlainTextSample))))
        return ResText(1191).arg(shownPath);
    return std::nullopt;
}

QString foreignRefusal(const QString &shownPath)
{
    // The first line of the question Open asks before it shows such a file.
    return ResText(1121).section(QStringLiteral("\r\n"), 0, 0).arg(shownPath);
}
