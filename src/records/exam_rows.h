#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CADOConn;
class CRecordset;

// The rows an arranged exam consists of in personnel.mdb: one sealed
// ExamArrange row and one sealed JoinExam row per participant.

struct ExamArrangement {
    QString examName;   // 考试名称, unique among the rows
    QString paperName;  // 试卷名称
    QString start;      // 开始时间, ExamTimeText
    QString end;        // 结束时间, ExamTimeText
    QString timeLimit;  // 考试时限, minutes as typed
    QString passMark;   // 合格分数 as typed
};

// ---- An exam's settings, as typed and as stored ----

inline constexpr int kMaxTimeLimitMinutes = 1440;
// The minutes of a time limit: a whole number from 1 to kMaxTimeLimitMinutes
// (blanks around it aside); nullopt for anything else.
std::optional<int> ReadTimeLimit(const QString& text);
// A pass mark: a plain decimal number of digits with an optional point and
// digits (blanks around it aside); nullopt for anything else.
std::optional<double> ReadPassMark(const QString& text);

struct Participant {
    QString name;        // 姓名
    QString department;  // 部门
    QString job;         // 职务
    qint64 eid = 0;      // the examinee's ID
};

// True when an ExamArrange row has exactly this 考试名称.
bool ExamNameExists(CADOConn& personnel, const QString& examName);

// Appends one participant row of exam examNo with the given 编号, its 数字码
// and participant seal (not taken yet), in one statement; call it inside a
// transaction. Returns the row's ID or -1.
qint64 AddParticipantRow(CADOConn& personnel, qint64 examNo, const Participant& participant,
                         int number);

// Writes a new exam in one transaction: the ExamArrange row (编号 = last + 1,
// count code over 0 taken, arrangement seal with empty 时效) and the
// participant rows in order (编号 = last + j + 1); a person listed twice is
// written once (the table refuses a second row of one person in one exam).
// Returns the new 考试号, or -1 when nothing was written.
qint64 CreateExamRows(CADOConn& personnel, const ExamArrangement& exam,
                      const std::vector<Participant>& participants);

// Adds one participant to an existing exam in one transaction: the row with
// 编号 = last + 1, its 数字码 and its seal. Returns the row's ID, his row's
// when he is in the exam already, or -1.
qint64 AddParticipantToExam(CADOConn& personnel, qint64 examNo, const Participant& participant);

// Deletes an exam in one transaction: its ExamArrange row, its participants,
// their progress marks and the results recorded under its name with their
// kept answers, each table renumbered so that the remaining 编号 stay unique
// and in order. False when nothing was deleted (also when there is no such
// exam).
bool DeleteExamRows(CADOConn& personnel, qint64 examNo);

// Removes the untaken participants among the given JoinExam rows of exam
// examNo with their progress marks, and renumbers, in one transaction (an
// examinee removed and added again draws a fresh sheet). Taken rows are kept; their names
// come back in `keptTakenNames`, in the order of `rowIds`. Returns the number
// of rows removed, or -1 when nothing was written.
int RemoveUntakenParticipants(CADOConn& personnel, qint64 examNo, const std::vector<qint64>& rowIds,
                              QStringList* keptTakenNames);

// ---- Verifying and ending ----

// The participant seal over the current row of a JoinExam recordset holding
// 姓名, 考试号, 数字码 and 辅助码.
QString ParticipantSealOf(const CRecordset& row);

enum class RowCheck { Intact, Tampered, Failed };

// Verifies the seal of every participant row.
RowCheck VerifyParticipantSeals(CADOConn& personnel);

// Ends every open exam whose end time has come and whose seal is intact:
// 时效 "结束" and the arrangement seal over it, in one transaction that waits
// only for writers of those rows; idempotent when many PCs end the same exam
// at once. False when nothing could be written.
bool EndExpiredExams(CADOConn& personnel, const QDateTime& now);

// Verifies the arrangement seal of every exam over its current values.
RowCheck VerifyArrangementSeals(CADOConn& personnel);
