/*
 * Reads and checks data for creating an exam and saves a new one. ReadPaperList lists the papers,
 * and CheckedPaperScore gives a paper's full score as text unless its rows fail the check.
 * CheckNewExamForm returns an empty string when the form passes and otherwise the first problem it
 * meets. SaveNewExam runs that check, refuses a taken name, a failed lookup or an exam without
 * paper or examinees, and only then writes the exam rows.
 */
#include "exams/exam_creation.h"

#include "data/adoconn.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"

std::optional<std::vector<PaperListRow>> ReadPaperList(CADOConn& questions) {
    const CRecordset rs = questions.Query(
        QStringLiteral("select 名称, 科目, 总题数, 满分, 创建时间 from exampaper order by rowid"));
    // A query that did not open gives no list at all, unlike a table without papers, which gives
    // an empty one.
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<PaperListRow> rows;
    rows.reserve(rs.GetRecordCount());
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        // A null cell stays empty.
        rows.push_back({rs.At(r, 0).toString(), rs.At(r, 1).toString(), rs.At(r, 2).toString(),
                        rs.At(r, 3).toString(), rs.At(r, 4).toString()});
    }
    return rows;
}

PaperScore CheckedPaperScore(CADOConn& questions, const QString& paperName) {
    const PaperDrawJobs paper = ReadPaperDrawJobs(questions, paperName);
    PaperScore score;
    switch (paper.status) {
        case PaperDrawJobs::Status::Ok:
        // A missing paper still counts as Ok; the score is formatted with one decimal, so a full
        // score of 100 becomes "100.0".
        case PaperDrawJobs::Status::Missing:  // no sealed row adds anything
            score.status = PaperScore::Status::Ok;
            score.text = QString::asprintf("%.1f", paper.fullScore);
            break;
        case PaperDrawJobs::Status::Tampered:
            score.status = PaperScore::Status::Tampered;
            break;
        case PaperDrawJobs::Status::Failed:
            score.status = PaperScore::Status::Failed;
            break;
    }
    return score;
}

// The checks run in the order shown, and the first failure's message is returned.
QString CheckNewExamForm(const NewExamForm& form) {
    if (form.examName.isEmpty()) {
        return QStringLiteral("请输入考试名称！");
    }
    if (form.timeLimit.isEmpty()) {
        return QStringLiteral("请输入答题时限！");
    }
    // Stored as typed, a limit or pass mark that is no number would give an
    // exam without a clock, or one nobody can pass.
    if (!ReadTimeLimit(form.timeLimit)) {
        return QStringLiteral("答题时限必须是1到%1之间的整数（分钟）！").arg(kMaxTimeLimitMinutes);
    }
    if (form.passMark.isEmpty()) {
        return QStringLiteral("请输入合格分数！");
    }
    const std::optional<double> passMark = ReadPassMark(form.passMark);
    if (!passMark) {
        return QStringLiteral("合格分数必须是数字，例如 60 或 59.5！");
    }
    if (form.fullScore.isEmpty()) {
        return QStringLiteral("请选择试卷！");
    }
    // The full score is the chosen paper's text read as a number: with "100.0", a pass mark of 100
    // passes and 100.5 is refused.
    if (form.fullScore.toDouble() < *passMark) {
        return QStringLiteral("合格分数不能大于满分！");
    }
    if (!form.startDate.isValid() || !form.startTime.isValid()) {
        return QStringLiteral("开始时间无效，请重新选择！");
    }
    if (!form.endDate.isValid() || !form.endTime.isValid()) {
        return QStringLiteral("结束时间无效，请重新选择！");
    }
    return {};
}

SaveExamResult SaveNewExam(CADOConn& personnel, const NewExamForm& form,
                           const std::vector<Participant>& participants) {
    SaveExamResult result;
    result.message = CheckNewExamForm(form);
    if (!result.message.isEmpty()) {
        return result;
    }
    if (ExamNameExists(personnel, form.examName)) {
        result.message = QStringLiteral("您输入的考试名称已存在！");
        return result;
    }
    // The name lookup's bool cannot show a failure, so the connection's failure flag is checked
    // right after it.
    if (personnel.Failed()) {
        result.message = QStringLiteral("考试创建失败！");
        return result;
    }
    // A missing paper or examinee list is checked only after the database lookups.
    if (form.paperName.isEmpty() || participants.empty()) {
        result.message = QStringLiteral("请选取考卷和考生！");
        return result;
    }
    const ExamArrangement exam{form.examName,
                               form.paperName,
                               ExamTimeText(form.startDate, form.startTime),
                               ExamTimeText(form.endDate, form.endTime),
                               form.timeLimit,
                               form.passMark};
    // CreateExamRows gives the exam number, and Saved() on it picks the message.
    result.examNo = CreateExamRows(personnel, exam, participants);
    result.message =
        result.Saved() ? QStringLiteral("考试创建成功!") : QStringLiteral("考试创建失败！");
    return result;
}
