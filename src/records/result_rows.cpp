/*
 * Writes one examinee's result, either locally in a single transaction or through a server
 * function on a shared server. RecordResult first checks that the JoinExam row still matches the
 * record. It then sets the row's taken mark and seal, inserts the ExamScore row, seals that row
 * with a pass code derived from its new id, writes the kept answers and renews the exam's count
 * code, and returns Recorded only when the commit succeeds. HandInOnServer sends the answers as
 * one comma-joined text and reads back the server's status, score, pass flag and answer codes.
 */
#include "records/result_rows.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"

RecordOutcome RecordResult(CADOConn& personnel, const ResultRecord& record) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return RecordOutcome::Failed;
    }
    // The row is found by its ID, which renumbering never changes, and must
    // still be the examinee's row of this exam.
    const CRecordset participant = personnel.Query(
        QStringLiteral(
            "select ID, 姓名, 部门, 职务, 考试号, eid, 数字码, 辅助码 from JoinExam where ID=?"),
        {record.participantId});
    // A row that cannot be found or differs in name, department or job fails the record. The exam
    // number is compared only when the record carries one other than 0.
    if (participant.GetRecordCount() != 1 ||
        participant.GetString(QStringLiteral("姓名")) != record.examineeName ||
        participant.GetString(QStringLiteral("部门")) != record.department ||
        participant.GetString(QStringLiteral("职务")) != record.job ||
        (record.examNo != 0 && participant.GetInt(QStringLiteral("考试号")) != record.examNo)) {
        return RecordOutcome::Failed;
    }
    // A non-null 辅助码 is the taken mark: the row already has its one result.
    if (!participant.IsNull(QStringLiteral("辅助码"))) {
        return RecordOutcome::AlreadyTaken;
    }
    const qint64 rowId = participant.GetInt(QStringLiteral("ID"));
    const qint64 examNo = participant.GetInt(QStringLiteral("考试号"));
    const QString name = participant.GetString(QStringLiteral("姓名"));
    const qint64 takenMark = TakenMark(rowId);
    // The `辅助码 is null` condition keeps this update from overwriting a mark set since the check
    // above. The statement's result is left to the commit.
    personnel.Execute(
        QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=? and 辅助码 is null"),
        {takenMark,
         ParticipantSeal(name, examNo, participant.GetInt(QStringLiteral("数字码")),
                         QString::number(takenMark)),
         rowId});

    const QString codedScore = CodedScore(record.score);
    // The new result row is numbered after the table's last position number.
    const int number = NextPositionNumber(personnel, QStringLiteral("ExamScore"));
    const qint64 resultId = personnel.Insert(
        QStringLiteral(
            "insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, 判断码, "
            "考试名称, 考试用时, 考试时间, 组卷时间) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, name, participant.GetValue(QStringLiteral("部门")),
         participant.GetValue(QStringLiteral("职务")), examNo,
         participant.GetValue(QStringLiteral("eid")), record.paperName, codedScore, record.examName,
         record.timeUsed, record.examTime, record.paperTime});
    if (resultId < 0) {
        return RecordOutcome::Failed;
    }
    // The pass code depends on the new row id, so the code and the seal can only be written in a
    // second statement after the insert.
    const qint64 passCode = PassCode(resultId, record.passed);
    ResultSealFields seal;
    seal.codedScore = codedScore;
    seal.name = name;
    seal.rowId = resultId;
    seal.department = participant.GetString(QStringLiteral("部门"));
    seal.job = participant.GetString(QStringLiteral("职务"));
    seal.paperName = record.paperName;
    seal.paperTime = record.paperTime;
    seal.examName = record.examName;
    seal.examTime = record.examTime;
    seal.timeUsed = record.timeUsed;
    seal.passCode = passCode;
    personnel.Execute(QStringLiteral("update ExamScore set 数字码=?, \"32位码\"=? where ID=?"),
                      {passCode, ResultSeal(seal), resultId});
    // The kept answers are tied to the new result id, and a failure here returns before the
    // commit.
    if (!WriteAnswerRows(personnel, resultId, record.answers)) {
        return RecordOutcome::Failed;
    }

    // The count runs inside the same transaction, so it already includes the taken mark set above
    // on this examinee's row.
    const CRecordset taken = personnel.Query(
        QStringLiteral("select count(*) as n from JoinExam where 考试号=? and 辅助码 is not null"),
        {examNo});
    // The count code mixes the exam name with the number of taken rows. A failed count query is
    // caught by the IsOpen test before the commit.
    personnel.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=?"),
                      {CountCode(record.examName, taken.GetInt(QStringLiteral("n"))), examNo});
    // Commit refuses when any statement above failed.
    return taken.IsOpen() && transaction.Commit() ? RecordOutcome::Recorded : RecordOutcome::Failed;
}

// The returned outcome stays Failed unless the server answers with exactly one row whose status is
// "taken" or "recorded"; score, pass flag and codes are set only for "recorded".
ServerHandIn HandInOnServer(CADOConn& server, const ResultRecord& record, const QString& drawId,
                            const QStringList& answers) {
    ServerHandIn handedIn;
    // Answers are answer values or empty, so "," never occurs in one; any
    // other text is no answer.
    QStringList sent;
    sent.reserve(answers.size());
    for (const QString& answer : answers) {
        // Any text that is not an answer value is sent empty, which keeps each answer in its
        // position. For example, "A", "x,y", "B" is sent as "A,,B" when "x,y" is not an answer
        // value.
        sent << (IsAnswerValue(answer) ? answer : QString());
    }
    const CRecordset row = server.Query(
        QStringLiteral("select out_status, out_score, out_passed, out_codes from "
                       "kelvo_hand_in(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {record.participantId, record.examineeName, record.department, record.job, record.examNo,
         drawId, sent.join(QLatin1Char(',')), record.examTime, record.timeUsed});
    if (!row.IsOpen() || row.GetRecordCount() != 1) {
        return handedIn;
    }
    const QString status = row.GetString(QStringLiteral("out_status"));
    if (status == QLatin1String("taken")) {
        handedIn.outcome = RecordOutcome::AlreadyTaken;
    } else if (status == QLatin1String("recorded")) {
        handedIn.outcome = RecordOutcome::Recorded;
        handedIn.score = row.GetDouble(QStringLiteral("out_score"));
        // The pass flag is read by position; column 2 is out_passed in the select list above.
        handedIn.passed = row.At(0, 2).toBool();
        handedIn.codes = row.GetString(QStringLiteral("out_codes")).split(QLatin1Char(','));
    }
    return handedIn;
}
