/*
 * Reads and changes the arranged exams and their participants in the personnel database, each
 * function running its own queries on the connection it is given. The readers return nullopt, -1
 * or a Failed status when the recordset does not open, so a caller can tell an unreadable table
 * from an empty one. ReadParticipants verifies every participant row as it reads and gives up the
 * whole list at the first row that fails. AddExamineeToExam checks the exam, then whether it has
 * ended, then the examinee, before handing the row to AddParticipantToExam; the message and title
 * functions turn its result into what the dialog shows.
 */
#include "exams/exam_management.h"

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/seals.h"

namespace {

// Used for columns that may come back without a value, so that an invalid QVariant always gives
// empty text.
QString TextOf(const QVariant& value) {
    return value.isValid() ? value.toString() : QString();
}

}  // namespace

std::optional<std::vector<ExamListRow>> ReadExamList(CADOConn& personnel) {
    const CRecordset rs = personnel.Query(
        QStringLiteral("select 考试号, 编号, 考试名称, 开始时间, 结束时间, 试卷名称, 时效 from "
                       "ExamArrange order by 考试号"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<ExamListRow> rows;
    rows.reserve(rs.GetRecordCount());
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        // The columns are taken by position in the order of the select list, so reordering that
        // list moves values into the wrong ExamListRow members; index 0 (考试号) is the only one read
        // as a number.
        rows.push_back({rs.At(r, 0).toLongLong(), TextOf(rs.At(r, 1)), TextOf(rs.At(r, 2)),
                        TextOf(rs.At(r, 3)), TextOf(rs.At(r, 4)), TextOf(rs.At(r, 5)),
                        TextOf(rs.At(r, 6))});
    }
    return rows;
}

int CountExams(CADOConn& personnel, bool runningOnly) {
    const CRecordset rs = personnel.Query(
        runningOnly
            ? QStringLiteral("select count(*) as n from ExamArrange where 时效 is null or 时效=''")
            : QStringLiteral("select count(*) as n from ExamArrange"));
    // -1 keeps a failed count apart from a real count of zero.
    return rs.IsOpen() ? static_cast<int>(rs.GetInt(QStringLiteral("n"))) : -1;
}

// The list keeps its default Failed status and no rows when the query does not open; Intact is set
// only after every row has passed.
ParticipantList ReadParticipants(CADOConn& personnel, qint64 examNo, ParticipantCheck check) {
    ParticipantList list;
    CRecordset rs = personnel.Query(
        QStringLiteral("select ID, 编号, 姓名, 部门, 职务, 考试号, 数字码, 辅助码, 备注 from "
                       "JoinExam where 考试号=? order by ID"),
        {examNo});
    if (!rs.IsOpen()) {
        return list;
    }
    list.rows.reserve(rs.GetRecordCount());
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const qint64 id = rs.GetInt(QStringLiteral("ID"));
        const bool taken = !rs.IsNull(QStringLiteral("辅助码"));
        // Seal recomputes the row's seal and compares it with the stored 备注; TakenMark passes a
        // row with no 辅助码 and otherwise needs IsTakenMarkOf to accept the 辅助码 for this row's ID.
        const bool intact = check == ParticipantCheck::Seal
                                ? ParticipantSealOf(rs) == rs.GetString(QStringLiteral("备注"))
                                : !taken || IsTakenMarkOf(rs.GetInt(QStringLiteral("辅助码")), id);
        if (!intact) {
            list.status = RowCheck::Tampered;
            // The rows already gathered are dropped, so a caller never sees a partial list next to
            // a Tampered status.
            list.rows.clear();
            return list;
        }
        list.rows.push_back(
            {id, TextOf(rs.GetValue(QStringLiteral("编号"))), rs.GetString(QStringLiteral("姓名")),
             rs.GetString(QStringLiteral("部门")), rs.GetString(QStringLiteral("职务")), taken});
    }
    list.status = RowCheck::Intact;
    return list;
}

int CountParticipantRows(CADOConn& personnel) {
    const CRecordset rs = personnel.Query(QStringLiteral("select count(*) as n from JoinExam"));
    // Counts the rows of every exam together, not of one exam.
    return rs.IsOpen() ? static_cast<int>(rs.GetInt(QStringLiteral("n"))) : -1;
}

std::optional<std::vector<Candidate>> NonParticipants(CADOConn& personnel, qint64 examNo) {
    // The exam number sits in the join condition, not in the where clause, so an examinee who is a
    // participant only of other exams still finds no matching row here and is listed; with the
    // number in the where clause that examinee would be dropped.
    const CRecordset rs = personnel.Query(
        QStringLiteral("select e.ID, e.姓名, e.部门, e.职务 from examinee e left join JoinExam j "
                       "on (e.姓名=j.姓名 and e.部门=j.部门 and e.职务=j.职务 and j.考试号=?) "
                       "where j.姓名 is null order by e.ID"),
        {examNo});
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<Candidate> rows;
    rows.reserve(rs.GetRecordCount());
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        rows.push_back({rs.At(r, 0).toLongLong(), rs.At(r, 1).toString(), rs.At(r, 2).toString(),
                        rs.At(r, 3).toString()});
    }
    return rows;
}

AddParticipantResult AddExamineeToExam(CADOConn& personnel, qint64 examNo, qint64 examineeId) {
    // A number of 0 or below means no exam was chosen and is answered without touching the
    // database.
    if (examNo <= 0) {
        return AddParticipantResult::NoExam;
    }
    const CRecordset exam =
        personnel.Query(QStringLiteral("select 时效 from ExamArrange where 考试号=?"), {examNo});
    if (!exam.IsOpen()) {
        return AddParticipantResult::Failed;
    }
    if (exam.GetRecordCount() == 0) {
        return AddParticipantResult::NoExam;
    }
    // A non-empty 时效 marks the exam as ended, the same rule CountExams uses for running exams.
    if (!exam.GetString(QStringLiteral("时效")).isEmpty()) {
        return AddParticipantResult::ExamEnded;
    }
    if (examineeId <= 0) {
        return AddParticipantResult::NoExaminee;
    }
    const CRecordset person = personnel.Query(
        QStringLiteral("select ID, 姓名, 部门, 职务 from examinee where ID=?"), {examineeId});
    if (!person.IsOpen()) {
        return AddParticipantResult::Failed;
    }
    if (person.GetRecordCount() == 0) {
        return AddParticipantResult::NoExaminee;
    }
    // The participant's name, department and job are copied from the register row, and the
    // examinee ID goes in as its eid.
    const Participant participant{person.GetString(QStringLiteral("姓名")),
                                  person.GetString(QStringLiteral("部门")),
                                  person.GetString(QStringLiteral("职务")), examineeId};
    // Any result of AddParticipantToExam of 0 or below is reported as Failed.
    return AddParticipantToExam(personnel, examNo, participant) > 0 ? AddParticipantResult::Added
                                                                    : AddParticipantResult::Failed;
}

QString AddParticipantMessage(AddParticipantResult result) {
    switch (result) {
        case AddParticipantResult::Added:
            return QStringLiteral("添加成功!");
        case AddParticipantResult::NoExam:
            return QStringLiteral("请选择考试");
        case AddParticipantResult::ExamEnded:
            return QStringLiteral("考试已结束！");
        case AddParticipantResult::NoExaminee:
            return QStringLiteral("考生信息不能为空！");
        case AddParticipantResult::Failed:
            // Failed, and any value outside the enum, reaches the closing return.
            break;
    }
    return QStringLiteral("添加失败！");
}

QString AddParticipantTitle(AddParticipantResult result) {
    // The two results that mean nothing was chosen get the reminder title; the others get the
    // notice title.
    return result == AddParticipantResult::NoExam || result == AddParticipantResult::NoExaminee
               ? kReminderTitle
               : kNoticeTitle;
}

QString TakenParticipantMessage(const QString& name) {
    return QStringLiteral("'%1'已完成考试，不能删除！").arg(name);
}
