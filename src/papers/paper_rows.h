#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "data/seals.h"

class CADOConn;

// The paper rows of questions.mdb: a one-subject or all-subjects paper is one
// exampaper row; a multi-subject paper is one testpaper section per subject
// plus an exampaper summary row.

inline const QString kPaperTable = QStringLiteral("exampaper");
inline const QString kSectionTable = QStringLiteral("testpaper");

inline const QString kModeSingleSubject = QStringLiteral("单科");
inline const QString kModeMultiSubject = QStringLiteral("多科");
inline const QString kModeAllSubjects = QStringLiteral("全科");
// 科目 of an all-subjects paper and of a multi-subject summary row.
inline const QString kNoSubject = QStringLiteral("无");
inline const QString kVariousSubjects = QStringLiteral("不定");

// One "difficulty=count" pair of a rule entry.
struct RulePair {
    QString difficulty;
    int count = 0;
};

// One object with its pairs, newest first: 职工:中等=3,简单=5;
struct RuleEntry {
    QString object;
    std::vector<RulePair> pairs;
};

// The rule string of one question type; empty when no entry has a pair.
QString BuildRuleString(const std::vector<RuleEntry>& entries);
// The number of questions the entries ask for.
int RuleQuestionCount(const std::vector<RuleEntry>& entries);

// Points texts are "%.1lf".
QString PointsText(double points);
// 创建时间: "%Y/%m/%d %X", i.e. yyyy/MM/dd HH:mm:ss.
QString PaperTimeText(const QDateTime& when);

// The four columns of one question type.
struct PaperGroup {
    QString rule;      // 单选题 / 判断题 / 多选题
    QString points;    // 单选分值 …, "%.1lf"; empty when the type has no entries
    int count = 0;     // 单选题数 …
    double total = 0;  // 单选总分 …
};

// A group from its entries and the points of one question; a group without
// entries is all empty and zero.
PaperGroup MakePaperGroup(const std::vector<RuleEntry>& entries, double points);

// A section row or a one-subject / all-subjects paper row.
struct PaperRow {
    QString name;     // 名称
    QString mode;     // 科目选项
    QString subject;  // 科目; kNoSubject for an all-subjects paper
    PaperGroup single;
    PaperGroup judge;
    PaperGroup multi;
    QString createdAt;  // 创建时间, PaperTimeText

    int TotalCount() const { return single.count + judge.count + multi.count; }
    // 总题数 as decimal text.
    QString TotalCountText() const { return QString::number(TotalCount()); }
    // 满分, "%.1lf" of the summed group points.
    QString FullScoreText() const;
};

// The values the paper seal is computed over, as they are written.
PaperSealFields SealFieldsOf(const PaperRow& row);

// Appends the row to exampaper or testpaper with 编号 = last + 1 and the paper
// seal over the values written. Returns the 编号, or -1 on failure (also for
// any other table name).
int AppendPaperRow(CADOConn& questions, const QString& table, const PaperRow& row);

// The single value of a points column (单选分值, 判断分值 or 多选分值) over the
// sections of a multi-subject paper. Several values show "<column>不统一！" and
// give empty text; none gives empty text.
QString SharedPoints(CADOConn& questions, const QString& name, const QString& column);

// Completes a multi-subject paper: appends its exampaper summary row (科目
// "不定", sums over the sections, no seal). Returns the 编号, or -1 when the
// paper has no section or the row cannot be written.
int AppendMultiSubjectSummary(CADOConn& questions, const QString& name, const QString& createdAt);
