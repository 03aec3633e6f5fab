#pragma once

#include <QByteArray>
#include <QString>

// Texts are kept as UTF-8 and turned into code page 936 only where bytes
// matter: hashes, byte widths and the settings file. The encoding is GB18030,
// byte for byte GBK for every GBK text, which also maps every other character
// (a rare name, an emoji) instead of turning it into "?" — so two different
// names never share a seal. One encoder and one decoder serve every call.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

// Empty when the encoder is there and hashes a known text to its known digest;
// otherwise what is wrong, for a message that refuses to start.
QString TextEncodingProblem();
