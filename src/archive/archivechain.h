#pragma once
// The hashes that make downloads.csv evidence. Every line of the log ends in
// two fields: the SHA-256 of the archived file (empty when the line names no
// file) and the chain value
//   chain(n) = SHA-256( chain(n-1) + the bytes of line n before its last comma )
// as 64 lowercase hexadecimal digits; chain(n-1) is the text after the last
// comma of the line before, and the first line after the header starts from
// 64 zeros. The header and the line ends are not hashed. Anyone can recompute
// both with sha256sum; editing, removing, inserting or moving a line breaks
// the chain at the next line that is checked.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The chain value before the first line.
QByteArray zeroChain();

// Lowercase hexadecimal SHA-256 of the bytes.
QByteArray sha256Hex(QByteArrayView bytes);

// The chain value of a line whose bytes before its last comma are `body`.
QByteArray chainAfter(QByteArrayView previousChain, QByteArrayView body);

// Whether the text is a hash as the log writes it: 64 lowercase hex digits.
bool isHashText(QByteArrayView text);

// Lowercase hexadecimal SHA-256 of a file's content, read in blocks; nothing,
// with the reason, when the file could not be read or is no regular file.
std::optional<QByteArray> sha256OfFile(const QString &path, QString *reason = nullptr);
