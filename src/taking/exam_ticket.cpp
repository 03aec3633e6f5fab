#include "taking/exam_ticket.h"

namespace {

const QString kName = QStringLiteral("examineeName");
const QString kDepartment = QStringLiteral("department");
const QString kJob = QStringLiteral("job");
const QString kExamNo = QStringLiteral("examNo");
const QString kExamName = QStringLiteral("examName");
const QString kPaperName = QStringLiteral("paperName");
const QString kPaperTime = QStringLiteral("paperTime");
const QString kTimeLimit = QStringLiteral("timeLimit");
const QString kParticipantNo = QStringLiteral("participantNo");
const QString kParticipantId = QStringLiteral("participantId");
const QString kPassMark = QStringLiteral("passMark");
const QString kResumed = QStringLiteral("resumed");
const QString kDrawnAt = QStringLiteral("drawnAt");
const QString kSecondsUsed = QStringLiteral("secondsUsed");
const QString kCurrent = QStringLiteral("current");
const QString kPending = QStringLiteral("pending");

}  // namespace

QVariantMap ExamTicket::ToArgs() const {
    return {{kName, examineeName},
            {kDepartment, department},
            {kJob, job},
            {kExamNo, examNo},
            {kExamName, examName},
            {kPaperName, paperName},
            {kPaperTime, paperTime},
            {kTimeLimit, timeLimit},
            {kParticipantNo, participantNo},
            {kParticipantId, participantId},
            {kPassMark, passMark},
            {kResumed, resumed},
            {kDrawnAt, drawnAt},
            {kSecondsUsed, secondsUsed},
            {kCurrent, current},
            {kPending, pending}};
}

ExamTicket ExamTicket::FromArgs(const QVariantMap& args) {
    ExamTicket ticket;
    ticket.examineeName = args.value(kName).toString();
    ticket.department = args.value(kDepartment).toString();
    ticket.job = args.value(kJob).toString();
    ticket.examNo = args.value(kExamNo).toLongLong();
    ticket.examName = args.value(kExamName).toString();
    ticket.paperName = args.value(kPaperName).toString();
    ticket.paperTime = args.value(kPaperTime).toString();
    ticket.timeLimit = args.value(kTimeLimit).toString();
    ticket.participantNo = args.value(kParticipantNo).toInt();
    ticket.participantId = args.value(kParticipantId).toLongLong();
    ticket.passMark = args.value(kPassMark).toDouble();
    ticket.resumed = args.value(kResumed).toBool();
    ticket.drawnAt = args.value(kDrawnAt).toString();
    ticket.secondsUsed = args.value(kSecondsUsed).toInt();
    ticket.current = args.value(kCurrent).toInt();
    ticket.pending = args.value(kPending).toString();
    return ticket;
}
