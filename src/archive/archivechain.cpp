/*
 * Builds the log's hash values on Sha256. It hashes plain bytes, extends a chain by hashing the
 * previous chain value followed by a line's body, tests whether text has the log's hash form, and
 * hashes a file read in 64 KiB blocks.
 */
#include "archive/archivechain.h"

#include "archive/sha256.h"
#include "documents/regularfile.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr qsizetype HashDigits = 64;
constexpr qint64 BlockSize = 1 << 16;
} // namespace

QByteArray zeroChain()
{
    return QByteArray(HashDigits, '0');
}

QByteArray sha256Hex(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.hex();
}

QByteArray chainAfter(QByteArrayView previousChain, QByteArrayView body)
{
    Sha256 hash;
    hash.add(previousChain);
    // Feeding the two parts one after another equals hashing their concatenation; nothing
    // separates them.
    hash.add(body);
    return hash.hex();
}

bool isHashText(QByteArrayView text)
{
    // Uppercase digits are rejected, as is any length other than 64.
    return text.size() == HashDigits && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

std::optional<QByteArray> sha256OfFile(const QString &path, QString *reason)
{
    QFile file;
    QString refusal;
    // A refusal by openRegularFile() is passed on as the reason.
    if (!openRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered, refusal)) {
        if (reason)
            *reason = refusal;
        return std::nullopt;
    }
    Sha256 hash;
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        // A read error partway through gives nothing, not a hash of the bytes read so far.
        if (got < 0) {
            if (reason)
                *reason = file.errorString();
            return std::nullopt;
        }
        // A read of 0 bytes marks the end of the file.
        if (got == 0)
            break;
        hash.add(QByteArrayView(block.constData(), got));
    }
    return hash.hex();
}
