#include "taking/entry.h"

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "taking/drawing.h"
#include "taking/exam_sheet.h"

namespace {

const QString kEnded = QStringLiteral("结束");

QString ParticipantSealOf(const CRecordset& rs) {
    const QVariant taken = rs.GetValue(QStringLiteral("辅助码"));
    return ParticipantSeal(rs.GetString(QStringLiteral("姓名")),
                           rs.GetInt(QStringLiteral("考试号")), rs.GetInt(QStringLiteral("数字码")),
                           taken.isValid() ? QString::number(taken.toLongLong()) : QString());
}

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

// Ends the exams whose end has come and verifies every arrangement seal. The
// endings written before a broken seal stay written.
bool EndAndVerifyArrangements(CADOConn& personnel, const QDateTime& now, bool* tampered) {
    *tampered = false;
    CRecordset row =
        personnel.Query(QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 时效, 备注 "
                                       "from ExamArrange order by 考试号"));
    if (!row.IsOpen()) {
        return false;
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return false;
    }
    for (row.MoveFirst(); !row.IsEOF(); row.MoveNext()) {
        const QString name = row.GetString(QStringLiteral("考试名称"));
        const QString start = row.GetString(QStringLiteral("开始时间"));
        const QString end = row.GetString(QStringLiteral("结束时间"));
        QString status = row.GetString(QStringLiteral("时效"));
        QString seal = row.GetString(QStringLiteral("备注"));
        const QDateTime endTime = ParseExamTime(end);
        if (row.IsNull(QStringLiteral("时效")) && endTime.isValid() && endTime <= now) {
            status = kEnded;
            seal = ArrangementSeal(name, start, end, status);
            if (!personnel.Execute(
                    QStringLiteral("update ExamArrange set 时效=?, 备注=? where 考试号=%1")
                        .arg(row.GetInt(QStringLiteral("考试号"))),
                    {status, seal})) {
                return false;
            }
        }
        if (ArrangementSeal(name, start, end, status) != seal) {
            *tampered = true;
            return transaction.Commit();
        }
    }
    return transaction.Commit();
}

// The paper seal over a paper row as stored.
bool PaperSealHolds(const CRecordset& row) {
    return PaperSeal(PaperSealFieldsOf(row)) == row.GetString(QStringLiteral("备注"));
}

// One paper row to draw: its three rules and points, and the subject.
struct DrawJob {
    QString subject;
    QString rules[3];
    double points[3] = {0, 0, 0};
};

DrawJob JobOf(const CRecordset& row, const QString& subject) {
    DrawJob job;
    job.subject = subject;
    const char* const rules[3] = {"单选题", "判断题", "多选题"};
    const char* const points[3] = {"单选分值", "判断分值", "多选分值"};
    for (int t = 0; t < 3; ++t) {
        job.rules[t] = row.GetString(QString::fromUtf8(rules[t]));
        job.points[t] = row.GetString(QString::fromUtf8(points[t])).toDouble();
    }
    return job;
}

}  // namespace

QDateTime ParseExamTime(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const char* format :
         {"yyyy/MM/dd HH:mm", "yyyy/MM/dd HH:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d H:mm:ss"}) {
        const QDateTime when = QDateTime::fromString(trimmed, QLatin1String(format));
        if (when.isValid()) {
            return when;
        }
    }
    return {};
}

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

    CRecordset participants = personnel.Query(
        QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam order by ID"));
    if (!participants.IsOpen()) {
        return Failure();
    }
    for (participants.MoveFirst(); !participants.IsEOF(); participants.MoveNext()) {
        if (ParticipantSealOf(participants) != participants.GetString(QStringLiteral("备注"))) {
            return Stop(result);
        }
    }

    bool tampered = false;
    if (!EndAndVerifyArrangements(personnel, now, &tampered)) {
        return Failure();
    }
    if (tampered) {
        return Stop(result);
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
                           "考试号=%1 order by ID limit 1")
                .arg(examNo),
            {name, department, job});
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
    CRecordset headers = bank.Query(
        QStringLiteral("select * from exampaper where 名称=? order by rowid"), {entered.paperName});
    if (!headers.IsOpen()) {
        return EnterResult::Failed;
    }
    if (headers.GetRecordCount() == 0) {
        Seam().Notice(QStringLiteral("找不到本次考试的试卷！"), kNoticeTitle);
        return EnterResult::PaperMissing;
    }

    // Every seal of the paper is verified before anything is drawn.
    std::vector<DrawJob> jobs;
    for (headers.MoveFirst(); !headers.IsEOF(); headers.MoveNext()) {
        entered.paperTime = headers.GetString(QStringLiteral("创建时间"));
        const QString mode = headers.GetString(QStringLiteral("科目选项"));
        if (mode == QStringLiteral("单科") || mode == QStringLiteral("全科")) {
            if (!PaperSealHolds(headers)) {
                TamperStop(kPaperTamperedText, 6);
                return EnterResult::Stopped;
            }
            jobs.push_back(JobOf(headers, mode == QStringLiteral("单科")
                                              ? headers.GetString(QStringLiteral("科目"))
                                              : kAnySubject));
        } else if (mode == QStringLiteral("多科")) {
            CRecordset sections =
                bank.Query(QStringLiteral("select * from testpaper where 名称=? order by rowid"),
                           {entered.paperName});
            if (!sections.IsOpen()) {
                return EnterResult::Failed;
            }
            if (sections.GetRecordCount() == 0) {
                Seam().Notice(QStringLiteral("找不到本次考试的试卷！"), kNoticeTitle);
                return EnterResult::PaperMissing;
            }
            for (sections.MoveFirst(); !sections.IsEOF(); sections.MoveNext()) {
                if (!PaperSealHolds(sections)) {
                    TamperStop(kPaperTamperedText, 6);
                    return EnterResult::Stopped;
                }
                jobs.push_back(JobOf(sections, sections.GetString(QStringLiteral("科目"))));
            }
        }
    }

    CADOConn exam;
    if (!exam.Connect(kExamDb)) {
        return EnterResult::Failed;
    }
    // Leftovers of an abandoned draw or exam must not join this one.
    if (!ClearExamTables(exam)) {
        return EnterResult::Failed;
    }
    const QString types[3] = {kSingleChoice, kTrueFalse, kMultipleChoice};
    for (const DrawJob& job : jobs) {
        for (int t = 0; t < 3; ++t) {
            switch (DrawTypeQuestionsWithResult(bank, exam, types[t], job.subject, job.rules[t],
                                                job.points[t])) {
                case DrawResult::Drawn:
                    break;
                case DrawResult::Shortage:
                    return EnterResult::Stopped;
                case DrawResult::Failed:
                    return EnterResult::Failed;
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
