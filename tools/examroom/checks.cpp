/*
 * Checks an exam room's rows on the server after a run and returns one CheckLine per check. The
 * first two lines come from the run outcome alone: submissions and kills. Then CheckRoom connects
 * with the room's admin connection and walks JoinExam, ExamArrange, ExamScore and ExamAnswer in
 * that order, each block with its own Faults. The ExamScore block fills roomResults (result ID to
 * seat and score), which the ExamAnswer block then walks, so those two blocks must keep their
 * order. Seats are numbered from 1 by their index in run.seats and room.examineeIds.
 */
#include "checks.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "data/adoconn.h"
#include "data/seals.h"
#include "room.h"

namespace {

// Collects the faults of one check; the first few are shown.
class Faults {
public:
    // Every fault is counted, but only the first five texts are kept. After 7 adds, m_count is 7
    // and m_shown holds 5 texts.
    void Add(const QString& fault) {
        if (++m_count <= 5) {
            m_shown << fault;
        }
    }
    bool Any() const { return m_count > 0; }
    // With no fault, the line is ok and carries the whenOk figure. Otherwise the kept texts are
    // joined, and the total is added when more were counted: 7 faults give "a; b; c; d; e; … 7 in
    // all".
    CheckLine Line(const QString& name, const QString& whenOk) const {
        if (!Any()) {
            return {name, true, whenOk};
        }
        QString detail = m_shown.join(QStringLiteral("; "));
        if (m_count > m_shown.size()) {
            detail += QStringLiteral("; … %1 in all").arg(m_count);
        }
        return {name, false, detail};
    }

private:
    int m_count = 0;
    QStringList m_shown;
};

// 编号 of a whole table: 1 … count, each once.
void CheckNumbering(const CRecordset& rows, const QString& table, Faults* faults) {
    // Sorts the 编号 values and requires the i-th to be i+1. A gap, a duplicate or a start other
    // than 1 gives one fault at the first mismatch: 1,2,2,4 reports 编号 2 where 3 was due (of 4).
    // An empty table passes.
    std::vector<qint64> numbers;
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        numbers.push_back(rows.At(r, rows.ColumnIndex(QStringLiteral("编号"))).toLongLong());
    }
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != qint64(i) + 1) {
            faults->Add(QStringLiteral("%1 编号 %2 where %3 was due (of %4)")
                            .arg(table)
                            .arg(numbers[i])
                            .arg(i + 1)
                            .arg(numbers.size()));
            return;
        }
    }
}

// Cells are found by column name, converted from UTF-8 because the names are Chinese literals.
QString Text(const CRecordset& rows, int r, const char* column) {
    return rows.At(r, rows.ColumnIndex(QString::fromUtf8(column))).toString();
}
qint64 Int(const CRecordset& rows, int r, const char* column) {
    return rows.At(r, rows.ColumnIndex(QString::fromUtf8(column))).toLongLong();
}

// The answers a seat gave, by question number, as its answers file says.
std::map<int, QString> GivenAnswers(const QString& folder) {
    // Each line of the seat's answers file is "number answer", split on one space. Lines without
    // exactly two parts are skipped, a later line for the same number replaces an earlier one, and
    // an unreadable file gives an empty map.
    std::map<int, QString> given;
    QFile file(QDir(folder).filePath(kAnswersFile));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2) {
                given[parts[0].toInt()] = QString::fromUtf8(parts[1]);
            }
        }
    }
    return given;
}

CheckLine CheckSeats(const RunOutcome& run) {
    // Adds a fault for each problem a seat reported, one for a seat that neither submitted nor
    // reported anything, and one for each run-wide problem. When all hold, the detail is the count
    // of submitted seats.
    Faults faults;
    int done = 0;
    for (size_t i = 0; i < run.seats.size(); ++i) {
        const SeatRecord& seat = run.seats[i];
        done += seat.done ? 1 : 0;
        for (const QString& problem : seat.problems) {
            faults.Add(QStringLiteral("%1: %2").arg(SeatName(static_cast<int>(i) + 1), problem));
        }
        if (!seat.done && seat.problems.isEmpty()) {
            faults.Add(QStringLiteral("%1 did not submit").arg(SeatName(static_cast<int>(i) + 1)));
        }
    }
    for (const QString& problem : run.problems) {
        faults.Add(problem);
    }
    return faults.Line(QStringLiteral("every seat submitted; no error, notice or tamper stop"),
                       QStringLiteral("%1 submitted").arg(done));
}

CheckLine CheckKills(const RunOutcome& run) {
    // Only victim seats are judged. A victim with life 0 was never killed: it counts as missed and
    // is a fault only if it also did not submit. A killed victim must have resumed and submitted.
    // The summary sets run.kills against the planned victims, e.g. "4 of 5 killed (1 handed in
    // before their kill came)".
    Faults faults;
    int planned = 0;
    int missed = 0;
    for (size_t i = 0; i < run.seats.size(); ++i) {
        const SeatRecord& seat = run.seats[i];
        const QString name = SeatName(static_cast<int>(i) + 1);
        if (!seat.victim) {
            continue;
        }
        ++planned;
        if (seat.life == 0) {
            // On overbooked cores a seat may answer its last questions and
            // hand in before its kill comes: nothing of the program failed.
            if (!seat.done) {
                faults.Add(name + QStringLiteral(" was not killed while answering"));
            }
            ++missed;
        } else if (!seat.resumed || !seat.done) {
            faults.Add(name + QStringLiteral(" did not continue its exam after the kill"));
        }
    }
    QString summary = QStringLiteral("%1 of %2 killed").arg(run.kills).arg(planned);
    if (missed > 0) {
        summary += QStringLiteral(" (%1 handed in before their kill came)").arg(missed);
    }
    return faults.Line(QStringLiteral("killed seats continued (Resumed) and submitted"), summary);
}

}  // namespace

std::vector<CheckLine> CheckRoom(const Room& room, const RunOutcome& run) {
    // The seat and kill lines come first, so they are returned even when the server cannot be
    // reached; in that case a failure line follows them and nothing else is checked.
    std::vector<CheckLine> lines{CheckSeats(run), CheckKills(run)};
    CADOConn server;
    if (!server.ConnectServer(room.adminConnection)) {
        lines.push_back({QStringLiteral("the rows can be read"), false, server.FailureText()});
        return lines;
    }
    std::map<qint64, int> seatOfExaminee;
    // Maps examinee ID to seat number: examineeIds[0] is seat 1.
    for (size_t i = 0; i < room.examineeIds.size(); ++i) {
        seatOfExaminee[room.examineeIds[i]] = static_cast<int>(i) + 1;
    }
    const int seats = static_cast<int>(room.seatFolders.size());

    // Participants: every seal, the number code, 编号; the room's rows taken.
    {
        Faults faults;
        const CRecordset rows = server.Query(QStringLiteral(
            "select ID, 编号, 姓名, 考试号, eid, 数字码, 辅助码, 备注 from JoinExam order by ID"));
        if (!rows.IsOpen()) {
            faults.Add(server.FailureText());
        }
        CheckNumbering(rows, QStringLiteral("JoinExam"), &faults);
        std::set<int> taken;
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            const qint64 id = Int(rows, r, "ID");
            const qint64 number = Int(rows, r, "数字码");
            const QString mark = Text(rows, r, "辅助码");
            // The number code and seal are checked on every JoinExam row, whatever its exam. Only
            // rows of the room's exam go on to the seat checks below.
            if (number != ParticipantNumber(Int(rows, r, "eid"), id)) {
                faults.Add(QStringLiteral("JoinExam %1: 数字码").arg(id));
            }
            if (Text(rows, r, "备注") !=
                ParticipantSeal(Text(rows, r, "姓名"), Int(rows, r, "考试号"), number, mark)) {
                faults.Add(QStringLiteral("JoinExam %1: seal").arg(id));
            }
            if (Int(rows, r, "考试号") != room.examNo) {
                continue;
            }
            const auto seat = seatOfExaminee.find(Int(rows, r, "eid"));
            // The else-if chain gives a row at most one of three faults: not a seat's examinee (or
            // a name other than the seat's), no taken mark (an empty 辅助码 or one IsTakenMarkOf
            // rejects), or a second taken row for the same seat.
            if (seat == seatOfExaminee.end() || Text(rows, r, "姓名") != SeatName(seat->second)) {
                faults.Add(QStringLiteral("JoinExam %1: not a seat's examinee").arg(id));
            } else if (mark.isEmpty() || !IsTakenMarkOf(mark.toLongLong(), id)) {
                faults.Add(QStringLiteral("JoinExam %1: %2 not marked taken")
                               .arg(id)
                               .arg(SeatName(seat->second)));
            } else if (!taken.insert(seat->second).second) {
                faults.Add(QStringLiteral("%1 takes part twice").arg(SeatName(seat->second)));
            }
        }
        // The shortfall, e.g. "48 of 50 participants taken", is added only when no other fault was
        // found in this block.
        if (static_cast<int>(taken.size()) != seats && !faults.Any()) {
            faults.Add(QStringLiteral("%1 of %2 participants taken").arg(taken.size()).arg(seats));
        }
        lines.push_back(faults.Line(
            QStringLiteral("participants: seals hold, 编号 1..count, every seat's row taken once"),
            QStringLiteral("%1 rows").arg(rows.GetRecordCount())));
    }

    // Exams: every seal; the room's count code over its taken count.
    {
        Faults faults;
        const CRecordset rows = server.Query(QStringLiteral(
            "select 考试号, 考试名称, 开始时间, 结束时间, 时效, 保存码, 备注 from ExamArrange"));
        // A separate count of the room exam's JoinExam rows with a non-null 辅助码; At(0, 0) is the
        // single cell of the count query.
        const qint64 takenCount =
            server
                .Query(QStringLiteral(
                           "select count(*) from JoinExam where 考试号=? and 辅助码 is not null"),
                       {room.examNo})
                .At(0, 0)
                .toLongLong();
        bool found = false;
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            const QString name = Text(rows, r, "考试名称");
            // Every exam's seal is checked. Only the room's exam must also have a taken count
            // equal to the number of seats and a 保存码 equal to CountCode over that count.
            if (Text(rows, r, "备注") != ArrangementSeal(name, Text(rows, r, "开始时间"),
                                                         Text(rows, r, "结束时间"),
                                                         Text(rows, r, "时效"))) {
                faults.Add(name + QStringLiteral(": seal"));
            }
            if (Int(rows, r, "考试号") == room.examNo) {
                found = true;
                if (takenCount != seats) {
                    faults.Add(QStringLiteral("%1 of %2 taken").arg(takenCount).arg(seats));
                }
                if (Text(rows, r, "保存码") != CountCode(name, takenCount)) {
                    faults.Add(name + QStringLiteral(": 保存码 is not the count code of %1 taken")
                                          .arg(takenCount));
                }
            }
        }
        if (!found) {
            faults.Add(QStringLiteral("the room's exam is gone"));
        }
        lines.push_back(
            faults.Line(QStringLiteral("exams: seals hold, 保存码 = CountCode(name, taken)"),
                        QStringLiteral("%1 taken").arg(takenCount)));
    }

    // Results: every seal and pass code, 编号; one per seat.
    std::map<qint64, std::pair<int, double>> roomResults;  // ID -> seat, score
    {
        Faults faults;
        // `select *` because ResultSeal needs most of the row's columns.
        const CRecordset rows = server.Query(QStringLiteral("select * from ExamScore order by ID"));
        if (!rows.IsOpen()) {
            faults.Add(server.FailureText());
        }
        CheckNumbering(rows, QStringLiteral("ExamScore"), &faults);
        std::map<int, int> perSeat;
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            const qint64 id = Int(rows, r, "ID");
            ResultSealFields fields;
            fields.codedScore = Text(rows, r, "判断码");
            fields.name = Text(rows, r, "姓名");
            fields.rowId = id;
            fields.department = Text(rows, r, "部门");
            fields.job = Text(rows, r, "职务");
            fields.paperName = Text(rows, r, "试卷名");
            fields.paperTime = Text(rows, r, "组卷时间");
            fields.examName = Text(rows, r, "考试名称");
            fields.examTime = Text(rows, r, "考试时间");
            fields.timeUsed = Text(rows, r, "考试用时");
            fields.passCode = Int(rows, r, "数字码");
            if (Text(rows, r, "32位码") != ResultSeal(fields)) {
                faults.Add(QStringLiteral("ExamScore %1: seal").arg(id));
            }
            // The score comes from 判断码 and the verdict from 数字码 read together with the row ID. A
            // Tampered verdict is a fault, but the row still goes on.
            const double score = DecodeScore(fields.codedScore);
            const PassVerdict verdict = ReadPassCode(fields.passCode, id);
            if (verdict == PassVerdict::Tampered) {
                faults.Add(QStringLiteral("ExamScore %1: pass code").arg(id));
            }
            // Rows of other exams get only the seal and pass-code checks above.
            if (fields.examName != kRoomExamName) {
                continue;
            }
            // Passed must agree with score >= pass mark. The 1e-6 slack makes 59.9999999 against a
            // mark of 60 count as reaching it.
            if ((verdict == PassVerdict::Passed) != (score + 1e-6 >= room.passMark)) {
                faults.Add(
                    QStringLiteral("ExamScore %1: passed is not score >= pass mark").arg(id));
            }
            // A row that is not a seat's goes into neither perSeat nor roomResults, so its kept
            // answers are never checked.
            const auto seat = seatOfExaminee.find(Int(rows, r, "eid"));
            if (seat == seatOfExaminee.end() || fields.name != SeatName(seat->second) ||
                fields.department != kRoomDepartment || fields.job != kRoomJob) {
                faults.Add(QStringLiteral("ExamScore %1: not a seat's examinee").arg(id));
                continue;
            }
            // A second result for a seat is a fault, but both result IDs still enter roomResults
            // and have their answers checked.
            if (++perSeat[seat->second] > 1) {
                faults.Add(QStringLiteral("%1 has two results").arg(SeatName(seat->second)));
            }
            roomResults[id] = {seat->second, score};
        }
        // Cross-checks with the run: each submitted seat needs a result, the number of seats with
        // a result must equal the number that submitted, and every seat must have submitted. With
        // 50 seats and 49 submissions, the last check reports "49 results of 50 participants".
        int submitted = 0;
        for (size_t i = 0; i < run.seats.size(); ++i) {
            if (run.seats[i].done) {
                ++submitted;
                if (!perSeat.count(static_cast<int>(i) + 1)) {
                    faults.Add(SeatName(static_cast<int>(i) + 1) +
                               QStringLiteral(" submitted but has no result"));
                }
            }
        }
        if (static_cast<int>(perSeat.size()) != submitted) {
            faults.Add(QStringLiteral("%1 seats with a result, %2 submitted")
                           .arg(perSeat.size())
                           .arg(submitted));
        }
        if (submitted != seats) {
            faults.Add(
                QStringLiteral("%1 results of %2 participants").arg(perSeat.size()).arg(seats));
        }
        lines.push_back(
            faults.Line(QStringLiteral("results: seals hold, 编号 1..count, one per participant"),
                        QStringLiteral("%1 results").arg(roomResults.size())));
    }

    // Kept answers: whole, sealed, graded as the formula says, adding up to
    // the result, and the answers the seat gave.
    {
        Faults faults;
        // Groups ExamAnswer row indexes by 成绩ID. The query orders by 成绩ID, 题序, so each group is in
        // question order, which the 题序 = i+1 check relies on.
        std::map<qint64, std::vector<int>> rowsOf;
        const CRecordset rows = server.Query(
            QStringLiteral("select ID, 成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, 答题, 正误, "
                           "得分, 备注 from ExamAnswer order by 成绩ID, 题序"));
        if (!rows.IsOpen()) {
            faults.Add(server.FailureText());
        }
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            rowsOf[Int(rows, r, "成绩ID")].push_back(r);
        }
        std::map<int, std::map<int, QString>> givenBySeat;
        for (const auto& [resultId, seatAndScore] : roomResults) {
            const auto& [seat, score] = seatAndScore;
            const std::map<int, QString> given =
                GivenAnswers(room.seatFolders[static_cast<size_t>(seat - 1)]);
            // operator[] yields an empty group for a result with no kept answers. Its count then
            // differs from room.questions, and the seat is skipped.
            const std::vector<int>& kept = rowsOf[resultId];
            if (static_cast<int>(kept.size()) != room.questions) {
                faults.Add(QStringLiteral("%1: %2 kept answers of %3")
                               .arg(SeatName(seat))
                               .arg(kept.size())
                               .arg(room.questions));
                continue;
            }
            double sum = 0;
            for (size_t i = 0; i < kept.size(); ++i) {
                const int r = kept[i];
                AnswerSealFields fields;
                fields.resultId = resultId;
                fields.number = static_cast<int>(Int(rows, r, "题序"));
                fields.count = static_cast<int>(Int(rows, r, "题数"));
                fields.questionId = Text(rows, r, "试题ID");
                fields.type = Text(rows, r, "题型");
                fields.code = Text(rows, r, "编码号");
                fields.points = Text(rows, r, "分值");
                fields.answer = Text(rows, r, "答题");
                fields.correct = Int(rows, r, "正误") == 1;
                fields.given = Text(rows, r, "得分");
                const QString where =
                    QStringLiteral("%1 question %2").arg(SeatName(seat)).arg(fields.number);
                if (fields.number != static_cast<int>(i) + 1 || fields.count != room.questions) {
                    faults.Add(where + QStringLiteral(": 题序/题数"));
                }
                if (Text(rows, r, "备注") != AnswerSeal(fields)) {
                    faults.Add(where + QStringLiteral(": seal"));
                }
                // An answer is right only when it is non-empty and equals the decoded answer code.
                // 正误 must agree, and 得分 must be the full 分值 when right and 0 otherwise: 分值 "2.0"
                // and right require 得分 2.
                const bool right =
                    !fields.answer.isEmpty() && fields.answer == DecodeAnswer(fields.code);
                if (fields.correct != right ||
                    std::abs(fields.given.toDouble() - (right ? fields.points.toDouble() : 0)) >
                        1e-9) {
                    faults.Add(where + QStringLiteral(": graded against its answer code"));
                }
                // The kept answer must equal what the seat's own answers file gives for that
                // number. A number missing from the file is reported as "nothing".
                const auto answered = given.find(fields.number);
                if (answered == given.end() || answered->second != fields.answer) {
                    faults.Add(where + QStringLiteral(": kept %1, the seat answered %2")
                                           .arg(fields.answer, answered == given.end()
                                                                   ? QStringLiteral("nothing")
                                                                   : answered->second));
                }
                sum += fields.given.toDouble();
            }
            // The kept 得分 values must add up to the score decoded from the result row, within
            // 1e-6.
            if (std::abs(sum - score) > 1e-6) {
                faults.Add(QStringLiteral("%1: answers add up to %2, the result is %3")
                               .arg(SeatName(seat))
                               .arg(sum)
                               .arg(score));
            }
        }
        lines.push_back(faults.Line(
            QStringLiteral("kept answers: sealed, graded, add up to the result, as answered"),
            QStringLiteral("%1 answers").arg(rows.GetRecordCount())));
    }
    return lines;
}
