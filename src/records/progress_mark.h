#pragma once

#include <QDateTime>
#include <QString>

#include "records/exam_questions.h"

class CADOConn;

// The progress mark of a drawn sheet: table ExamProgress of personnel.mdb,
// one sealed row per participant (JoinExam ID). The sheet itself and its
// ticket stay in exam.mdb on the examinee's PC; the mark is kept where the
// results are, so that restoring, replacing or emptying exam.mdb can neither
// buy a fresh draw nor turn back the clock: it says which draw the
// participant has, whether he has started it and the most time he has used.

struct ProgressMark {
    qint64 participantId = 0;  // 参考ID
    qint64 examNo = 0;         // 考试号
    QString drawnAt;           // 抽题时间, PaperTimeText
    QString drawId;            // 抽题号, the ticket's draw id
    int secondsUsed = 0;       // 已用秒数, never lowered
    QString lastSaved;         // 最近保存, PaperTimeText; empty until the exam is started
    int interruptions = 0;     // 中断次数: times a started exam was continued

    // Once started, the questions have been seen: the sheet can only go on.
    bool Started() const { return !lastSaved.isEmpty(); }
};

enum class MarkStatus {
    None,      // no mark: nothing drawn for this participant yet
    Found,     // the mark, its seal holding
    Tampered,  // its seal is broken
    Failed,    // personnel.mdb cannot be read
};
MarkStatus ReadProgressMark(CADOConn& personnel, qint64 participantId, ProgressMark* mark);

enum class MarkWrite {
    Written,
    Conflict,  // another draw of this participant has started (or none is there to save)
    Tampered,  // the stored mark's seal is broken
    Failed,
};

// Writes the mark of a draw as entry decides it, in one transaction: a new
// mark, the same draw continued, or the mark of another draw replaced while
// that one has not started. The time used never goes below what is stored.
MarkWrite WriteDrawnMark(CADOConn& personnel, const ProgressMark& mark);

// A progress save of the exam screen, in one transaction: the mark of this
// draw gets the time used (only ever raised) and 最近保存 = now, which also
// marks the exam started. Conflict when the participant's mark is of another
// draw or gone.
MarkWrite SaveProgressMark(CADOConn& personnel, qint64 participantId, const QString& drawId,
                           int secondsUsed, const QDateTime& now);

// Seconds of downtime since the mark's last save that count as used: the
// time beyond the grace, nothing before the start or for a clock set back.
int DowntimeCharge(const ProgressMark& mark, const QDateTime& now, int graceSeconds);

// A new random draw id.
QString NewDrawId();

// One progress save of the running exam: the mark first, then the ticket, so
// that a kill between the two leaves the mark ahead and the higher of the two
// counts. The exam goes on whatever fails: a save that is not written costs
// no more than a crash would. Returns the mark's outcome.
MarkWrite SaveSheetProgress(const ResumeTicket& ticket, int questionCount, const QDateTime& now);
