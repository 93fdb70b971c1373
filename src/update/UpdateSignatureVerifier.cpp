// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateSignatureVerifier.h"

#include <QFile>

#include <sodium.h>

namespace vesk {

namespace {

// The function-local static runs sodium_init only on the first call; every later call returns that
// first outcome.
bool sodiumReady()
{
    // Safe to call more than once and from any thread; negative when the library cannot work.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

UpdateSignatureVerifier::UpdateSignatureVerifier(QByteArray publicKey) : publicKey_(std::move(publicKey))
{
    // Ties the class's constants to libsodium's sizes, so a mismatch fails the build.
    static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES && signatureBytes == crypto_sign_BYTES);
}

QByteArray UpdateSignatureVerifier::builtInPublicKey()
{
    // VESK_UPDATE_PUBLIC_KEY is a base64 string given at build time; the decoded length is checked
    // only later, in verifiesFile.
    return QByteArray::fromBase64(VESK_UPDATE_PUBLIC_KEY);
}

bool UpdateSignatureVerifier::verifiesFile(const QString& path, const QByteArray& signature) const
{
    // The sizes are checked before the file is touched, so a wrong-length key or signature returns
    // false without opening anything.
    if (publicKey_.size() != publicKeyBytes || signature.size() != signatureBytes || !sodiumReady())
        return false;
    QFile file(path);
    // An empty file is refused before mapping, so map is only asked for at least one byte.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;
    // The whole file is mapped, so libsodium reads the archive's bytes in place; the mapping goes
    // when `file` is destroyed.
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return false;
    // crypto_sign_verify_detached returns 0 only for a valid signature over exactly these bytes.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), bytes,
                                       static_cast<unsigned long long>(file.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey_.constData()))
           == 0;
}

} // namespace vesk
