#include "taking/entry.h"

#include <algorithm>
#include <map>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "records/drawing.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"
#include "records/progress_mark.h"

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
    // Exams whose time is over are ended first, by whichever PC sees it; the
    // rest is a pure read, every statement seeing the same state, so that an
    // administrator's deletion or renumbering is seen whole or not at all.
    if (!EndExpiredExams(personnel, now)) {
        return Failure();
    }
    CTransaction reading(personnel, TxKind::Snapshot);
    if (!reading.IsActive()) {
        return Failure();
    }
    const RowCheck participants = VerifyParticipantSeals(personnel);
    if (participants != RowCheck::Intact) {
        return participants == RowCheck::Tampered ? Stop(result) : Failure();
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
            // An exam whose start cannot be read is offered too: entering it
            // says what is wrong, rather than the exam never showing.
            if (!startSeconds || *startSeconds <= nowSeconds) {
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
    CTransaction reading(personnel, TxKind::Snapshot);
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
    const auto unusable = [refusal](const QString& what, const QString& value) {
        *refusal = QStringLiteral("本次考试的%1“%2”无效，无法进入考试，请联系考试管理员！")
                       .arg(what, value);
        return EnterResult::Closed;
    };
    if (status.isEmpty() && !endSeconds) {
        return unusable(QStringLiteral("结束时间"), end);
    }
    if (!status.isEmpty() || *endSeconds <= nowSeconds) {
        *refusal = QStringLiteral("本次考试已经结束，不能进入！");
        return EnterResult::Closed;
    }
    if (!startSeconds) {
        return unusable(QStringLiteral("开始时间"), start);
    }
    if (*startSeconds > nowSeconds) {
        *refusal = QStringLiteral("本次考试还没有开始，不能进入！");
        return EnterResult::Closed;
    }
    if (!participant.IsNull(QStringLiteral("辅助码"))) {
        *refusal = QStringLiteral("您已经参加过本次考试，不能再次进入！");
        return EnterResult::Closed;
    }
    // A stored limit or pass mark that is no number is an error to mend, never
    // an exam without a clock or one that everybody fails.
    const QString timeLimit = arrangement.GetString(QStringLiteral("考试时限"));
    const QString passMark = arrangement.GetString(QStringLiteral("合格分数"));
    if (!ReadTimeLimit(timeLimit)) {
        return unusable(QStringLiteral("答题时限"), timeLimit);
    }
    if (!ReadPassMark(passMark)) {
        return unusable(QStringLiteral("合格分数"), passMark);
    }
    entered->paperName = arrangement.GetString(QStringLiteral("试卷名称"));
    entered->timeLimit = timeLimit;
    entered->passMark = *ReadPassMark(passMark);
    entered->participantId = participant.GetInt(QStringLiteral("ID"));
    entered->participantNo = static_cast<int>(participant.GetInt(QStringLiteral("编号")));
    return reading.Commit() ? EnterResult::Entered : EnterResult::Failed;
}

}  // namespace

namespace {

// How entering ends for a participant whose sheet is here, or not.
struct Entering {
    CADOConn& personnel;
    CADOConn& exam;
    const QDateTime& now;
    ExamTicket& entered;
    QString& said;

    // Continues his sheet: the time used is the higher of the ticket's and
    // the mark's, plus the downtime beyond the grace since the mark's last
    // save; the mark records it (and one interruption more) before anything
    // is shown.
    EnterResult Continue(const ResumeTicket& found, const ProgressMark* mark) {
        ResumeTicket ticket = found;
        ProgressMark written;
        if (mark) {
            written = *mark;
        } else {
            // A sheet without a mark: drawn by an older program, or cut off
            // between the draw and its mark. It gets its mark now.
            written.participantId = ticket.participantId;
            written.examNo = ticket.examNo;
            written.drawnAt = ticket.drawnAt;
            written.drawId = ticket.drawId.isEmpty() ? NewDrawId() : ticket.drawId;
        }
        ticket.drawId = written.drawId;
        const bool started = written.Started() || ticket.current > 0 || ticket.secondsUsed > 0;
        int used = std::max(ticket.secondsUsed, written.secondsUsed);
        if (written.Started()) {
            entered.downtimeCharged = DowntimeCharge(written, now, ReadResumeGraceSeconds());
            used += entered.downtimeCharged;
            ++written.interruptions;
        }
        if (started) {
            written.lastSaved = PaperTimeText(now);
            // A started exam goes on at a question, never at its rules.
            ticket.current = std::max(ticket.current, 1);
        }
        written.secondsUsed = used;
        ticket.secondsUsed = used;
        switch (WriteDrawnMark(personnel, written)) {
            case MarkWrite::Written:
                break;
            case MarkWrite::Conflict:
                said = kSheetElsewhereText;
                return EnterResult::Closed;
            case MarkWrite::Tampered:
                TamperStop(kDatabaseTamperedText, 6);
                return EnterResult::Stopped;
            case MarkWrite::Failed:
                return EnterResult::Failed;
        }
        const std::optional<TypeCounts> counts = CountExamQuestions(exam);
        if (!counts || !WriteResumeTicket(exam, ticket, counts->Total())) {
            return EnterResult::Failed;
        }
        entered.resumed = true;
        entered.drawnAt = ticket.drawnAt;
        entered.drawId = ticket.drawId;
        entered.secondsUsed = ticket.secondsUsed;
        entered.current = ticket.current;
        entered.pending = ticket.pending;
        return EnterResult::Resumed;
    }
};

// On a server the server draws and keeps his sheet with its answers and its
// progress mark; the rules are read here first, so that a paper with an
// unreadable rule is refused in the same words as on a file.
EnterResult DrawOnServer(CADOConn& server, CADOConn& exam, const PaperDrawJobs& paper,
                         const ResumeTicket& resume, const ExamTicket& entered, QString& said) {
    said = RuleRefusal(paper.jobs);
    if (!said.isEmpty()) {
        return EnterResult::PaperMalformed;
    }
    const ServerSheet sheet = DrawSheetOnServer(
        server, exam, {entered.examineeName, entered.department, entered.job, resume});
    const QString& status = sheet.status;
    if (status == QLatin1String("drawn")) {
        return EnterResult::Entered;
    }
    if (status == QLatin1String("empty")) {
        return EnterResult::NothingDrawn;
    }
    if (status == QLatin1String("shortage")) {
        said = ShortageText(sheet.type);
        return EnterResult::Shortage;
    }
    if (status == QLatin1String("missing")) {
        said = QStringLiteral("找不到本次考试的试卷！");
        return EnterResult::PaperMissing;
    }
    if (status == QLatin1String("malformed")) {
        said = MalformedRuleText(sheet.type, QStringLiteral("规则无法读取"));
        return EnterResult::PaperMalformed;
    }
    if (status == QLatin1String("elsewhere")) {
        said = kSheetElsewhereText;
        return EnterResult::Closed;
    }
    if (status == QLatin1String("taken")) {
        said = QStringLiteral("您已经参加过本次考试，不能再次进入！");
        return EnterResult::Closed;
    }
    if (status == QLatin1String("closed")) {
        said = QStringLiteral("本次考试已经结束，不能进入！");
        return EnterResult::Closed;
    }
    if (status == QLatin1String("tampered")) {
        TamperStop(kDatabaseTamperedText, 6);
        return EnterResult::Stopped;
    }
    return EnterResult::Failed;
}

}  // namespace

QString ResumeNoticeText(const ExamTicket& ticket) {
    if (ticket.downtimeCharged <= 0) {
        return kResumeNoticeText;
    }
    return kResumeNoticeText + QStringLiteral("\n程序中断期间超出宽限的%1计入了考试用时。")
                                   .arg(DurationText(ticket.downtimeCharged));
}

QString DurationText(int seconds) {
    seconds = std::max(seconds, 0);
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    QString text;
    if (hours > 0) {
        text += QStringLiteral("%1小时").arg(hours);
    }
    if (minutes > 0) {
        text += QStringLiteral("%1分").arg(minutes);
    }
    if (seconds % 60 > 0 || text.isEmpty()) {
        text += QStringLiteral("%1秒").arg(seconds % 60);
    }
    return text;
}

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
    // On a server both shared databases are one: the wrappers take turns
    // with one connection rather than holding two, so that a room of seats
    // needs one server connection each.
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        return EnterResult::Failed;
    }
    const EnterResult open = CheckStillOpen(personnel, now, &entered, &said);
    if (open != EnterResult::Entered) {
        return open;
    }
    // What has been drawn for him: the mark in personnel.mdb, the sheet here.
    ProgressMark mark;
    const MarkStatus marked = ReadProgressMark(personnel, entered.participantId, &mark);
    personnel.Disconnect();
    if (marked == MarkStatus::Failed) {
        return EnterResult::Failed;
    }
    const bool markTampered = marked == MarkStatus::Tampered ||
                              (marked == MarkStatus::Found && mark.examNo != entered.examNo);
    const bool hasMark = marked == MarkStatus::Found;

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
    if (markTampered) {
        TamperStop(kDatabaseTamperedText, 6);
        return EnterResult::Stopped;
    }

    CADOConn exam;
    if (!exam.Connect(kExamDb) || !PutSheetInPlace(exam, entered.participantId)) {
        return EnterResult::Failed;
    }
    const QuestionsCheck left = CheckExamQuestionsFor(exam, entered.participantId, entered.examNo);
    // Continuing writes his mark; drawing reads the bank first.
    if (left.state == QuestionsState::Theirs && (!hasMark || mark.drawId == left.ticket.drawId)) {
        bank.Disconnect();
        if (!personnel.Connect(kPersonnelDb)) {
            return EnterResult::Failed;
        }
    }
    Entering entering{personnel, exam, now, entered, said};
    switch (left.state) {
        case QuestionsState::Theirs:
            // His sheet of the draw the mark names goes on; so does one the
            // mark does not know yet. A sheet of another draw is no longer
            // his once that draw has started; before its start nothing of
            // either has been seen, and he draws again.
            if (!hasMark || mark.drawId == left.ticket.drawId) {
                const EnterResult continued =
                    entering.Continue(left.ticket, hasMark ? &mark : nullptr);
                if (continued == EnterResult::Resumed && ticket) {
                    *ticket = entered;
                }
                return continued;
            }
            if (mark.Started()) {
                said = kSheetElsewhereText;
                return EnterResult::Closed;
            }
            break;
        case QuestionsState::Tampered:
            TamperStop(kExamQuestionsTamperedText, 4);
            return EnterResult::Stopped;
        case QuestionsState::Failed:
            return EnterResult::Failed;
        case QuestionsState::Empty:
        case QuestionsState::NotTheirs:  // emptied by the draw
            // A started exam is never drawn again with the full time.
            if (hasMark && mark.Started()) {
                said = kSheetElsewhereText;
                return EnterResult::Closed;
            }
            break;
    }
    entered.drawnAt = PaperTimeText(now);
    entered.drawId = NewDrawId();
    const ResumeTicket resume{
        entered.participantId, entered.examNo, entered.drawnAt, entered.drawId, 0, 0, {}};
    if (bank.Engine() == SqlEngine::PostgreSql) {
        const EnterResult onServer = DrawOnServer(bank, exam, paper, resume, entered, said);
        if (onServer == EnterResult::Entered && ticket) {
            *ticket = entered;
        }
        return onServer;
    }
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
    bank.Disconnect();
    if (!personnel.Connect(kPersonnelDb)) {
        ClearExamQuestions(exam);
        return EnterResult::Failed;
    }
    // The mark follows the sheet: a kill between the two leaves a sheet
    // without its mark, which the next entry continues and marks.
    ProgressMark drawnMark;
    drawnMark.participantId = entered.participantId;
    drawnMark.examNo = entered.examNo;
    drawnMark.drawnAt = entered.drawnAt;
    drawnMark.drawId = entered.drawId;
    const MarkWrite markWritten = WriteDrawnMark(personnel, drawnMark);
    if (markWritten != MarkWrite::Written) {
        // A sheet nobody may sit must not stay.
        ClearExamQuestions(exam);
        switch (markWritten) {
            case MarkWrite::Conflict:
                said = kSheetElsewhereText;
                return EnterResult::Closed;
            case MarkWrite::Tampered:
                TamperStop(kDatabaseTamperedText, 6);
                return EnterResult::Stopped;
            default:
                return EnterResult::Failed;
        }
    }
    if (ticket) {
        *ticket = entered;
    }
    return EnterResult::Entered;
}
