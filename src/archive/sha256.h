#pragma once
// SHA-256 in pieces, as lowercase hexadecimal. Through OpenSSL's libcrypto
// where the build found it: it uses the processor's SHA instructions and is
// many times faster than QCryptographicHash, and checking an archive is
// mostly hashing. Through Qt's own otherwise; the results are the same.
#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    // The hash of everything added; nothing can be added after.
    QByteArray hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
