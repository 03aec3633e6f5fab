#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "data/seals.h"
#include "records/rule_string.h"
#include "records/vocabulary.h"

class CADOConn;

// The paper rows of questions.mdb: a one-subject or all-subjects paper is one
// exampaper row; a multi-subject paper is one testpaper section per subject
// plus an exampaper summary row.

inline const QString kPaperTable = QStringLiteral("exampaper");
inline const QString kSectionTable = QStringLiteral("testpaper");

// Points texts are "%.1lf".
QString PointsText(double points);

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

// The distinct non-empty values of a points column (单选分值, 判断分值 or
// 多选分值) over the sections of a multi-subject paper; empty for any other
// column.
QStringList DistinctSectionPoints(CADOConn& questions, const QString& name, const QString& column);

// The single value of a points column (单选分值, 判断分值 or 多选分值) over the
// sections of a multi-subject paper. Several values give empty text and the
// warning "<column>不统一！" in `warnings`; none gives empty text.
QString SharedPoints(CADOConn& questions, const QString& name, const QString& column,
                     QStringList* warnings = nullptr);

// Completes a multi-subject paper: appends its exampaper summary row (科目
// "不定", sums over the sections, no seal). Returns the 编号, or -1 when the
// paper has no section or the row cannot be written. A points column the
// sections disagree on stays empty, with its warning in `warnings`.
int AppendMultiSubjectSummary(CADOConn& questions, const QString& name, const QString& createdAt,
                              QStringList* warnings = nullptr);

// ---- Reading a paper for drawing ----

// One paper row to draw from: its three rules and points (in the order of
// kQuestionTypes) and the subject (kAnySubject for an all-subjects paper).
struct DrawJob {
    QString subject;
    std::array<QString, 3> rules;
    std::array<double, 3> points{};
};

// True when the paper seal holds over the current row of an exampaper or
// testpaper recordset as stored.
bool PaperSealHolds(const CRecordset& row);

struct PaperDrawJobs {
    enum class Status {
        Ok,
        Missing,   // no exampaper row, or a multi-subject paper without sections
        Tampered,  // a paper seal is broken, or a row's 科目选项 is none of the three
                   // modes; nothing may be drawn
        Failed,    // questions.mdb could not be read
    };
    Status status = Status::Failed;
    std::vector<DrawJob> jobs;  // in table order, one per row or section
    QString createdAt;          // 创建时间 of the (last) exampaper row
    double fullScore = 0;       // the sum of 满分 over the rows drawn from
};
// Reads the rows of a paper and verifies every seal before anything is drawn.
PaperDrawJobs ReadPaperDrawJobs(CADOConn& questions, const QString& paperName);
