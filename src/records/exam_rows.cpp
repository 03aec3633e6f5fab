#include "records/exam_rows.h"

#include <QSet>
#include <algorithm>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/answer_rows.h"
#include "records/vocabulary.h"

namespace {

bool AllDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

}  // namespace

std::optional<int> ReadTimeLimit(const QString& text) {
    const QString digits = text.trimmed();
    // More digits than the largest limit has can only be too much.
    if (!AllDigits(digits) || digits.size() > 9) {
        return std::nullopt;
    }
    const int minutes = digits.toInt();
    if (minutes < 1 || minutes > kMaxTimeLimitMinutes) {
        return std::nullopt;
    }
    return minutes;
}

std::optional<double> ReadPassMark(const QString& text) {
    const QString number = text.trimmed();
    const int point = number.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    if (!AllDigits(whole) || (point >= 0 && !AllDigits(fraction)) || whole.size() > 9) {
        return std::nullopt;
    }
    return number.toDouble();
}

bool ExamNameExists(CADOConn& personnel, const QString& examName) {
    const CRecordset rs = personnel.Query(
        QStringLiteral("select 考试号 from ExamArrange where 考试名称=? limit 1"), {examName});
    return rs.GetRecordCount() > 0;
}

namespace {

// Writes one participant row with the given ID, its 数字码 and its seal.
bool InsertParticipant(CADOConn& personnel, qint64 id, qint64 examNo,
                       const Participant& participant, int number) {
    const qint64 code = ParticipantNumber(participant.eid, id);
    return personnel.Execute(
        QStringLiteral("insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号, eid, 数字码, "
                       "备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, number, participant.name, participant.department, participant.job, examNo,
         participant.eid, code, ParticipantSeal(participant.name, examNo, code, QString())});
}

// Name, department and job, length-framed: what makes a participant one
// person of an exam.
QString ParticipantKey(const Participant& participant) {
    QString key;
    for (const QString* part : {&participant.name, &participant.department, &participant.job}) {
        key += QString::number(part->size()) + QLatin1Char(':') + *part;
    }
    return key;
}

}  // namespace

qint64 AddParticipantRow(CADOConn& personnel, qint64 examNo, const Participant& participant,
                         int number) {
    const qint64 id = personnel.ReserveIds(QStringLiteral("JoinExam"), 1);
    return id > 0 && InsertParticipant(personnel, id, examNo, participant, number) ? id : -1;
}

qint64 CreateExamRows(CADOConn& personnel, const ExamArrangement& exam,
                      const std::vector<Participant>& chosen) {
    // One row per person and exam (the table's unique rule): the first of
    // the same name, department and job stays.
    std::vector<Participant> participants;
    participants.reserve(chosen.size());
    QSet<QString> seen;
    for (const Participant& participant : chosen) {
        const QString key = ParticipantKey(participant);
        if (!seen.contains(key)) {
            seen.insert(key);
            participants.push_back(participant);
        }
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    const int number = NextPositionNumber(personnel, QStringLiteral("ExamArrange"));
    const qint64 examNo = personnel.Insert(
        QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                       "考试时限, 合格分数, 保存码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, exam.examName, exam.paperName, exam.start, exam.end, exam.timeLimit, exam.passMark,
         CountCode(exam.examName, 0),
         ArrangementSeal(exam.examName, exam.start, exam.end, QString())});
    if (examNo < 0) {
        return -1;
    }
    // The participants continue the numbers and the IDs of the table as it
    // stood: one statement per participant.
    const int last = NextPositionNumber(personnel, QStringLiteral("JoinExam")) - 1;
    // Each row's 数字码 and seal depend on its ID: the IDs are taken first,
    // so every row goes in with one statement.
    const qint64 firstId = participants.empty()
                               ? 1
                               : personnel.ReserveIds(QStringLiteral("JoinExam"),
                                                      static_cast<int>(participants.size()));
    if (firstId <= 0) {
        return -1;
    }
    for (size_t j = 0; j < participants.size(); ++j) {
        if (!InsertParticipant(personnel, firstId + static_cast<qint64>(j), examNo, participants[j],
                               last + static_cast<int>(j) + 1)) {
            return -1;
        }
    }
    return transaction.Commit() ? examNo : -1;
}

qint64 AddParticipantToExam(CADOConn& personnel, qint64 examNo, const Participant& participant) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    // Added twice, he is in the exam once.
    const CRecordset present = personnel.Query(
        QStringLiteral("select ID from JoinExam where 姓名=? and 部门=? and 职务=? and 考试号=?"),
        {participant.name, participant.department, participant.job, examNo});
    if (!present.IsOpen()) {
        return -1;
    }
    if (present.GetRecordCount() > 0) {
        return present.GetInt(QStringLiteral("ID"));
    }
    const qint64 id = AddParticipantRow(personnel, examNo, participant,
                                        NextPositionNumber(personnel, QStringLiteral("JoinExam")));
    return id >= 0 && transaction.Commit() ? id : -1;
}

bool DeleteExamRows(CADOConn& personnel, qint64 examNo) {
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return false;
    }
    const CRecordset exam = personnel.Query(
        QStringLiteral("select 编号, 考试名称 from ExamArrange where 考试号=?"), {examNo});
    if (exam.GetRecordCount() == 0) {
        return false;
    }
    // Results are filed under the exam's name.
    const QString name = exam.GetString(QStringLiteral("考试名称"));
    const bool deleted =
        DeleteAndRenumber(personnel, QStringLiteral("ExamArrange"), QStringLiteral("考试号=?"),
                          {examNo}) > 0 &&
        DeleteAndRenumber(personnel, QStringLiteral("JoinExam"), QStringLiteral("考试号=?"),
                          {examNo}) >= 0 &&
        // The kept answers go with their results.
        DeleteAnswersOfResults(personnel, QStringLiteral("考试名称=?"), {name}) &&
        DeleteAndRenumber(personnel, QStringLiteral("ExamScore"), QStringLiteral("考试名称=?"),
                          {name}) >= 0 &&
        personnel.Execute(QStringLiteral("delete from ExamProgress where 考试号=?"), {examNo});
    return deleted && transaction.Commit();
}

int RemoveUntakenParticipants(CADOConn& personnel, qint64 examNo, const std::vector<qint64>& rowIds,
                              QStringList* keptTakenNames) {
    if (keptTakenNames) {
        keptTakenNames->clear();
    }
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return -1;
    }
    // The chosen rows go into a scratch table, so that one statement deletes
    // them whatever their number. Named without a schema, the temporary
    // table is found first by every engine.
    personnel.Execute(QStringLiteral("drop table if exists kelvo_chosen"));
    if (!personnel.Execute(
            QStringLiteral("create temp table kelvo_chosen (pos integer, id integer)"))) {
        return -1;
    }
    int pos = 0;
    for (const qint64 id : rowIds) {
        if (!personnel.Execute(QStringLiteral("insert into kelvo_chosen (pos, id) values (?, ?)"),
                               {++pos, id})) {
            return -1;
        }
    }
    const CRecordset taken = personnel.Query(
        QStringLiteral("select j.姓名 from kelvo_chosen c join JoinExam j on j.ID=c.id "
                       "where j.考试号=? and j.辅助码 is not null order by c.pos"),
        {examNo});
    if (!taken.IsOpen()) {
        return -1;
    }
    for (int r = 0; r < taken.GetRecordCount() && keptTakenNames; ++r) {
        *keptTakenNames << taken.At(r, 0).toString();
    }
    const int removed = DeleteAndRenumber(
        personnel, QStringLiteral("JoinExam"),
        QStringLiteral("考试号=? and 辅助码 is null and ID in (select id from kelvo_chosen)"),
        {examNo});
    // A removed participant's progress mark goes with him: added again, he
    // draws afresh.
    if (removed < 0 ||
        !personnel.Execute(QStringLiteral("delete from ExamProgress where 参考ID in (select c.id "
                                          "from kelvo_chosen c where not exists (select 1 "
                                          "from JoinExam j where j.ID=c.id))")) ||
        !personnel.Execute(QStringLiteral("drop table kelvo_chosen")) || !transaction.Commit()) {
        return -1;
    }
    return removed;
}

QString ParticipantSealOf(const CRecordset& row) {
    const QVariant taken = row.GetValue(QStringLiteral("辅助码"));
    return ParticipantSeal(row.GetString(QStringLiteral("姓名")),
                           row.GetInt(QStringLiteral("考试号")),
                           row.GetInt(QStringLiteral("数字码")),
                           taken.isValid() ? QString::number(taken.toLongLong()) : QString());
}

RowCheck VerifyParticipantSeals(CADOConn& personnel) {
    if (personnel.Engine() == SqlEngine::PostgreSql) {
        // A server checks its rows where they are, with the same formula:
        // every examinee who lists his exams would otherwise fetch the whole
        // room's rows.
        const CRecordset broken = personnel.Query(
            QStringLiteral("select exists (select 1 from JoinExam where 备注 is distinct from "
                           "kelvo_md5(coalesce(姓名, '') || coalesce(考试号, 0)::text || "
                           "coalesce(数字码, 0)::text || coalesce(辅助码::text, '')))"));
        if (!broken.IsOpen() || broken.GetRecordCount() != 1) {
            return RowCheck::Failed;
        }
        return broken.At(0, 0).toLongLong() != 0 ? RowCheck::Tampered : RowCheck::Intact;
    }
    // Streamed: each row is checked as it is read, none is held.
    bool tampered = false;
    const bool ran = personnel.ForEachRow(
        QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam order by ID"), {},
        [&tampered](const CRowView& row) {
            const QString taken = row.IsNull(3) ? QString() : QString::number(row.Int(3));
            if (ParticipantSeal(row.Text(0), row.Int(1), row.Int(2), taken) != row.Text(4)) {
                tampered = true;
                return false;
            }
            return true;
        });
    if (tampered) {
        return RowCheck::Tampered;
    }
    return ran ? RowCheck::Intact : RowCheck::Failed;
}

bool EndExpiredExams(CADOConn& personnel, const QDateTime& now) {
    // 时效 holding the empty text is as open as a null one.
    CRecordset open = personnel.Query(
        QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 备注 from ExamArrange where "
                       "时效 is null or 时效='' order by 考试号"));
    if (!open.IsOpen()) {
        return false;
    }
    struct Ending {
        qint64 examNo;
        QString name, start, end, seal;
    };
    std::vector<Ending> endings;
    const qint64 nowSeconds = WallClockSeconds(now);
    for (open.MoveFirst(); !open.IsEOF(); open.MoveNext()) {
        Ending ending{open.GetInt(QStringLiteral("考试号")),
                      open.GetString(QStringLiteral("考试名称")),
                      open.GetString(QStringLiteral("开始时间")),
                      open.GetString(QStringLiteral("结束时间")), QString()};
        const std::optional<qint64> endTime = ExamTimeSeconds(ending.end);
        // A row whose seal is already broken is never sealed afresh: the
        // verification after this finds it.
        if (!endTime || *endTime > nowSeconds ||
            ArrangementSeal(ending.name, ending.start, ending.end, QString()) !=
                open.GetString(QStringLiteral("备注"))) {
            continue;
        }
        ending.seal = ArrangementSeal(ending.name, ending.start, ending.end, kExamEnded);
        endings.push_back(std::move(ending));
    }
    // Ending is the same write from whichever PC sees it first: each row
    // changes only while it still is the open exam that was read, and the
    // rest of the room is not kept waiting for it.
    if (endings.empty()) {
        return true;
    }
    CTransaction transaction(personnel, TxKind::OwnRows);
    if (!transaction.IsActive()) {
        return false;
    }
    for (const Ending& ending : endings) {
        // A server ends it itself: a seat's login writes no table.
        const bool ended =
            personnel.Engine() == SqlEngine::PostgreSql
                ? personnel
                      .Query(QStringLiteral("select kelvo_end_exam(?, ?, ?, ?)"),
                             {ending.examNo, ending.name, ending.start, ending.end})
                      .IsOpen()
                : personnel.Execute(
                      QStringLiteral("update ExamArrange set 时效=?, 备注=? where 考试号=? and "
                                     "考试名称=? and 开始时间=? and 结束时间=? and "
                                     "(时效 is null or 时效='')"),
                      {kExamEnded, ending.seal, ending.examNo, ending.name, ending.start,
                       ending.end});
        if (!ended) {
            return false;
        }
    }
    return transaction.Commit();
}

RowCheck VerifyArrangementSeals(CADOConn& personnel) {
    CRecordset row =
        personnel.Query(QStringLiteral("select 考试名称, 开始时间, 结束时间, 时效, 备注 from "
                                       "ExamArrange order by 考试号"));
    if (!row.IsOpen()) {
        return RowCheck::Failed;
    }
    for (row.MoveFirst(); !row.IsEOF(); row.MoveNext()) {
        if (ArrangementSeal(row.GetString(QStringLiteral("考试名称")),
                            row.GetString(QStringLiteral("开始时间")),
                            row.GetString(QStringLiteral("结束时间")),
                            row.GetString(QStringLiteral("时效"))) !=
            row.GetString(QStringLiteral("备注"))) {
            return RowCheck::Tampered;
        }
    }
    return RowCheck::Intact;
}
