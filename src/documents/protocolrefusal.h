#pragma once
// Why a protocol file is not converted or printed without a question: it is
// a file that Open asks about before showing it (plain text, a picture, a
// damaged file), whose pages would show what decoding makes of it.
#include <QByteArrayView>
#include <QString>
#include <optional>

// The reason in the user's language, naming the file as `shownPath`;
// nothing when the file reads as a protocol.
std::optional<QString> protocolRefusal(const QString &shownPath, QByteArrayView stored);

// Its two parts, for a caller that looks for foreign lines while it decodes:
// the plain-text measure, which reads the first megabyte of `stored` only,
std::optional<QString> plainTextRefusal(const QString &shownPath, QByteArrayView stored);
// and the reason when a line is foreign (ProtocolFormat::looksForeign).
QString foreignRefusal(const QString &shownPath);
