#include "records/exam_rows.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/answer_rows.h"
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

qint64 AddParticipantToExam(CADOConn& personnel, qint64 examNo, const Participant& participant) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    const qint64 id = AddParticipantRow(personnel, examNo, participant,
                                        NextPositionNumber(personnel, QStringLiteral("JoinExam")));
    return id >= 0 && transaction.Commit() ? id : -1;
}

bool DeleteExamRows(CADOConn& personnel, qint64 examNo) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return false;
    }
    const CRecordset exam = personnel.Query(
        QStringLiteral("select 编号, 考试名称 from ExamArrange where 考试号=?"), {examNo});
    if (exam.GetRecordCount() == 0) {
        return false;
    }
    // Results are filed under the exam's name.
    const QString name = exam.GetString(QStringLiteral("考试名称"));
    const bool deleted = DeleteAndRenumber(personnel, QStringLiteral("ExamArrange"),
                                           QStringLiteral("考试号=?"), {examNo}) > 0 &&
                         DeleteAndRenumber(personnel, QStringLiteral("JoinExam"),
                                           QStringLiteral("考试号=?"), {examNo}) >= 0 &&
                         // The kept answers go with their results.
                         DeleteAnswersOfResults(personnel, QStringLiteral("考试名称=?"), {name}) &&
                         DeleteAndRenumber(personnel, QStringLiteral("ExamScore"),
                                           QStringLiteral("考试名称=?"), {name}) >= 0;
    return deleted && transaction.Commit();
}

int RemoveUntakenParticipants(CADOConn& personnel, qint64 examNo, const std::vector<qint64>& rowIds,
                              QStringList* keptTakenNames) {
    if (keptTakenNames) {
        keptTakenNames->clear();
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    // The chosen rows go into a scratch table, so that one statement deletes
    // them whatever their number.
    personnel.Execute(QStringLiteral("drop table if exists temp.kelvo_chosen"));
    if (!personnel.Execute(QStringLiteral(
            "create temp table kelvo_chosen (pos integer primary key, id integer)"))) {
        return -1;
    }
    for (const qint64 id : rowIds) {
        if (!personnel.Execute(QStringLiteral("insert into temp.kelvo_chosen (id) values (?)"),
                               {id})) {
            return -1;
        }
    }
    const CRecordset taken = personnel.Query(
        QStringLiteral("select j.姓名 from temp.kelvo_chosen c join JoinExam j on j.ID=c.id "
                       "where j.考试号=? and j.辅助码 is not null order by c.pos"),
        {examNo});
    if (!taken.IsOpen()) {
        return -1;
    }
    for (int r = 0; r < taken.GetRecordCount() && keptTakenNames; ++r) {
        *keptTakenNames << taken.At(r, 0).toString();
    }
    const int removed = DeleteAndRenumber(
        personnel, QStringLiteral("JoinExam"),
        QStringLiteral("考试号=? and 辅助码 is null and ID in (select id from temp.kelvo_chosen)"),
        {examNo});
    if (removed < 0 || !personnel.Execute(QStringLiteral("drop table temp.kelvo_chosen")) ||
        !transaction.Commit()) {
        return -1;
    }
    return removed;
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

bool EndExpiredExams(CADOConn& personnel, const QDateTime& now) {
    // 时效 holding the empty text is as open as a null one.
    CRecordset open = personnel.Query(
        QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间 from ExamArrange where 时效 "
                       "is null or 时效='' order by 考试号"));
    if (!open.IsOpen()) {
        return false;
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return false;
    }
    const qint64 nowSeconds = WallClockSeconds(now);
    for (open.MoveFirst(); !open.IsEOF(); open.MoveNext()) {
        const QString end = open.GetString(QStringLiteral("结束时间"));
        const std::optional<qint64> endTime = ExamTimeSeconds(end);
        if (!endTime || *endTime > nowSeconds) {
            continue;
        }
        const QString seal =
            ArrangementSeal(open.GetString(QStringLiteral("考试名称")),
                            open.GetString(QStringLiteral("开始时间")), end, kExamEnded);
        if (!personnel.Execute(
                QStringLiteral("update ExamArrange set 时效=?, 备注=? where 考试号=?"),
                {kExamEnded, seal, open.GetInt(QStringLiteral("考试号"))})) {
            return false;
        }
    }
    return transaction.Commit();
}

RowCheck VerifyArrangementSeals(CADOConn& personnel) {
    CRecordset row =
        personnel.Query(QStringLiteral("select 考试名称, 开始时间, 结束时间, 时效, 备注 from "
                                       "ExamArrange order by 考试号"));
    if (!row.IsOpen()) {
        return RowCheck::Failed;
    }
    for (row.MoveFirst(); !row.IsEOF(); row.MoveNext()) {
        if (ArrangementSeal(row.GetString(QStringLiteral("考试名称")),
                            row.GetString(QStringLiteral("开始时间")),
                            row.GetString(QStringLiteral("结束时间")),
                            row.GetString(QStringLiteral("时效"))) !=
            row.GetString(QStringLiteral("备注"))) {
            return RowCheck::Tampered;
        }
    }
    return RowCheck::Intact;
}
