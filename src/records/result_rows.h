#pragma once

#include <QString>
#include <vector>

#include "records/answer_rows.h"

class CADOConn;

// The result of one examinee in one exam: the sealed ExamScore row, the taken
// mark on the participant row and the exam's count code, written together.

struct ResultRecord {
    qint64 participantId = 0;  // ID of the JoinExam row
    // What the participant row must still say: a row renumbered or replaced
    // since entry is not recorded against.
    QString examineeName;
    QString department;
    QString job;
    qint64 examNo = 0;  // 0: any exam
    QString paperName;  // 试卷名
    QString paperTime;  // 组卷时间
    QString examName;   // 考试名称
    double score = 0;
    bool passed = false;
    QString examTime;  // 考试时间, ResultTimeText
    QString timeUsed;  // 考试用时
    // One per drawn question, in the exam's order: kept with the result.
    std::vector<KeptAnswer> answers;
};

enum class RecordOutcome {
    Recorded,
    AlreadyTaken,  // the participant row has its taken mark: one result per row
    Failed,        // the row does not match, or a statement failed
};
// In one transaction: the taken mark and participant seal, the result row
// with its pass code and seal, its kept answers, and the renewed count code.
// Anything but Recorded writes nothing.
RecordOutcome RecordResult(CADOConn& personnel, const ResultRecord& record);
