#include "records/exam_rows.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/vocabulary.h"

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
    const qint64 code = ParticipantNumber(participant.eid, id);
    if (!personnel.Execute(
            QStringLiteral("update JoinExam set 数字码=?, 备注=? where ID=?"),
            {code, ParticipantSeal(participant.name, examNo, code, QString()), id})) {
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
    // Duplicates are rare; the removal runs only when there is one.
    const CRecordset duplicate = personnel.Query(kAnyDuplicateParticipantSql);
    if (!duplicate.IsOpen() || (duplicate.GetRecordCount() > 0 &&
                                !personnel.Execute(kRemoveDuplicateParticipantsOnCreateSql))) {
        return -1;
    }
    return transaction.Commit() ? examNo : -1;
}

QString ParticipantSealOf(const CRecordset& row) {
    const QVariant taken = row.GetValue(QStringLiteral("辅助码"));
    return ParticipantSeal(row.GetString(QStringLiteral("姓名")),
                           row.GetInt(QStringLiteral("考试号")),
                           row.GetInt(QStringLiteral("数字码")),
                           taken.isValid() ? QString::number(taken.toLongLong()) : QString());
}

RowCheck VerifyParticipantSeals(CADOConn& personnel) {
    CRecordset rows = personnel.Query(
        QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam order by ID"));
    if (!rows.IsOpen()) {
        return RowCheck::Failed;
    }
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        if (ParticipantSealOf(rows) != rows.GetString(QStringLiteral("备注"))) {
            return RowCheck::Tampered;
        }
    }
    return RowCheck::Intact;
}

RowCheck EndExpiredExams(CADOConn& personnel, const QDateTime& now) {
    CRecordset row =
        personnel.Query(QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 时效, 备注 "
                                       "from ExamArrange order by 考试号"));
    if (!row.IsOpen()) {
        return RowCheck::Failed;
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return RowCheck::Failed;
    }
    const qint64 nowSeconds = WallClockSeconds(now);
    for (row.MoveFirst(); !row.IsEOF(); row.MoveNext()) {
        const QString name = row.GetString(QStringLiteral("考试名称"));
        const QString start = row.GetString(QStringLiteral("开始时间"));
        const QString end = row.GetString(QStringLiteral("结束时间"));
        QString status = row.GetString(QStringLiteral("时效"));
        QString seal = row.GetString(QStringLiteral("备注"));
        // 时效 holding the empty text is as open as a null one.
        const std::optional<qint64> endTime = ExamTimeSeconds(end);
        if (status.isEmpty() && endTime && *endTime <= nowSeconds) {
            status = kExamEnded;
            seal = ArrangementSeal(name, start, end, status);
            if (!personnel.Execute(
                    QStringLiteral("update ExamArrange set 时效=?, 备注=? where 考试号=?"),
                    {status, seal, row.GetInt(QStringLiteral("考试号"))})) {
                return RowCheck::Failed;
            }
        }
        if (ArrangementSeal(name, start, end, status) != seal) {
            return transaction.Commit() ? RowCheck::Tampered : RowCheck::Failed;
        }
    }
    return transaction.Commit() ? RowCheck::Intact : RowCheck::Failed;
}
