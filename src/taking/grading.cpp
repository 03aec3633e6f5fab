#include "taking/grading.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/result_rows.h"
#include "records/vocabulary.h"

namespace {

// Scores are sums of one-decimal points; a sum that should equal the pass
// mark must not fail it by a rounding error.
constexpr double kScoreTolerance = 1e-9;
constexpr int kRecordAttempts = 3;

struct Graded {
    bool tampered = false;
    bool failed = false;
    double score = 0;
    std::vector<KeptAnswer> answers;  // one per question, in number order
};

// Verifies every question seal, then sums the points of the right answers
// and keeps each answer as it was graded.
Graded GradeSheet(CADOConn& exam) {
    Graded graded;
    CRecordset rows = exam.Query(QStringLiteral(
        "select 编号, 题型, 试题ID, 分值, 编码号, 备注, 答题 from question order by 编号, rowid"));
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
    graded.answers.reserve(static_cast<size_t>(rows.GetRecordCount()));
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        KeptAnswer kept;
        kept.number = static_cast<int>(rows.GetInt(QStringLiteral("编号")));
        kept.questionId = rows.GetValue(QStringLiteral("试题ID"));
        kept.type = rows.GetString(QStringLiteral("题型"));
        kept.code = rows.GetString(QStringLiteral("编码号"));
        kept.points = rows.GetDouble(QStringLiteral("分值"));
        kept.answer = rows.GetString(QStringLiteral("答题"));
        kept.correct = !kept.answer.isEmpty() && kept.answer == DecodeAnswer(kept.code);
        kept.given = kept.correct ? kept.points : 0;
        graded.score += kept.given;
        graded.answers.push_back(std::move(kept));
    }
    return graded;
}

}  // namespace

QString TimeUsedText(int seconds) {
    seconds = std::max(seconds, 0);
    return QString::asprintf("%02dh%02dm%02ds", seconds / 3600, (seconds % 3600) / 60,
                             seconds % 60);
}

int TimeLimitMinutes(const QString& timeLimit) {
    return ReadTimeLimit(timeLimit).value_or(0);
}

GradeOutcome GradeAndRecord(CADOConn& exam, const ExamTicket& ticket, int usedSeconds,
                            const QDateTime& now) {
    GradeOutcome outcome;
    outcome.examTime = ResultTimeText(now);
    outcome.timeUsed = TimeUsedText(usedSeconds);

    const Graded graded = GradeSheet(exam);
    if (graded.tampered) {
        TamperStop(kExamQuestionsTamperedText, 4);
        outcome.stopped = true;
        return outcome;
    }
    if (graded.failed) {
        outcome.failed = true;
        return outcome;
    }
    outcome.score = graded.score;
    outcome.passed = graded.score + kScoreTolerance >= ticket.passMark;
    ResultRecord record;
    record.participantId = ticket.participantId;
    record.examineeName = ticket.examineeName;
    record.department = ticket.department;
    record.job = ticket.job;
    record.examNo = ticket.examNo;
    record.paperName = ticket.paperName;
    record.paperTime = ticket.paperTime;
    record.examName = ticket.examName;
    record.score = outcome.score;
    record.passed = outcome.passed;
    record.examTime = outcome.examTime;
    record.timeUsed = outcome.timeUsed;
    record.answers = graded.answers;
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        outcome.failed = true;
        return outcome;
    }
    const bool onServer = personnel.Engine() == SqlEngine::PostgreSql;
    QStringList answers;
    for (const KeptAnswer& kept : graded.answers) {
        answers << kept.answer;
    }
    // Another PC's transaction may clash with this one on a server (a lock
    // not granted in time, a deadlock): nothing was written, and it is run
    // again a few times before the examinee is told.
    RecordOutcome recorded = RecordOutcome::Failed;
    ServerHandIn handedIn;
    for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
        if (onServer) {
            // The server grades against the sheet it drew and keeps.
            handedIn = HandInOnServer(personnel, record, ticket.drawId, answers);
            recorded = handedIn.outcome;
        } else {
            recorded = RecordResult(personnel, record);
        }
        if (recorded != RecordOutcome::Failed || !personnel.LastFailureWasClash()) {
            break;
        }
    }
    if (onServer && recorded == RecordOutcome::Recorded) {
        outcome.score = handedIn.score;
        outcome.passed = handedIn.passed;
        // The review shows the standard answers the server sent back.
        StoreAnswerCodes(exam, handedIn.codes);
    }
    switch (recorded) {
        case RecordOutcome::Recorded:
            break;
        case RecordOutcome::AlreadyTaken:
            outcome.failed = true;
            outcome.alreadyTaken = true;
            break;
        case RecordOutcome::Failed:
            outcome.failed = true;
            break;
    }
    return outcome;
}
