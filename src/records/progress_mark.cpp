/*
 * Keeps one sealed progress row per participant in ExamProgress and decides how that row may
 * change. ReadProgressMark loads a row and checks it. On PostgreSQL, WriteDrawnMark and
 * SaveProgressMark hand the work to a server function and map its answer through ServerMarkWrite.
 * On other engines they lock a row in a transaction, read the stored mark through
 * ReadProgressMark, merge it with the new values, and write it back through Insert or Update with
 * a fresh seal. SaveSheetProgress writes the mark before the resume ticket, and DowntimeCharge
 * turns the gap since the last save into charged seconds.
 */
#include "records/progress_mark.h"

#include <QUuid>
#include <algorithm>
#include <climits>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/vocabulary.h"

namespace {

// Seals every stored column except the seal itself, so a change to any of them breaks the
// comparison in ReadProgressMark. Insert and Update always seal the mark they are about to write.
QString SealOf(const ProgressMark& mark) {
    ProgressSealFields fields;
    fields.participantId = mark.participantId;
    fields.examNo = mark.examNo;
    fields.drawnAt = mark.drawnAt;
    fields.drawId = mark.drawId;
    fields.secondsUsed = mark.secondsUsed;
    fields.lastSaved = mark.lastSaved;
    fields.interruptions = mark.interruptions;
    return ProgressSeal(fields);
}

// One column order for the select in ReadProgressMark and the insert; the insert's value list must
// follow this order.
const QString kMarkColumns =
    QStringLiteral("参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 最近保存, 中断次数, 校验码");

// A mark that has not started has an empty lastSaved, and it is stored as NULL rather than as
// empty text.
QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Rewrites all columns of the existing row, keyed by participant id. A false return makes the
// callers skip the commit and report Failed.
bool Update(CADOConn& personnel, const ProgressMark& mark) {
    return personnel.Execute(
        QStringLiteral("update ExamProgress set 考试号=?, 抽题时间=?, 抽题号=?, 已用秒数=?, "
                       "最近保存=?, 中断次数=?, 校验码=? where 参考ID=?"),
        {mark.examNo, mark.drawnAt, mark.drawId, mark.secondsUsed, TextOrNull(mark.lastSaved),
         mark.interruptions, SealOf(mark), mark.participantId});
}

// The wrapper's Insert gives a negative result on failure; anything else counts as written.
bool Insert(CADOConn& personnel, const ProgressMark& mark) {
    return personnel.Insert(
               QStringLiteral("insert into ExamProgress (%1) values "
                              "(?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(kMarkColumns),
               {mark.participantId, mark.examNo, mark.drawnAt, mark.drawId, mark.secondsUsed,
                TextOrNull(mark.lastSaved), mark.interruptions, SealOf(mark)}) >= 0;
}

}  // namespace

// Returns Failed when the query cannot run, None when there is no row, Tampered for any row a
// sealed write could not have left, and Found otherwise. `mark` may be null to only check the row,
// and it is filled only on Found.
MarkStatus ReadProgressMark(CADOConn& personnel, qint64 participantId, ProgressMark* mark) {
    const CRecordset row = personnel.Query(
        QStringLiteral("select %1 from ExamProgress where 参考ID=?").arg(kMarkColumns),
        {participantId});
    if (!row.IsOpen()) {
        return MarkStatus::Failed;
    }
    if (row.GetRecordCount() == 0) {
        return MarkStatus::None;
    }
    ProgressMark read;
    read.participantId = row.GetInt(QStringLiteral("参考ID"));
    read.examNo = row.GetInt(QStringLiteral("考试号"));
    read.drawnAt = row.GetString(QStringLiteral("抽题时间"));
    read.drawId = row.GetString(QStringLiteral("抽题号"));
    read.secondsUsed = static_cast<int>(row.GetInt(QStringLiteral("已用秒数")));
    read.lastSaved = row.GetString(QStringLiteral("最近保存"));
    read.interruptions = static_cast<int>(row.GetInt(QStringLiteral("中断次数")));
    // Tampered covers more than a broken seal: two rows for one participant, an empty draw id,
    // negative counts, or a started mark whose last-save text ExamTimeSeconds cannot read.
    if (row.GetRecordCount() != 1 || SealOf(read) != row.GetString(QStringLiteral("校验码")) ||
        read.drawId.isEmpty() || read.secondsUsed < 0 || read.interruptions < 0 ||
        (read.Started() && !ExamTimeSeconds(read.lastSaved))) {
        return MarkStatus::Tampered;
    }
    if (mark) {
        *mark = read;
    }
    return MarkStatus::Found;
}

namespace {

// The server answers in one cell. The texts "written", "conflict" and "tampered" map to their
// outcomes; any other text, or a row count other than one, gives Failed.
MarkWrite ServerMarkWrite(const CRecordset& answer) {
    if (!answer.IsOpen() || answer.GetRecordCount() != 1) {
        return MarkWrite::Failed;
    }
    const QString status = answer.At(0, 0).toString();
    if (status == QLatin1String("written")) {
        return MarkWrite::Written;
    }
    if (status == QLatin1String("conflict")) {
        return MarkWrite::Conflict;
    }
    return status == QLatin1String("tampered") ? MarkWrite::Tampered : MarkWrite::Failed;
}

// On a server the mark is written by the server's function, which also
// refuses a draw other than the sheet it keeps for him.
MarkWrite WriteDrawnMarkOnServer(CADOConn& personnel, const ProgressMark& mark) {
    // The server receives the bare fields and no seal, and lastSaved is sent as it is rather than
    // through TextOrNull.
    return ServerMarkWrite(
        personnel.Query(QStringLiteral("select kelvo_write_mark(?, ?, ?, ?, ?, ?, ?)"),
                        {mark.participantId, mark.examNo, mark.drawnAt, mark.drawId,
                         mark.secondsUsed, mark.lastSaved, mark.interruptions}));
}

}  // namespace

// Example: the stored mark is draw A, started, with 600 s used. A mark for A with 500 s and an
// empty lastSaved is written with 600 s and the stored lastSaved. A mark for draw B gives
// Conflict. If A had not started, B would replace it with B's own values, seconds included.
MarkWrite WriteDrawnMark(CADOConn& personnel, const ProgressMark& mark) {
    if (personnel.Engine() == SqlEngine::PostgreSql) {
        return WriteDrawnMarkOnServer(personnel, mark);
    }
    // The participant's row is locked, not the database: marks of other
    // participants go in at the same time, and a deletion of his row waits
    // (or has happened, and nothing is written).
    CTransaction transaction(personnel, TxKind::OwnRows);
    if (!transaction.IsActive()) {
        return MarkWrite::Failed;
    }
    const std::optional<bool> participant =
        personnel.LockRow(QStringLiteral("JoinExam"), QStringLiteral("ID"), mark.participantId);
    // A missing value and a false value both end here with Failed, before anything is read or
    // written.
    if (!participant || !*participant) {
        return MarkWrite::Failed;
    }
    ProgressMark stored;
    switch (ReadProgressMark(personnel, mark.participantId, &stored)) {
        case MarkStatus::None:
            // A new mark is inserted exactly as given, and the commit runs only if the insert
            // succeeded.
            return Insert(personnel, mark) && transaction.Commit() ? MarkWrite::Written
                                                                   : MarkWrite::Failed;
        case MarkStatus::Tampered:
            return MarkWrite::Tampered;
        case MarkStatus::Failed:
            return MarkWrite::Failed;
        case MarkStatus::Found:
            break;
    }
    ProgressMark written = mark;
    if (stored.drawId == mark.drawId) {
        written.secondsUsed = std::max(stored.secondsUsed, mark.secondsUsed);
        // A started exam never goes back to its rules.
        if (stored.Started() && !written.Started()) {
            written.lastSaved = stored.lastSaved;
        }
    } else if (stored.Started()) {
        return MarkWrite::Conflict;
    }
    return Update(personnel, written) && transaction.Commit() ? MarkWrite::Written
                                                              : MarkWrite::Failed;
}

MarkWrite SaveProgressMark(CADOConn& personnel, qint64 participantId, const QString& drawId,
                           int secondsUsed, const QDateTime& now) {
    if (personnel.Engine() == SqlEngine::PostgreSql) {
        return ServerMarkWrite(
            personnel.Query(QStringLiteral("select kelvo_save_progress(?, ?, ?, ?)"),
                            {participantId, drawId, secondsUsed, PaperTimeText(now)}));
    }
    // A save locks the one mark it raises: a room of seats saving every few
    // seconds never waits for entering, submitting or each other.
    CTransaction transaction(personnel, TxKind::OwnRows);
    // Here the ExamProgress row itself is locked, and only a missing value fails. A false value
    // goes on to the read below, where a missing row gives None and so Conflict.
    if (!transaction.IsActive() || !personnel.LockRow(QStringLiteral("ExamProgress"),
                                                      QStringLiteral("参考ID"), participantId)) {
        return MarkWrite::Failed;
    }
    ProgressMark mark;
    switch (ReadProgressMark(personnel, participantId, &mark)) {
        case MarkStatus::None:
            return MarkWrite::Conflict;
        case MarkStatus::Tampered:
            return MarkWrite::Tampered;
        case MarkStatus::Failed:
            return MarkWrite::Failed;
        case MarkStatus::Found:
            break;
    }
    // An empty draw id is refused even if it matched, so a save can never target a draw that has
    // no id.
    if (mark.drawId != drawId || drawId.isEmpty()) {
        return MarkWrite::Conflict;
    }
    mark.secondsUsed = std::max(mark.secondsUsed, secondsUsed);
    // Setting lastSaved is what makes Started() true, so the first save of a draw also marks it
    // started.
    mark.lastSaved = PaperTimeText(now);
    return Update(personnel, mark) && transaction.Commit() ? MarkWrite::Written : MarkWrite::Failed;
}

// Example: the last save is 1000 on the ExamTimeSeconds scale, now is 1300, and the grace is 60,
// giving 240 s. A negative grace counts as 0, and a clock set back gives a negative value that is
// clamped to 0. The result never exceeds INT_MAX / 2.
int DowntimeCharge(const ProgressMark& mark, const QDateTime& now, int graceSeconds) {
    if (!mark.Started()) {
        return 0;
    }
    const std::optional<qint64> saved = ExamTimeSeconds(mark.lastSaved);
    if (!saved) {
        return 0;
    }
    const qint64 down = WallClockSeconds(now) - *saved - std::max(graceSeconds, 0);
    return static_cast<int>(std::clamp<qint64>(down, 0, INT_MAX / 2));
}

// A random UUID in text form, without braces.
QString NewDrawId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The personnel connection object lives only inside the block, so its life ends before exam.mdb is
// opened. If personnel.mdb cannot be reached, Failed is returned but the ticket is still written.
// The ticket write's own result is not returned.
MarkWrite SaveSheetProgress(const ResumeTicket& ticket, int questionCount, const QDateTime& now) {
    MarkWrite saved = MarkWrite::Failed;
    {
        CADOConn personnel;
        if (personnel.Connect(kPersonnelDb)) {
            saved = SaveProgressMark(personnel, ticket.participantId, ticket.drawId,
                                     ticket.secondsUsed, now);
        }
    }
    CADOConn exam;
    if (exam.Connect(kExamDb)) {
        WriteResumeTicket(exam, ticket, questionCount);
    }
    return saved;
}
