/*
 * Computes SHA-256 incrementally behind an opaque State, so the header needs neither OpenSSL nor
 * QCryptographicHash, and the build macro picks one backend. Construction starts the digest, add()
 * feeds bytes in any number of pieces, and hex() finishes it and returns lowercase hexadecimal.
 */
#include "archive/sha256.h"

#ifdef ORLO_SHA256_OPENSSL
#include <openssl/evp.h>

namespace {
// Fetched once: looking the algorithm up for every file costs as much as
// hashing a small one.
const EVP_MD *algorithm()
{
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}
} // namespace

struct Sha256::State
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    EVP_DigestInit_ex(m_state->context, algorithm(), nullptr);
}

void Sha256::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_state->context, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Finalising ends the context, which is why nothing may be added after hex(); size receives 32
    // for SHA-256.
    EVP_DigestFinal_ex(m_state->context, digest, &size);
    return QByteArray(reinterpret_cast<const char *>(digest), size).toHex();
}
#else
#include <QCryptographicHash>

struct Sha256::State
{
    QCryptographicHash hash { QCryptographicHash::Sha256 };
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
}

void Sha256::add(QByteArrayView bytes)
{
    m_state->hash.addData(bytes);
}

QByteArray Sha256::hex()
{
    return m_state->hash.result().toHex();
}
#endif

Sha256::~Sha256() = default;
