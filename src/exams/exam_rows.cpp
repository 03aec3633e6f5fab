/*
 * Writes a new exam arrangement and its participants into the personnel database.
 * AddParticipantRow inserts one JoinExam row and then writes its 数字码 and seal, which both depend
 * on the new row's ID, so the insert must come first. CreateExamRows numbers the arrangement and
 * its participants, adds them, removes duplicate participants and commits, returning -1 before the
 * commit at the first step that fails.
 */
#include "exams/exam_rows.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"

QString ExamTimeText(const QDate& date, const QTime& time) {
    // Date and 24-hour time without seconds, joined by one space, in the yyyy/MM/dd HH:mm form
    // stored for 开始时间 and 结束时间.
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HH:mm"));
}

bool ExamNameExists(CADOConn& personnel, const QString& examName) {
    const CRecordset rs = personnel.Query(
        QStringLiteral("select 考试号 from ExamArrange where 考试名称=? limit 1"), {examName});
    return rs.GetRecordCount() > 0;
}

qint64 AddParticipantRow(CADOConn& personnel, qint64 examNo, const Participant& participant,
                         int number) {
    const qint64 id = personnel.Insert(
        QStringLiteral("insert into JoinExam (编号, 姓名, 部门, 职务, 考试号, eid) "
                       "values (?, ?, ?, ?, ?, ?)"),
        {number, participant.name, participant.department, participant.job, examNo,
         participant.eid});
    if (id < 0) {
        return -1;
    }
    // The code is derived from the eid and the new ID, and the seal covers the name, exam number
    // and that code, so any later change to them breaks the seal check in ReadParticipants.
    const qint64 code = ParticipantNumber(participant.eid, id);
    if (!personnel.Execute(
            QStringLiteral("update JoinExam set 数字码=?, 备注=? where ID=%1").arg(id),
            {code, ParticipantSeal(participant.name, examNo, code, QString())})) {
        return -1;
    }
    return id;
}

qint64 CreateExamRows(CADOConn& personnel, const ExamArrangement& exam,
                      const std::vector<Participant>& participants) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    // 保存码 starts from a count of 0 and the seal covers the name, start and end, each with empty
    // extra text.
    const int number = NextPositionNumber(personnel, QStringLiteral("ExamArrange"));
    const qint64 examNo = personnel.Insert(
        QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                       "考试时限, 合格分数, 保存码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, exam.examName, exam.paperName, exam.start, exam.end, exam.timeLimit, exam.passMark,
         CountCode(exam.examName, 0),
         ArrangementSeal(exam.examName, exam.start, exam.end, QString())});
    if (examNo < 0) {
        return -1;
    }
    // The participants continue the numbers of the table as it stood.
    const int last = NextPositionNumber(personnel, QStringLiteral("JoinExam")) - 1;
    for (size_t j = 0; j < participants.size(); ++j) {
        if (AddParticipantRow(personnel, examNo, participants[j], last + static_cast<int>(j) + 1) <
            0) {
            return -1;
        }
    }
    // Runs inside the same transaction, so the duplicate removal is committed together with the
    // new rows or not at all.
    if (!personnel.Execute(kRemoveDuplicateParticipantsOnCreateSql)) {
        return -1;
    }
    // A failed commit also gives -1, so a caller never receives an exam number for rows that were
    // not saved.
    return transaction.Commit() ? examNo : -1;
}
