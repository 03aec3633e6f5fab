#pragma once

#include <QByteArray>
#include <QString>

// Texts are kept as UTF-8 and turned into code page 936 only where bytes
// matter: hashes, byte widths and the settings file.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
