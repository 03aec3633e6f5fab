#include "records/vocabulary.h"

int QuestionTypeIndex(const QString& type) {
    for (int t = 0; t < 3; ++t) {
        if (kQuestionTypes[t] == type) {
            return t;
        }
    }
    return -1;
}

QString PicturePath(const QString& pictureNumber) {
    return QStringLiteral(".//") + kPictureFolder + QStringLiteral("//") + pictureNumber +
           QStringLiteral(".bmp");
}

QString ExamTimeText(const QDateTime& when) {
    return when.toString(kExamTimeFormat);
}

QString ExamTimeText(const QDate& date, const QTime& time) {
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HH:mm"));
}

QString PaperTimeText(const QDateTime& when) {
    return when.toString(kPaperTimeFormat);
}

QString ResultTimeText(const QDateTime& when) {
    return when.toString(kResultTimeFormat);
}

QDateTime ParseExamTime(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const char* format :
         {"yyyy/MM/dd HH:mm", "yyyy/MM/dd HH:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d H:mm:ss"}) {
        const QDateTime when = QDateTime::fromString(trimmed, QLatin1String(format));
        if (when.isValid()) {
            return when;
        }
    }
    return {};
}
