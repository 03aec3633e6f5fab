#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "records/exam_rows.h"

class CADOConn;

// Managing arranged exams: the exam list, ending expired exams, deleting an
// exam, its participants, and adding or removing single participants.

struct ExamListRow {
    qint64 examNo = 0;  // 考试号
    QString number;     // 编号
    QString name;       // 考试名称
    QString start;      // 开始时间
    QString end;        // 结束时间
    QString paper;      // 试卷名称
    QString status;     // 时效; empty while the exam runs
};

// Every arranged exam in table order; nullopt when they cannot be read.
std::optional<std::vector<ExamListRow>> ReadExamList(CADOConn& personnel);
// Number of arranged exams (all of them, or only the running ones); -1 when
// they cannot be read.
int CountExams(CADOConn& personnel, bool runningOnly = false);

struct ParticipantListRow {
    qint64 id = 0;   // JoinExam.ID
    QString number;  // 编号
    QString name;
    QString department;
    QString job;
    bool taken = false;  // 辅助码 written: "已考"
};

// What is verified while the participants are listed: their seals when they
// are viewed, their taken marks when the list is reloaded after a removal.
enum class ParticipantCheck { Seal, TakenMark };

struct ParticipantList {
    RowCheck status = RowCheck::Failed;
    std::vector<ParticipantListRow> rows;  // in table order
};
ParticipantList ReadParticipants(CADOConn& personnel, qint64 examNo, ParticipantCheck check);
// Number of participant rows of every exam; -1 when they cannot be read.
int CountParticipantRows(CADOConn& personnel);

// Examinees who are not participants of the exam (matched by name,
// department and job), in register order; two of one name both appear.
struct Candidate {
    qint64 examineeId = 0;
    QString name;
    QString department;
    QString job;
};
std::optional<std::vector<Candidate>> NonParticipants(CADOConn& personnel, qint64 examNo);

enum class AddParticipantResult { Added, NoExam, ExamEnded, NoExaminee, Failed };
// Adds a register examinee to a running exam (examNo 0: none chosen;
// examineeId 0: none chosen). The checks come in this order: exam, ended,
// examinee.
AddParticipantResult AddExamineeToExam(CADOConn& personnel, qint64 examNo, qint64 examineeId);
QString AddParticipantMessage(AddParticipantResult result);
QString AddParticipantTitle(AddParticipantResult result);

// The message for a participant who has sat the exam and so is kept.
QString TakenParticipantMessage(const QString& name);
