#include "gbk.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char kEncoding[] = "GB18030";

QStringEncoder& Encoder() {
    thread_local QStringEncoder encoder(kEncoding);
    return encoder;
}

QStringDecoder& Decoder() {
    thread_local QStringDecoder decoder(kEncoding);
    return decoder;
}

}  // namespace

QByteArray ToGbk(const QString& text) {
    QStringEncoder& encoder = Encoder();
    // A text that ended in half a character must not leak into the next one.
    encoder.resetState();
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes) {
    QStringDecoder& decoder = Decoder();
    decoder.resetState();
    return decoder.decode(bytes);
}

QString TextEncodingProblem() {
    if (!Encoder().isValid() || !Decoder().isValid()) {
        return QStringLiteral("找不到GB18030文字编码，Kelvo无法校验数据，不能启动。");
    }
    // GBK characters, ASCII, a four-byte character and a two-byte one outside
    // GBK: their MD5 as any correct GB18030 encoder gives it.
    const QString known =
        QStringLiteral("奥凡考试Kelvo") + QString::fromUcs4(U"\U0001F600") + QString(QChar(0x4DAE));
    const QByteArray digest =
        QCryptographicHash::hash(ToGbk(known), QCryptographicHash::Md5).toHex().toUpper();
    if (digest != "D0E851136F65E6A8F95C2163DB88A98E") {
        return QStringLiteral("GB18030文字编码结果有误，Kelvo无法校验数据，不能启动。");
    }
    return {};
}
