#include "database_key.h"

#include <QMessageAuthenticationCode>

#include "kelvo_build_settings.h"

namespace {

// The engine's own default strength, paid once per process instead of per file.
constexpr int kIterations = 64000;
// Fixed because the key must be the same for every file and every copy built
// with the same password.
const char kSalt[] = "Kelvo database key v1";

}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray result = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int b = 0; b < result.size(); ++b) {
            result[b] = static_cast<char>(result[b] ^ u[b]);
        }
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
