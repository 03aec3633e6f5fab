#include "taking/grading.h"

#include <algorithm>
#include <climits>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"

namespace {

// Scores are sums of one-decimal points; a sum that should equal the pass
// mark must not fail it by a rounding error.
constexpr double kScoreTolerance = 1e-9;

struct Graded {
    bool tampered = false;
    bool failed = false;
    double score = 0;
};

// Verifies every question seal, then sums the points of the right answers.
Graded GradeSheet() {
    Graded graded;
    CADOConn exam;
    if (!exam.Connect(kExamDb)) {
        graded.failed = true;
        return graded;
    }
    CRecordset rows =
        exam.Query(QStringLiteral("select 分值, 编码号, 备注, 答题 from question order by rowid"));
    if (!rows.IsOpen()) {
        graded.failed = true;
        return graded;
    }
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        if (QuestionSeal(rows.GetDouble(QStringLiteral("分值")),
                         rows.GetString(QStringLiteral("编码号"))) !=
            rows.GetString(QStringLiteral("备注"))) {
            graded.tampered = true;
            return graded;
        }
    }
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        const QString answer = rows.GetString(QStringLiteral("答题"));
        if (!answer.isEmpty() && answer == DecodeAnswer(rows.GetString(QStringLiteral("编码号")))) {
            graded.score += rows.GetDouble(QStringLiteral("分值"));
        }
    }
    return graded;
}

// Writes the taken mark, the result row and the count code as one unit.
bool Record(const ExamTicket& ticket, const GradeOutcome& outcome) {
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        return false;
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return false;
    }
    // The row is found by its ID, which renumbering never changes, and must
    // still be the examinee's row of this exam.
    const CRecordset participant = personnel.Query(
        QStringLiteral("select ID, 姓名, 部门, 职务, 考试号, eid, 数字码 from JoinExam where "
                       "ID=%1")
            .arg(ticket.participantId));
    if (participant.GetRecordCount() != 1 ||
        participant.GetString(QStringLiteral("姓名")) != ticket.examineeName ||
        participant.GetString(QStringLiteral("部门")) != ticket.department ||
        participant.GetString(QStringLiteral("职务")) != ticket.job ||
        (ticket.examNo != 0 && participant.GetInt(QStringLiteral("考试号")) != ticket.examNo)) {
        return false;
    }
    const qint64 rowId = participant.GetInt(QStringLiteral("ID"));
    const qint64 examNo = participant.GetInt(QStringLiteral("考试号"));
    const QString name = participant.GetString(QStringLiteral("姓名"));
    const qint64 takenMark = TakenMark(rowId);
    personnel.Execute(
        QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=%1").arg(rowId),
        {takenMark, ParticipantSeal(name, examNo, participant.GetInt(QStringLiteral("数字码")),
                                    QString::number(takenMark))});

    const QString codedScore = CodedScore(outcome.score);
    const int number = NextPositionNumber(personnel, QStringLiteral("ExamScore"));
    const qint64 resultId = personnel.Insert(
        QStringLiteral(
            "insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, 判断码, "
            "考试名称, 考试用时, 考试时间, 组卷时间) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, name, participant.GetValue(QStringLiteral("部门")),
         participant.GetValue(QStringLiteral("职务")), examNo,
         participant.GetValue(QStringLiteral("eid")), ticket.paperName, codedScore, ticket.examName,
         outcome.timeUsed, outcome.examTime, ticket.paperTime});
    if (resultId < 0) {
        return false;
    }
    const qint64 passCode = PassCode(resultId, outcome.passed);
    personnel.Execute(QStringLiteral("update ExamScore set 数字码=? where ID=%1").arg(resultId),
                      {passCode});
    ResultSealFields seal;
    seal.codedScore = codedScore;
    seal.name = name;
    seal.rowId = resultId;
    seal.department = participant.GetString(QStringLiteral("部门"));
    seal.job = participant.GetString(QStringLiteral("职务"));
    seal.paperName = ticket.paperName;
    seal.paperTime = ticket.paperTime;
    seal.examName = ticket.examName;
    seal.examTime = outcome.examTime;
    seal.timeUsed = outcome.timeUsed;
    seal.passCode = passCode;
    personnel.Execute(QStringLiteral("update ExamScore set \"32位码\"=? where ID=%1").arg(resultId),
                      {ResultSeal(seal)});

    const CRecordset taken = personnel.Query(
        QStringLiteral("select count(*) as n from JoinExam where 考试号=%1 and 辅助码 is not null")
            .arg(examNo));
    personnel.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=%1").arg(examNo),
                      {CountCode(ticket.examName, taken.GetInt(QStringLiteral("n")))});
    // Commit refuses when any statement above failed.
    return taken.IsOpen() && transaction.Commit();
}

}  // namespace

QString TimeUsedText(int seconds) {
    seconds = std::max(seconds, 0);
    return QString::asprintf("%02dh%02dm%02ds", seconds / 3600, (seconds % 3600) / 60,
                             seconds % 60);
}

int TimeLimitMinutes(const QString& timeLimit) {
    const QString text = timeLimit.trimmed();
    if (text.isEmpty()) {
        return 0;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return 0;
        }
    }
    bool ok = false;
    const int minutes = text.toInt(&ok);
    // A limit whose seconds do not fit is no usable limit either.
    if (!ok || minutes <= 0 || minutes > INT_MAX / 60) {
        return 0;
    }
    return minutes;
}

GradeOutcome GradeAndRecord(const ExamTicket& ticket, int usedSeconds, const QDateTime& now) {
    GradeOutcome outcome;
    outcome.examTime = now.toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss"));
    outcome.timeUsed = TimeUsedText(usedSeconds);

    const Graded graded = GradeSheet();
    if (graded.tampered) {
        TamperStop(kExamSheetTamperedText, 4);
        outcome.stopped = true;
        return outcome;
    }
    if (graded.failed) {
        outcome.failed = true;
        return outcome;
    }
    outcome.score = graded.score;
    outcome.passed = graded.score + kScoreTolerance >= ticket.passMark;
    if (!Record(ticket, outcome)) {
        outcome.failed = true;
    }
    return outcome;
}
