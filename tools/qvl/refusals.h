#pragma once
// What the companion refuses before it writes anything: an input the
// program itself would ask about before opening it (unless --force), an
// output that is one of the inputs, and binary output to a terminal.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

class TargetFile;

// Why the protocol file `path`, whose bytes are `stored`, is converted only
// with --force: the message in the user's language; nothing when it is
// converted without.
std::optional<QString> refusalOf(const QString &path, QByteArrayView stored);
// Its parts, for decoding that looks for foreign lines as it goes: the
// plain-text measure over the first megabyte, and the foreign file's message.
std::optional<QString> plainTextRefusalOf(const QString &path, QByteArrayView stored);
QString foreignRefusalOf(const QString &path);

// Whether `output` is one of `inputs`, under whatever name; says so when it is.
bool isOneOfTheInputs(const TargetFile &output, const QString &outputName, const QStringList &inputs);

// Whether `output` names the standard output (or another descriptor) and
// that is a terminal, which binary bytes would garble.
bool isTerminalOutput(const QString &output);
