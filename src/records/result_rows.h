#pragma once

#include <QString>
#include <QStringList>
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

// ---- On a shared server ----

// What the server's grading of a hand-in says.
struct ServerHandIn {
    RecordOutcome outcome = RecordOutcome::Failed;
    double score = 0;
    bool passed = false;
    // The answer code of each question in number order, for the review.
    QStringList codes;
};
// Hands the answers in to the server, which grades them against the sheet it
// drew (`drawId`) and writes the result, its kept answers, the taken mark and
// the count code as RecordResult does; the seat's login writes nothing
// itself. `answers` holds one answer per question in number order (empty
// when unanswered); the record's identity, exam time and time used are
// taken, its paper, score and answers are the server's own.
ServerHandIn HandInOnServer(CADOConn& server, const ResultRecord& record, const QString& drawId,
                            const QStringList& answers);
