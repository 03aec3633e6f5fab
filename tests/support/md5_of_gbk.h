#pragma once

#include <QCryptographicHash>
#include <QString>
#include <QStringEncoder>

// MD5 of the GB18030 bytes (GBK for GBK text) as upper-case hexadecimal, computed here without the
// production helper, so tests check seals against the formula itself.
inline QString Md5OfGbk(const QString& text) {
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(text);
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}
