#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The words the system's records are written in. Every screen and tool that
// reads or writes the tables takes them from here.

// ---- Question types, always listed in this order ----

inline const QString kSingleChoice = QStringLiteral("单选题");
inline const QString kTrueFalse = QStringLiteral("判断题");
inline const QString kMultipleChoice = QStringLiteral("多选题");
inline const std::array<QString, 3> kQuestionTypes = {kSingleChoice, kTrueFalse, kMultipleChoice};

// The points column of a paper row for each type, in the order of kQuestionTypes.
inline const std::array<QString, 3> kPointsColumns = {
    QStringLiteral("单选分值"), QStringLiteral("判断分值"), QStringLiteral("多选分值")};

// 0, 1, 2 for the three types, -1 for any other text.
int QuestionTypeIndex(const QString& type);

// ---- Difficulties (matched as plain text) ----

inline const QString kEasy = QStringLiteral("简单");
inline const QString kMedium = QStringLiteral("中等");
// The bank offers 较难, composition offers 困难.
inline const QString kBankHard = QStringLiteral("较难");
inline const QString kPaperHard = QStringLiteral("困难");
inline const std::array<QString, 3> kBankDifficulties = {kEasy, kMedium, kBankHard};
inline const std::array<QString, 3> kPaperDifficulties = {kEasy, kMedium, kPaperHard};

// ---- Paper modes (科目选项) and subject markers ----

inline const QString kModeSingleSubject = QStringLiteral("单科");
inline const QString kModeMultiSubject = QStringLiteral("多科");
inline const QString kModeAllSubjects = QStringLiteral("全科");
// 科目 of an all-subjects paper.
inline const QString kNoSubject = QStringLiteral("无");
// 科目 of a multi-subject summary row.
inline const QString kVariousSubjects = QStringLiteral("不定");
// The draw subject that means "no subject restriction".
inline const QString kAnySubject = QStringLiteral("null");

// ---- Exam status (时效) ----

inline const QString kExamEnded = QStringLiteral("结束");
// An exam is open while 时效 is empty: null, or the empty text.
inline const QString kExamOpenSql = QStringLiteral("(时效 is null or 时效='')");

// ---- Question pictures ----

inline const QString kPictureFolder = QStringLiteral("QuestionMap");
// ".//QuestionMap//<number>.bmp", relative to the working folder.
QString PicturePath(const QString& pictureNumber);

// ---- The installation (the working folder) ----

// Where the installation creator builds an installation inside a folder that
// holds other files, before moving it into place; while it is there, the
// creator has not finished.
inline const QString kSetupBuildFolder = QStringLiteral(".kelvo-setup");
// What a working folder lacks to be a complete installation: the missing
// database files and picture folder, and the creator's unfinished build
// folder. Empty when it is complete.
QStringList MissingInstallationParts(const QString& dir);

// ---- Time texts ----

// 开始时间 / 结束时间 of an exam: "yyyy/MM/dd HH:mm".
inline const QString kExamTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm");
// 创建时间 of a paper ("%Y/%m/%d %X").
inline const QString kPaperTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");
// 考试时间 of a result ("%Y/%m/%d  %X", two blanks).
inline const QString kResultTimeFormat = QStringLiteral("yyyy/MM/dd  HH:mm:ss");

QString ExamTimeText(const QDateTime& when);
QString ExamTimeText(const QDate& date, const QTime& time);
QString PaperTimeText(const QDateTime& when);
QString ResultTimeText(const QDateTime& when);

// Date-time of an exam's 开始时间 / 结束时间 text ("yyyy/MM/dd HH:mm", also
// with "-" between the date's parts, seconds, or unpadded numbers); invalid
// when the text does not read as one.
QDateTime ParseExamTime(const QString& text);

// The same text as seconds of wall-clock time, to compare exam times with
// each other and with WallClockSeconds(now) without asking the time-zone
// database on every row; empty when the text does not read as a time.
std::optional<qint64> ExamTimeSeconds(const QString& text);
qint64 WallClockSeconds(const QDateTime& when);
