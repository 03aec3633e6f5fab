#pragma once

#include <QByteArray>

// The key handed to SQLCipher for every database file: a raw 256-bit key,
// derived once per process from the database password with PBKDF2, in the
// engine's "x'…'" form. Deriving it once keeps every later connection cheap;
// the engine's own per-connection derivation cost tens of milliseconds.
const QByteArray& DatabaseKey();

// PBKDF2-HMAC-SHA256 with a 32-byte result.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
