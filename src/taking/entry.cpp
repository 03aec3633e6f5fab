#include "taking/entry.h"

#include <map>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"

namespace {

EntryQueryResult Stop(EntryQueryResult result) {
    result.tampered = true;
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
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        return Failure();
    }
    EntryQueryResult result = QueryOpenExams(personnel, name, department, job, now);
    if (result.tampered) {
        TamperStop(kDatabaseTamperedText, 6);
        result.stopped = true;
    }
    return result;
}

EntryQueryResult QueryOpenExams(CADOConn& personnel, const QString& name, const QString& department,
                                const QString& job, const QDateTime& now) {
    EntryQueryResult result;
    // Duplicates are rare; the removal runs only when there is one.
    const CRecordset duplicate = personnel.Query(kAnyDuplicateParticipantSql);
    if (!duplicate.IsOpen() || (duplicate.GetRecordCount() > 0 &&
                                !personnel.Execute(kRemoveDuplicateParticipantsOnEntrySql))) {
        return Failure();
    }

    const RowCheck participants = VerifyParticipantSeals(personnel);
    if (participants != RowCheck::Intact) {
        return participants == RowCheck::Tampered ? Stop(result) : Failure();
    }
    if (!EndExpiredExams(personnel, now)) {
        return Failure();
    }
    const RowCheck arrangements = VerifyArrangementSeals(personnel);
    if (arrangements != RowCheck::Intact) {
        return arrangements == RowCheck::Tampered ? Stop(result) : Failure();
    }

    // The examinee's untaken exams, in the order of his rows, and for each
    // its arrangements with the number of participants who have taken it:
    // two statements, however many exams he has.
    CRecordset untaken = personnel.Query(
        QStringLiteral("select 考试号, min(ID) as first from JoinExam where 姓名=? and 部门=? and "
                       "职务=? and 辅助码 is null group by 考试号 order by first"),
        {name, department, job});
    const CRecordset arranged = personnel.Query(
        QStringLiteral("select a.考试号, a.考试名称, a.开始时间, a.结束时间, a.保存码, "
                       "(a.时效 is null or a.时效='') as open, "
                       "(select count(*) from JoinExam t where t.考试号=a.考试号 and "
                       "t.辅助码 is not null) as taken "
                       "from ExamArrange a where a.考试号 in (select 考试号 from JoinExam where "
                       "姓名=? and 部门=? and 职务=? and 辅助码 is null) order by a.考试号"),
        {name, department, job});
    if (!untaken.IsOpen() || !arranged.IsOpen()) {
        return Failure();
    }
    std::multimap<qint64, int> rowsOfExam;
    for (int r = 0; r < arranged.GetRecordCount(); ++r) {
        rowsOfExam.emplace(arranged.At(r, 0).toLongLong(), r);
    }
    const qint64 nowSeconds = WallClockSeconds(now);
    for (untaken.MoveFirst(); !untaken.IsEOF(); untaken.MoveNext()) {
        const qint64 examNo = untaken.GetInt(QStringLiteral("考试号"));
        const auto [begin, end] = rowsOfExam.equal_range(examNo);
        if (begin == end) {
            // An untaken row must belong to an arranged exam.
            return Stop(result);
        }
        for (auto it = begin; it != end; ++it) {
            const int r = it->second;
            // A row of an exam that ended without him is no sign of
            // tampering; that arrangement's seal was verified above.
            if (arranged.At(r, 5).toLongLong() == 0) {
                continue;
            }
            const QString examName = arranged.At(r, 1).toString();
            if (CountCode(examName, arranged.At(r, 6).toLongLong()) !=
                arranged.At(r, 4).toString()) {
                return Stop(result);
            }
            const QString start = arranged.At(r, 2).toString();
            const std::optional<qint64> startSeconds = ExamTimeSeconds(start);
            if (startSeconds && *startSeconds <= nowSeconds) {
                result.exams.push_back({examNo, examName, start, arranged.At(r, 3).toString()});
            }
        }
    }
    return result;
}

namespace {

// Re-reads the arrangement and the participant row under one transaction:
// the exam must still be open and the row untaken, whatever happened since
// the list was shown.
EnterResult CheckStillOpen(CADOConn& personnel, const QDateTime& now, ExamTicket* entered,
                           QString* refusal) {
    CTransaction reading(personnel);
    if (!reading.IsActive()) {
        return EnterResult::Failed;
    }
    const CRecordset any = personnel.Query(QStringLiteral("select count(*) as n from ExamArrange"));
    if (!any.IsOpen()) {
        return EnterResult::Failed;
    }
    if (any.GetInt(QStringLiteral("n")) == 0) {
        return EnterResult::NoExams;
    }
    const CRecordset arrangement = personnel.Query(
        QStringLiteral(
            "select 考试名称, 开始时间, 结束时间, 时效, 备注, 试卷名称, 考试时限, 合格分数 "
            "from ExamArrange where 考试号=?"),
        {entered->examNo});
    const CRecordset participant = personnel.Query(
        QStringLiteral("select ID, 编号, 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam where "
                       "姓名=? and 部门=? and 职务=? and 考试号=? order by ID limit 1"),
        {entered->examineeName, entered->department, entered->job, entered->examNo});
    if (!arrangement.IsOpen() || !participant.IsOpen()) {
        return EnterResult::Failed;
    }
    // Name, department, job and exam: two examinees of the same name never
    // share a participant row.
    if (arrangement.GetRecordCount() != 1 || participant.GetRecordCount() != 1 ||
        arrangement.GetString(QStringLiteral("考试名称")) != entered->examName) {
        return EnterResult::Failed;
    }
    const QString start = arrangement.GetString(QStringLiteral("开始时间"));
    const QString end = arrangement.GetString(QStringLiteral("结束时间"));
    const QString status = arrangement.GetString(QStringLiteral("时效"));
    if (ArrangementSeal(entered->examName, start, end, status) !=
            arrangement.GetString(QStringLiteral("备注")) ||
        ParticipantSealOf(participant) != participant.GetString(QStringLiteral("备注"))) {
        TamperStop(kDatabaseTamperedText, 6);
        return EnterResult::Stopped;
    }
    const qint64 nowSeconds = WallClockSeconds(now);
    const std::optional<qint64> startSeconds = ExamTimeSeconds(start);
    const std::optional<qint64> endSeconds = ExamTimeSeconds(end);
    if (!status.isEmpty() || !endSeconds || *endSeconds <= nowSeconds) {
        *refusal = QStringLiteral("本次考试已经结束，不能进入！");
        return EnterResult::Closed;
    }
    if (!startSeconds || *startSeconds > nowSeconds) {
        *refusal = QStringLiteral("本次考试还没有开始，不能进入！");
        return EnterResult::Closed;
    }
    if (!participant.IsNull(QStringLiteral("辅助码"))) {
        *refusal = QStringLiteral("您已经参加过本次考试，不能再次进入！");
        return EnterResult::Closed;
    }
    entered->paperName = arrangement.GetString(QStringLiteral("试卷名称"));
    entered->timeLimit = arrangement.GetString(QStringLiteral("考试时限"));
    entered->passMark = arrangement.GetString(QStringLiteral("合格分数")).toDouble();
    entered->participantId = participant.GetInt(QStringLiteral("ID"));
    entered->participantNo = static_cast<int>(participant.GetInt(QStringLiteral("编号")));
    return reading.Commit() ? EnterResult::Entered : EnterResult::Failed;
}

}  // namespace

EnterResult EnterExam(qint64 examNo, const QString& examName, const QString& name,
                      const QString& department, const QString& job, const QDateTime& now,
                      ExamTicket* ticket, QString* refusal) {
    QString said;
    // Whatever way this ends, the caller gets what the examinee is to be told.
    struct Tell {
        QString& said;
        QString* refusal;
        ~Tell() {
            if (refusal) {
                *refusal = said;
            }
        }
    } tell{said, refusal};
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
        const EnterResult open = CheckStillOpen(personnel, now, &entered, &said);
        if (open != EnterResult::Entered) {
            return open;
        }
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
            said = QStringLiteral("找不到本次考试的试卷！");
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
    const QuestionsCheck left = CheckExamQuestionsFor(exam, entered.participantId, entered.examNo);
    switch (left.state) {
        case QuestionsState::Theirs:
            entered.resumed = true;
            entered.drawnAt = left.ticket.drawnAt;
            entered.secondsUsed = left.ticket.secondsUsed;
            entered.current = left.ticket.current;
            entered.pending = left.ticket.pending;
            if (ticket) {
                *ticket = entered;
            }
            return EnterResult::Resumed;
        case QuestionsState::Tampered:
            TamperStop(kExamQuestionsTamperedText, 4);
            return EnterResult::Stopped;
        case QuestionsState::Failed:
            return EnterResult::Failed;
        case QuestionsState::Empty:
        case QuestionsState::NotTheirs:  // emptied by the draw
            break;
    }
    entered.drawnAt = PaperTimeText(now);
    const ResumeTicket resume{entered.participantId, entered.examNo, entered.drawnAt, 0, 0, {}};
    const DrawOutcome drawn = DrawExamQuestions(
        bank, exam, paper.jobs, DrawPurpose::Exam, [&resume](CADOConn& conn, int questions) {
            return WriteResumeTicket(conn, resume, questions);
        });
    said = drawn.refusal;
    switch (drawn.result) {
        case DrawResult::Drawn:
            break;
        case DrawResult::Shortage:
            return EnterResult::Shortage;
        case DrawResult::Failed:
            return EnterResult::Failed;
        case DrawResult::Malformed:
            return EnterResult::PaperMalformed;
    }
    if (drawn.questions == 0) {
        return EnterResult::NothingDrawn;
    }
    if (ticket) {
        *ticket = entered;
    }
    return EnterResult::Entered;
}
