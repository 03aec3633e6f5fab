#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "records/exam_rows.h"

class CADOConn;

// Creating an exam: the paper list, the checked paper's full score, the checks
// of the form and the save.

struct PaperListRow {
    QString name;        // 名称
    QString subject;     // 科目
    QString totalCount;  // 总题数
    QString fullScore;   // 满分
    QString createdAt;   // 创建时间
};

// Every exampaper row in table order; nullopt when the papers cannot be read.
std::optional<std::vector<PaperListRow>> ReadPaperList(CADOConn& questions);

// The full score of a paper over its sealed rows (the sections of a
// multi-subject paper), "%.1f".
struct PaperScore {
    enum class Status { Ok, Tampered, Failed };
    Status status = Status::Failed;
    QString text;
};
PaperScore CheckedPaperScore(CADOConn& questions, const QString& paperName);

// What the creation screen holds when "保存" is pressed.
struct NewExamForm {
    QString examName;
    QString timeLimit;
    QString passMark;
    QString fullScore;  // the checked paper's full score; empty with no paper checked
    QString paperName;  // empty with no paper checked
    QDate startDate;
    QTime startTime;
    QDate endDate;
    QTime endTime;
};

// The refusal of the form's own fields, in the order they are checked, or
// empty text when they pass: name, time limit (missing, or not a whole number
// of minutes within ReadTimeLimit's bounds), pass mark (missing, or not a
// plain number), paper, pass mark above the full score, start and end
// (invalid date or time).
QString CheckNewExamForm(const NewExamForm& form);

struct SaveExamResult {
    QString message;     // shown with the title "Kelvo提示"
    qint64 examNo = -1;  // the new 考试号 when saved
    bool Saved() const { return examNo > 0; }
};

// The whole save: the form's checks, a name already in use, no paper or no
// examinee, then the arrangement and its participants in one transaction.
SaveExamResult SaveNewExam(CADOConn& personnel, const NewExamForm& form,
                           const std::vector<Participant>& participants);
