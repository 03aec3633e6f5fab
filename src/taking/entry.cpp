#include "taking/entry.h"

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/exam_rows.h"
#include "records/exam_sheet.h"
#include "records/paper_rows.h"

namespace {

EntryQueryResult Stop(EntryQueryResult result) {
    TamperStop(kDatabaseTamperedText, 6);
    result.stopped = true;
    result.exams.clear();
    return result;
}

EntryQueryResult Failure() {
    EntryQueryResult result;
    result.failed = true;
    return result;
}

}  // namespace

EntryQueryResult QueryOpenExams(const QString& name, const QString& department, const QString& job,
                                const QDateTime& now) {
    EntryQueryResult result;
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        return Failure();
    }
    if (!personnel.Execute(kRemoveDuplicateParticipantsOnEntrySql)) {
        return Failure();
    }

    const RowCheck participants = VerifyParticipantSeals(personnel);
    if (participants != RowCheck::Intact) {
        return participants == RowCheck::Tampered ? Stop(result) : Failure();
    }
    const RowCheck arrangements = EndExpiredExams(personnel, now);
    if (arrangements != RowCheck::Intact) {
        return arrangements == RowCheck::Tampered ? Stop(result) : Failure();
    }

    CRecordset untaken = personnel.Query(
        QStringLiteral("select 考试号 from JoinExam where 姓名=? and 部门=? and 职务=? and "
                       "辅助码 is null order by ID"),
        {name, department, job});
    if (!untaken.IsOpen()) {
        return Failure();
    }
    for (untaken.MoveFirst(); !untaken.IsEOF(); untaken.MoveNext()) {
        const qint64 examNo = untaken.GetInt(QStringLiteral("考试号"));
        const CRecordset taken = personnel.Query(
            QStringLiteral("select count(*) as n from JoinExam where 考试号=%1 and 辅助码 is not "
                           "null")
                .arg(examNo));
        CRecordset open = personnel.Query(
            QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 保存码 from ExamArrange "
                           "where 考试号=%1 and 时效 is null order by 考试号")
                .arg(examNo));
        if (!taken.IsOpen() || !open.IsOpen()) {
            return Failure();
        }
        if (open.GetRecordCount() == 0) {
            // A row of an exam that ended without him is no sign of tampering;
            // that arrangement's seal was verified above. A row without any
            // arrangement is.
            const CRecordset any = personnel.Query(
                QStringLiteral("select count(*) as n from ExamArrange where 考试号=%1")
                    .arg(examNo));
            if (!any.IsOpen()) {
                return Failure();
            }
            if (any.GetInt(QStringLiteral("n")) > 0) {
                continue;
            }
            return Stop(result);
        }
        const qint64 takenCount = taken.GetInt(QStringLiteral("n"));
        for (open.MoveFirst(); !open.IsEOF(); open.MoveNext()) {
            const QString examName = open.GetString(QStringLiteral("考试名称"));
            if (CountCode(examName, takenCount) != open.GetString(QStringLiteral("保存码"))) {
                return Stop(result);
            }
            const QDateTime start = ParseExamTime(open.GetString(QStringLiteral("开始时间")));
            if (start.isValid() && start <= now) {
                result.exams.push_back({open.GetInt(QStringLiteral("考试号")), examName,
                                        open.GetString(QStringLiteral("开始时间")),
                                        open.GetString(QStringLiteral("结束时间"))});
            }
        }
    }
    return result;
}

EnterResult EnterExam(qint64 examNo, const QString& examName, const QString& name,
                      const QString& department, const QString& job, ExamTicket* ticket) {
    ExamTicket entered;
    entered.examineeName = name;
    entered.department = department;
    entered.job = job;
    entered.examNo = examNo;
    entered.examName = examName;
    {
        CADOConn personnel;
        if (!personnel.Connect(kPersonnelDb)) {
            return EnterResult::Failed;
        }
        const CRecordset any =
            personnel.Query(QStringLiteral("select count(*) as n from ExamArrange"));
        if (!any.IsOpen()) {
            return EnterResult::Failed;
        }
        if (any.GetInt(QStringLiteral("n")) == 0) {
            return EnterResult::NoExams;
        }
        CRecordset arrangement = personnel.Query(
            QStringLiteral("select 试卷名称, 考试时限, 合格分数 from ExamArrange where 考试名称=? "
                           "order by 考试号"),
            {examName});
        for (arrangement.MoveFirst(); !arrangement.IsEOF(); arrangement.MoveNext()) {
            entered.paperName = arrangement.GetString(QStringLiteral("试卷名称"));
            entered.timeLimit = arrangement.GetString(QStringLiteral("考试时限"));
            entered.passMark = arrangement.GetString(QStringLiteral("合格分数")).toDouble();
        }
        // Name, department, job and exam: two examinees of the same name never
        // share a participant row.
        const CRecordset participant = personnel.Query(
            QStringLiteral("select ID, 编号 from JoinExam where 姓名=? and 部门=? and 职务=? and "
                           "考试号=? order by ID limit 1"),
            {name, department, job, examNo});
        if (!arrangement.IsOpen() || participant.GetRecordCount() != 1) {
            return EnterResult::Failed;
        }
        entered.participantId = participant.GetInt(QStringLiteral("ID"));
        entered.participantNo = static_cast<int>(participant.GetInt(QStringLiteral("编号")));
    }

    CADOConn bank;
    if (!bank.Connect(kQuestionsDb)) {
        return EnterResult::Failed;
    }
    // Every seal of the paper is verified before anything is drawn.
    const PaperDrawJobs paper = ReadPaperDrawJobs(bank, entered.paperName);
    switch (paper.status) {
        case PaperDrawJobs::Status::Ok:
            break;
        case PaperDrawJobs::Status::Missing:
            Seam().Notice(QStringLiteral("找不到本次考试的试卷！"), kNoticeTitle);
            return EnterResult::PaperMissing;
        case PaperDrawJobs::Status::Tampered:
            TamperStop(kPaperTamperedText, 6);
            return EnterResult::Stopped;
        case PaperDrawJobs::Status::Failed:
            return EnterResult::Failed;
    }
    entered.paperTime = paper.createdAt;

    CADOConn exam;
    if (!exam.Connect(kExamDb)) {
        return EnterResult::Failed;
    }
    // Leftovers of an abandoned draw or exam must not join this one.
    if (!ClearExamTables(exam)) {
        return EnterResult::Failed;
    }
    for (const DrawJob& job : paper.jobs) {
        for (int t = 0; t < 3; ++t) {
            switch (DrawTypeQuestions(bank, exam, kQuestionTypes[t], job.subject, job.rules[t],
                                      job.points[t])) {
                case DrawResult::Drawn:
                    break;
                case DrawResult::Shortage:
                    return EnterResult::Stopped;
                case DrawResult::Failed:
                    return EnterResult::Failed;
                case DrawResult::Malformed:
                    return EnterResult::PaperMalformed;
            }
        }
    }
    const CRecordset drawn = exam.Query(QStringLiteral("select count(*) as n from interim"));
    if (!drawn.IsOpen()) {
        return EnterResult::Failed;
    }
    if (drawn.GetInt(QStringLiteral("n")) == 0) {
        return EnterResult::NothingDrawn;
    }
    if (!BuildExamQuestions(exam)) {
        return EnterResult::Failed;
    }
    if (ticket) {
        *ticket = entered;
    }
    return EnterResult::Entered;
}
