#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "exam_ticket.h"

// One row of the entry screen's exam list.
struct OpenExam {
    qint64 examNo = 0;
    QString examName;
    QString start;
    QString end;
};

class CADOConn;

struct EntryQueryResult {
    // True when a seal is broken: the caller stops the program.
    bool tampered = false;
    // True when a broken seal ended the program (the tamper stop ran).
    bool stopped = false;
    // True when personnel.mdb could not be read or written; the list is empty.
    bool failed = false;
    std::vector<OpenExam> exams;
};

// The query of the entry screen: removes duplicate participants, verifies every
// participant and arrangement seal (reading the participants as a stream),
// ends exams whose end has passed, verifies the count code of each exam
// offered and lists the examinee's open, untaken exams whose start has come.
// Inputs are assumed non-empty (the screen checks). Shows nothing and stops
// nothing: a broken seal comes back as `tampered`.
EntryQueryResult QueryOpenExams(CADOConn& personnel, const QString& name, const QString& department,
                                const QString& job, const QDateTime& now);
// The same on a connection of its own; a broken seal stops the program here.
EntryQueryResult QueryOpenExams(const QString& name, const QString& department, const QString& job,
                                const QDateTime& now);

// Said before an interrupted exam continues.
inline const QString kResumeNoticeText =
    QStringLiteral("检测到未完成的考试，将继续作答：题目、已作的答案和剩余时间都保留。");

enum class EnterResult {
    Entered,         // the exam's question table is built; ticket filled
    Resumed,         // his interrupted exam continues on the questions left; ticket filled
    NoExams,         // ExamArrange is empty: nothing happens
    PaperMissing,    // "找不到本次考试的试卷！"
    PaperMalformed,  // a rule string of the paper is not readable: nothing drawn
    NothingDrawn,    // the paper drew no question: the screen stays
    Closed,          // the exam ended or has not begun, or the row is taken
    Shortage,        // the bank falls short: the caller says so and ends the program
    Stopped,         // a broken seal ended the program
    Failed,          // a database error, or no participant row of this examinee
};

// Entering an exam: reads the arrangement and the participant row (matched by
// name, department, job and exam number) and checks that the exam is still
// open at `now` and the row untaken, verifies every seal of the paper. When
// the questions in exam.mdb are his own, left by an exam that was cut off, and
// every seal of it holds, the exam continues on it (Resumed; a broken seal of
// his own sheet is a tamper stop). Otherwise it empties interim and the
// exam's question table, draws the questions and builds the exam's question
// table with its ticket in one transaction. What the examinee is told of a
// refusal (PaperMissing, PaperMalformed, Closed, Shortage) comes back in
// `refusal`; the caller shows it.
EnterResult EnterExam(qint64 examNo, const QString& examName, const QString& name,
                      const QString& department, const QString& job, const QDateTime& now,
                      ExamTicket* ticket, QString* refusal = nullptr);
