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

// The query of the entry screen: ends exams whose end has passed, then, as one
// consistent read that writes nothing, verifies every participant and
// arrangement seal (reading the participants as a stream), verifies the count
// code of each exam offered and lists the examinee's open, untaken exams
// whose start has come.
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
// The same, and the downtime that was counted as used when there was some.
QString ResumeNoticeText(const ExamTicket& ticket);
// "1小时5分30秒", "2分", "45秒".
QString DurationText(int seconds);

// Said when a started exam's sheet is not on this PC, or another draw of it
// has started: it is never drawn again.
inline const QString kSheetElsewhereText = QStringLiteral(
    "您已经开始过本场考试，但这台电脑上没有您的考卷（它可能在另一台电脑上，或考卷文件被删除、"
    "替换）。考卷不能重新抽取，请联系考试管理员处理。");

enum class EnterResult {
    Entered,         // the exam's question table is built; ticket filled
    Resumed,         // his interrupted exam continues on the questions left; ticket filled
    NoExams,         // ExamArrange is empty: nothing happens
    PaperMissing,    // "找不到本次考试的试卷！"
    PaperMalformed,  // a rule string of the paper is not readable: nothing drawn
    NothingDrawn,    // the paper drew no question: the screen stays
    // The exam cannot be entered: it ended or has not begun, the row is
    // taken, a stored setting (time limit, pass mark, start, end) is unusable,
    // or his started sheet is not here to continue. `refusal` says which.
    Closed,
    Shortage,  // the bank falls short: the caller says so and ends the program
    Stopped,   // a broken seal ended the program
    Failed,    // a database error, or no participant row of this examinee
};

// Entering an exam: reads the arrangement and the participant row (matched by
// name, department, job and exam number) and checks that the exam is still
// open at `now`, the row untaken and the stored settings usable, verifies
// every seal of the paper, then looks at what was drawn for him: the sealed
// progress mark in personnel.mdb and the sheets on this PC (a sheet another
// examinee left is set aside for him, his own set-aside sheet comes back).
// His sheet continues (Resumed) when its ticket and the mark name the same
// draw, or there is no mark yet: with the higher time used of the two plus
// the downtime beyond the grace (ReadResumeGraceSeconds). A started exam
// whose sheet is not here, or is of another draw, is refused (Closed with
// kSheetElsewhereText): never drawn again. Otherwise it draws the questions
// and builds the exam's question table with its ticket in one transaction,
// then writes the mark of the new draw. A broken seal of his sheet or of his
// mark is a tamper stop. What the examinee is told of a refusal
// (PaperMissing, PaperMalformed, Closed, Shortage) comes back in `refusal`;
// the caller shows it.
EnterResult EnterExam(qint64 examNo, const QString& examName, const QString& name,
                      const QString& department, const QString& job, const QDateTime& now,
                      ExamTicket* ticket, QString* refusal = nullptr);
