/*
 * Maps question-type text to its index, builds picture paths, formats and parses exam time texts,
 * and checks whether a folder is a complete installation. ParseExamTime and ExamTimeSeconds both
 * go through the same ReadExamTime parser, so they accept and refuse exactly the same texts.
 * WallClockSeconds applies the same Julian-day arithmetic to a QDateTime, so its result compares
 * directly with ExamTimeSeconds and no time zone is consulted.
 */
#include "records/vocabulary.h"

#include <QDir>
#include <QFileInfo>

#include "data/schema.h"

// Linear search over kQuestionTypes, so the index follows that array's order; for example 判断题
// gives 1.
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

// Builds the same "yyyy/MM/dd HH:mm" text as kExamTimeFormat from separate date and time parts,
// dropping seconds.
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

namespace {

// Reads up to `limit` decimal digits at `at`; -1 when there is none.
int ReadNumber(const QString& text, int* at, int limit) {
    int value = 0;
    int digits = 0;
    // Stops at the first non-digit or after `limit` digits and leaves *at on the next character;
    // for example "2024/" with limit 4 gives 2024 with at at 4.
    while (*at < text.size() && digits < limit && text[*at] >= QLatin1Char('0') &&
           text[*at] <= QLatin1Char('9')) {
        value = value * 10 + (text[*at].unicode() - '0');
        ++*at;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool Expect(const QString& text, int* at, QChar c) {
    if (*at < text.size() && text[*at] == c) {
        ++*at;
        return true;
    }
    return false;
}

// "yyyy/MM/dd HH:mm[:ss]" or "yyyy-MM-dd HH:mm[:ss]", numbers padded or not.
bool ReadExamTime(const QString& raw, QDate* date, QTime* time) {
    const QString text = raw.trimmed();
    int at = 0;
    const int year = ReadNumber(text, &at, 4);
    // The year must be exactly four digits at the very start and must be followed by a separator;
    // "24/1/2 8:00" fails here.
    if (year < 0 || at != 4 || at >= text.size()) {
        return false;
    }
    // Whichever of / or - follows the year must also separate month and day, so "2024/1-2 8:00" is
    // refused.
    const QChar separator = text[at];
    if (separator != QLatin1Char('/') && separator != QLatin1Char('-')) {
        return false;
    }
    ++at;
    const int month = ReadNumber(text, &at, 2);
    if (month < 0 || !Expect(text, &at, separator)) {
        return false;
    }
    const int day = ReadNumber(text, &at, 2);
    if (day < 0 || !Expect(text, &at, QLatin1Char(' '))) {
        return false;
    }
    const int hour = ReadNumber(text, &at, 2);
    if (hour < 0 || !Expect(text, &at, QLatin1Char(':'))) {
        return false;
    }
    const int minute = ReadNumber(text, &at, 2);
    int second = 0;
    if (minute < 0) {
        return false;
    }
    // Seconds are optional; without a second colon they stay 0.
    if (Expect(text, &at, QLatin1Char(':'))) {
        second = ReadNumber(text, &at, 2);
        if (second < 0) {
            return false;
        }
    }
    // Any text left after the last number makes the whole text unreadable.
    if (at != text.size()) {
        return false;
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second);
    // Ranges are left to QDate and QTime: "2024/2/30 8:00" reads syntactically but gives an
    // invalid date, so the result is false.
    return date->isValid() && time->isValid();
}

}  // namespace

QDateTime ParseExamTime(const QString& text) {
    QDate date;
    QTime time;
    if (!ReadExamTime(text, &date, &time)) {
        return {};
    }
    return QDateTime(date, time);
}

std::optional<qint64> ExamTimeSeconds(const QString& text) {
    QDate date;
    QTime time;
    if (!ReadExamTime(text, &date, &time)) {
        return std::nullopt;
    }
    // Seconds counted from the start of Julian day numbering with no time zone applied; 2024/01/01
    // 08:30 gives that day's Julian number times 86400 plus 30600.
    return date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
}

qint64 WallClockSeconds(const QDateTime& when) {
    return when.date().toJulianDay() * 86400 + when.time().msecsSinceStartOfDay() / 1000;
}

QStringList MissingInstallationParts(const QString& dir) {
    const QDir folder(dir);
    QStringList missing;
    // Each database must exist as a regular file; a folder with that name counts as missing.
    for (const QString& file : {kPersonnelDb, kQuestionsDb, kExamDb}) {
        if (!QFileInfo(folder.filePath(file)).isFile()) {
            missing << file;
        }
    }
    if (!QFileInfo(folder.filePath(kPictureFolder)).isDir()) {
        missing << kPictureFolder + QLatin1Char('/');
    }
    // Unlike the entries above, this one is reported when it is present rather than absent.
    if (QFileInfo::exists(folder.filePath(kSetupBuildFolder))) {
        missing << kSetupBuildFolder;
    }
    return missing;
}
