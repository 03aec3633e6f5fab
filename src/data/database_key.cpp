#include "database_key.h"

#include <openssl/evp.h>

#include "kelvo_build_settings.h"

namespace {

// The engine's own default strength, paid once per process instead of per file.
constexpr int kIterations = 64000;
// Fixed because the key must be the same for every file and every copy built
// with the same password.
const char kSalt[] = "Kelvo database key v1";

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    // The crypto library SQLCipher links anyway: the same PBKDF2, four times
    // faster than a loop over Qt's HMAC.
    QByteArray result(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(result.size()),
                          reinterpret_cast<unsigned char*>(result.data())) != 1) {
        return {};
    }
    return result;
}

const QByteArray& DatabaseKey() {
    static const QByteArray key =
        "x'" +
        Pbkdf2Sha256(QByteArray(kelvo_build::kDatabasePassword), QByteArray(kSalt), kIterations)
            .toHex()
            .toUpper() +
        "'";
    return key;
}
