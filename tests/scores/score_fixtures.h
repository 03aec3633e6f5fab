/*
 * Builds exams whose takers each get a result written through RecordResult, which is how
 * submission writes them, so the score query reads realistic rows. AddExamWithResults registers
 * every taker as an examinee and as a participant of one new exam. It then finds each taker's
 * JoinExam row, records the result, and checks the newly written ExamScore seal against
 * expected::ResultSeal. AddStandardResults calls it twice with fixed takers.
 */
#pragma once

#include <QString>
#include <vector>

#include "data/adoconn.h"
#include "data/schema.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "records/result_rows.h"

// Exams with results written as submission writes them, for the score query.
namespace score_fixtures {

inline const QString kPaperName = QStringLiteral("安全试卷");
inline const QString kPaperTime = QStringLiteral("2026/03/01 08:15:00");

// Score and passed are stored exactly as given. Nothing here derives them from a pass mark, so a
// fixture can pair any score with either outcome.
struct Taker {
    QString name;
    QString department;
    QString job;
    double score = 0;
    bool passed = false;
    QString timeUsed = QStringLiteral("00:12:30");
    QString examTime = QStringLiteral("2026/05/02  09:30:00");
};

// An exam for the takers, each with a recorded result, in the given order.
inline qint64 AddExamWithResults(const QString& examName, const std::vector<Taker>& takers) {
    std::vector<Participant> participants;
    for (const Taker& taker : takers) {
        participants.push_back({taker.name, taker.department, taker.job,
                                fixtures::AddExaminee(taker.name, taker.department, taker.job)});
    }
    const qint64 examNo = fixtures::AddExam(examName, kPaperName, fixtures::TimeText(-60),
                                            fixtures::TimeText(60), participants);
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    for (const Taker& taker : takers) {
        // The lookup matches all four fields, so two takers who share a name but differ in
        // department or job map to separate participant rows.
        const CRecordset row = personnel.Query(
            QStringLiteral(
                "select ID from JoinExam where 姓名=? and 部门=? and 职务=? and 考试号=?"),
            {taker.name, taker.department, taker.job, examNo});
        ResultRecord record;
        record.participantId = row.GetInt(QStringLiteral("ID"));
        record.examineeName = taker.name;
        record.department = taker.department;
        record.job = taker.job;
        record.examNo = examNo;
        record.paperName = kPaperName;
        record.paperTime = kPaperTime;
        record.examName = examName;
        record.score = taker.score;
        record.passed = taker.passed;
        record.examTime = taker.examTime;
        record.timeUsed = taker.timeUsed;
        if (RecordResult(personnel, record) != RecordOutcome::Recorded) {
            // qFail records the failure without returning, so the remaining takers are still
            // recorded and checked.
            QTest::qFail("result not recorded", __FILE__, __LINE__);
        }
        // The query under test verifies this seal: it must be the formula's.
        const CRecordset written =
            personnel.Query(QStringLiteral("select * from ExamScore order by ID desc limit 1"));
        if (written.GetString(QStringLiteral("32位码")) != expected::ResultSeal(written)) {
            QTest::qFail("the result seal written is not the formula's", __FILE__, __LINE__);
        }
    }
    return examNo;
}

// Five results in two exams; 张三 of 教务处 took both, another 张三 works in
// 财务处.
inline void AddStandardResults() {
    const QString teaching = QStringLiteral("教务处");
    const QString finance = QStringLiteral("财务处");
    AddExamWithResults(QStringLiteral("期中考试"),
                       {{QStringLiteral("张三"), teaching, QStringLiteral("科员"), 8, true},
                        {QStringLiteral("李四"), teaching, QStringLiteral("处长"), 4, false},
                        {QStringLiteral("王五"), finance, QStringLiteral("科员"), 10, true}});
    // Outcomes are set by hand here: 6.5 passes and 4 fails regardless of the exam's pass mark.
    AddExamWithResults(QStringLiteral("期末考试"),
                       {{QStringLiteral("张三"), teaching, QStringLiteral("科员"), 6.5, true},
                        {QStringLiteral("张三"), finance, QStringLiteral("会计"), 2, false}});
}

}  // namespace score_fixtures
