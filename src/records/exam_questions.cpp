/*
 * Reads and writes the exam's question table and its one-row ticket in exam.mdb, over a connection
 * the caller opened. Answers are stored only when they are answer values, and a review mark
 * compares the stored answer with the decoded 编码号. The ticket is sealed by TicketSeal over its
 * fields and the question count, and each question by QuestionSeal over its points and code;
 * CheckExamQuestionsFor recomputes both to decide whether a sheet continues. PutSheetInPlace moves
 * whole sheets between question/ticket and aside_question/aside_ticket, keyed by participant ID,
 * so several examinees can interrupt exams on one PC. Each multi-step write runs in a CTransaction
 * that is committed only after its steps succeed.
 */
#include "records/exam_questions.h"

#include "data/adoconn.h"
#include "data/seals.h"

// Rows of any type other than the three known ones are not counted, so Total() can be below the
// table's row count; a type with no rows stays 0.
std::optional<TypeCounts> CountExamQuestions(CADOConn& exam) {
    CRecordset rs =
        exam.Query(QStringLiteral("select 题型, count(*) as n from question group by 题型"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    TypeCounts counts;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const QString type = rs.GetString(QStringLiteral("题型"));
        const int n = static_cast<int>(rs.GetInt(QStringLiteral("n")));
        if (type == kSingleChoice) {
            counts.single = n;
        } else if (type == kTrueFalse) {
            counts.judge = n;
        } else if (type == kMultipleChoice) {
            counts.multi = n;
        }
    }
    return counts;
}

bool LoadExamQuestion(CADOConn& exam, int number, ExamQuestion* question) {
    if (!question) {
        return false;
    }
    // If a number appeared twice, the row inserted first would be the one read.
    const CRecordset rs = exam.Query(
        QStringLiteral(
            "select 编号, 题型, 题干, A, B, C, D, 答题, 编码号, 分值, 图片 from question "
            "where 编号=? order by rowid limit 1"),
        {number});
    if (rs.GetRecordCount() == 0) {
        return false;
    }
    question->number = number;
    question->type = rs.GetString(QStringLiteral("题型"));
    question->stem = rs.GetString(QStringLiteral("题干"));
    // The option columns are named by their letters, so options[0] … [3] hold A … D.
    const char* const letters[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        question->options[i] = rs.GetString(QLatin1String(letters[i]));
    }
    question->answer = rs.GetString(QStringLiteral("答题"));
    question->code = rs.GetString(QStringLiteral("编码号"));
    question->points = rs.GetDouble(QStringLiteral("分值"));
    question->picture = rs.GetValue(QStringLiteral("图片"));
    return true;
}

bool StoreAnswer(CADOConn& exam, int number, const QString& answer) {
    // Only answer values are stored; a stored answer is changed, never removed.
    if (!IsAnswerValue(answer)) {
        return false;
    }
    return exam.Execute(QStringLiteral("update question set 答题=? where 编号=?"),
                        {answer, number});
}

std::optional<std::vector<int>> AnsweredNumbers(CADOConn& exam) {
    // StoreAnswer never writes null, so once a number appears here it keeps appearing until the
    // table is emptied.
    CRecordset rs = exam.Query(
        QStringLiteral("select 编号 from question where 答题 is not null order by 编号"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<int> numbers;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        numbers.push_back(static_cast<int>(rs.GetInt(QStringLiteral("编号"))));
    }
    return numbers;
}

std::optional<std::vector<ReviewMark>> ReviewMarks(CADOConn& exam) {
    CRecordset rs =
        exam.Query(QStringLiteral("select 编号, 答题, 编码号 from question order by 编号"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<ReviewMark> marks;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        // The non-empty test keeps an unanswered question from counting as right when its decoded
        // code is also empty.
        const QString answer = rs.GetString(QStringLiteral("答题"));
        marks.push_back(
            {static_cast<int>(rs.GetInt(QStringLiteral("编号"))),
             !answer.isEmpty() && answer == DecodeAnswer(rs.GetString(QStringLiteral("编码号")))});
    }
    return marks;
}

bool ClearExamQuestions(CADOConn& exam) {
    // Question and ticket go together; the && chain stops at the first failed delete, and Commit
    // is then never reached.
    CTransaction transaction(exam);
    return exam.Execute(QStringLiteral("delete from question")) &&
           exam.Execute(QStringLiteral("delete from ticket")) && transaction.Commit();
}

// The seal covers questionCount as passed in, while CheckExamQuestionsFor recomputes the count
// from the rows, so a count that differs from the table's row count makes the sheet Tampered.
bool WriteResumeTicket(CADOConn& exam, const ResumeTicket& ticket, int questionCount) {
    TicketSealFields sealed;
    sealed.participantId = ticket.participantId;
    sealed.examNo = ticket.examNo;
    sealed.drawnAt = ticket.drawnAt;
    sealed.drawId = ticket.drawId;
    sealed.secondsUsed = ticket.secondsUsed;
    sealed.current = ticket.current;
    sealed.pending = ticket.pending;
    sealed.questionCount = questionCount;
    CTransaction transaction(exam);
    exam.Execute(QStringLiteral("delete from ticket"));
    // An empty pending answer is stored as null rather than as empty text.
    exam.Execute(
        QStringLiteral("insert into ticket (参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, "
                       "当前题号, 当前答案, 备注) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {ticket.participantId, ticket.examNo, ticket.drawnAt, ticket.drawId, ticket.secondsUsed,
         ticket.current, ticket.pending.isEmpty() ? QVariant() : QVariant(ticket.pending),
         TicketSeal(sealed)});
    return transaction.Commit();
}

// Codes are matched to rows by position in number order: with 3 rows and 2 codes nothing is
// written and the result is false. An empty code is stored as null but sealed as empty text.
bool StoreAnswerCodes(CADOConn& exam, const QStringList& codes) {
    CTransaction transaction(exam);
    const CRecordset rows =
        exam.Query(QStringLiteral("select 编号, 分值 from question order by 编号"));
    if (!transaction.IsActive() || !rows.IsOpen() || rows.GetRecordCount() != codes.size()) {
        return false;
    }
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        const QString& code = codes[r];
        if (!exam.Execute(QStringLiteral("update question set 编码号=?, 备注=? where 编号=?"),
                          {code.isEmpty() ? QVariant() : QVariant(code),
                           QuestionSeal(rows.At(r, 1).toDouble(), code), rows.At(r, 0)})) {
            return false;
        }
    }
    return transaction.Commit();
}

bool DropResumeTicket(CADOConn& exam) {
    return exam.Execute(QStringLiteral("delete from ticket"));
}

namespace {

// The same column list serves question and aside_question, so a sheet set aside and brought back
// keeps every column; the aside tables add only 参考ID in front.
const QString kSheetColumns = QStringLiteral(
    "编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 编码号, 分值, 图片, 备注, 答题, "
    "试题ID");
const QString kTicketColumns =
    QStringLiteral("参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 当前题号, 当前答案, 备注");

}  // namespace

bool PutSheetInPlace(CADOConn& exam, qint64 participantId) {
    CTransaction transaction(exam);
    const CRecordset owners =
        exam.Query(QStringLiteral("select 参考ID from ticket order by rowid"));
    if (!transaction.IsActive() || !owners.IsOpen()) {
        return false;
    }
    // His sheet is in place only when the ticket table holds exactly one row and it names him; the
    // sheet then stays as it is.
    const bool hisInPlace =
        owners.GetRecordCount() == 1 && owners.GetInt(QStringLiteral("参考ID")) == participantId;
    if (hisInPlace) {
        return transaction.Commit();
    }
    // With no ticket, several tickets or a null owner, nothing is set aside, and the questions
    // stay until his own sheet or the next draw replaces them.
    if (owners.GetRecordCount() == 1 && !owners.IsNull(QStringLiteral("参考ID"))) {
        // Someone else's interrupted sheet: kept for him, whole.
        const qint64 owner = owners.GetInt(QStringLiteral("参考ID"));
        // Any older aside sheet of the same owner is dropped first, so each owner has at most one
        // sheet set aside.
        if (!exam.Execute(QStringLiteral("delete from aside_question where 参考ID=?"), {owner}) ||
            !exam.Execute(QStringLiteral("delete from aside_ticket where 参考ID=?"), {owner}) ||
            !exam.Execute(QStringLiteral("insert into aside_question (参考ID, %1) select ?, %1 "
                                         "from question order by rowid")
                              .arg(kSheetColumns),
                          {owner}) ||
            !exam.Execute(QStringLiteral("insert into aside_ticket (%1) select %1 from ticket")
                              .arg(kTicketColumns)) ||
            !exam.Execute(QStringLiteral("delete from question")) ||
            !exam.Execute(QStringLiteral("delete from ticket"))) {
            return false;
        }
    }
    // Reached both when the table held nobody's sheet and after another owner's sheet was moved
    // aside; if he has no sheet aside, the table stays as it is.
    const CRecordset aside = exam.Query(
        QStringLiteral("select count(*) as n from aside_ticket where 参考ID=?"), {participantId});
    if (!aside.IsOpen()) {
        return false;
    }
    if (aside.GetInt(QStringLiteral("n")) > 0) {
        // His own sheet comes back in its order; what the table held belonged
        // to nobody.
        if (!exam.Execute(QStringLiteral("delete from question")) ||
            !exam.Execute(QStringLiteral("delete from ticket")) ||
            !exam.Execute(QStringLiteral("insert into question (%1) select %1 from "
                                         "aside_question where 参考ID=? order by rowid")
                              .arg(kSheetColumns),
                          {participantId}) ||
            !exam.Execute(QStringLiteral("insert into ticket (%1) select %1 from aside_ticket "
                                         "where 参考ID=? order by rowid limit 1")
                              .arg(kTicketColumns),
                          {participantId}) ||
            !exam.Execute(QStringLiteral("delete from aside_question where 参考ID=?"),
                          {participantId}) ||
            !exam.Execute(QStringLiteral("delete from aside_ticket where 参考ID=?"),
                          {participantId})) {
            return false;
        }
    }
    return transaction.Commit();
}

std::optional<std::vector<qint64>> SheetsSetAside(CADOConn& exam) {
    // The owner is read by position, as the only selected column.
    const CRecordset rows =
        exam.Query(QStringLiteral("select 参考ID from aside_ticket order by 参考ID"));
    if (!rows.IsOpen()) {
        return std::nullopt;
    }
    std::vector<qint64> owners;
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        owners.push_back(rows.At(r, 0).toLongLong());
    }
    return owners;
}

QuestionsCheck CheckExamQuestionsFor(CADOConn& exam, qint64 participantId, qint64 examNo) {
    QuestionsCheck check;
    // Rows are read in insertion order, which is the order the number check below expects to run 1
    // … n.
    CRecordset questions =
        exam.Query(QStringLiteral("select 编号, 分值, 编码号, 备注 from question order by rowid"));
    const CRecordset tickets = exam.Query(QStringLiteral(
        "select 参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 当前题号, 当前答案, 备注 "
        "from ticket order by rowid"));
    // The state is still Failed here, so a read error reports Failed.
    if (!questions.IsOpen() || !tickets.IsOpen()) {
        return check;
    }
    const int count = questions.GetRecordCount();
    if (count == 0) {
        check.state = QuestionsState::Empty;
        return check;
    }
    // Questions without a ticket was left by an older program or a draw that
    // never finished: nobody's exam continues on it.
    if (tickets.GetRecordCount() != 1 ||
        tickets.GetInt(QStringLiteral("参考ID")) != participantId ||
        tickets.GetInt(QStringLiteral("考试号")) != examNo) {
        check.state = QuestionsState::NotTheirs;
        return check;
    }
    ResumeTicket ticket;
    ticket.participantId = participantId;
    ticket.examNo = examNo;
    ticket.drawnAt = tickets.GetString(QStringLiteral("抽题时间"));
    ticket.drawId = tickets.GetString(QStringLiteral("抽题号"));
    ticket.secondsUsed = static_cast<int>(tickets.GetInt(QStringLiteral("已用秒数")));
    ticket.current = static_cast<int>(tickets.GetInt(QStringLiteral("当前题号")));
    ticket.pending = tickets.GetString(QStringLiteral("当前答案"));
    // Every return from here until the end reports Tampered, unless all checks pass.
    check.state = QuestionsState::Tampered;
    const QString stored = tickets.GetString(QStringLiteral("备注"));
    if (tickets.IsNull(QStringLiteral("抽题号"))) {
        // A ticket of an older program sealed neither the draw nor where the
        // examinee stood; it continues at the first question.
        if (LegacyTicketSeal(participantId, examNo, ticket.drawnAt, ticket.secondsUsed, count) !=
            stored) {
            return check;
        }
        // For example, a legacy ticket standing at question 7 comes back at question 1, while 0
        // (the rules screen) stays 0; the unsealed pending answer is dropped.
        ticket.current = ticket.current > 0 ? 1 : 0;
        ticket.pending.clear();
    } else {
        TicketSealFields sealed;
        sealed.participantId = participantId;
        sealed.examNo = examNo;
        sealed.drawnAt = ticket.drawnAt;
        sealed.drawId = ticket.drawId;
        sealed.secondsUsed = ticket.secondsUsed;
        sealed.current = ticket.current;
        sealed.pending = ticket.pending;
        sealed.questionCount = count;
        // A draw id that is present but empty text counts as tampered even when the seal matches.
        if (TicketSeal(sealed) != stored || ticket.drawId.isEmpty()) {
            return check;
        }
    }
    // current may range from 0 to the row count: with 20 questions, 21 or -1 is Tampered.
    if (ticket.secondsUsed < 0 || ticket.current < 0 || ticket.current > count ||
        (!ticket.pending.isEmpty() && !IsAnswerValue(ticket.pending))) {
        return check;
    }
    int number = 0;
    for (questions.MoveFirst(); !questions.IsEOF(); questions.MoveNext()) {
        // Numbers must run 1, 2, 3 … in row order: rows numbered 1, 2, 4 fail at the third; each
        // row's seal over its points and code must match 备注.
        if (questions.GetInt(QStringLiteral("编号")) != ++number ||
            QuestionSeal(questions.GetDouble(QStringLiteral("分值")),
                         questions.GetString(QStringLiteral("编码号"))) !=
                questions.GetString(QStringLiteral("备注"))) {
            return check;
        }
    }
    // Only this path copies the ticket into the result; every other state leaves it default.
    check.ticket = ticket;
    check.state = QuestionsState::Theirs;
    return check;
}

// Ticking a and c gives "AC"; ticking only b gives an empty string.
QString MultipleChoiceAnswer(bool a, bool b, bool c, bool d) {
    QString letters;
    if (a) {
        letters += QLatin1Char('A');
    }
    if (b) {
        letters += QLatin1Char('B');
    }
    if (c) {
        letters += QLatin1Char('C');
    }
    if (d) {
        letters += QLatin1Char('D');
    }
    return letters.size() >= 2 ? letters : QString();
}
