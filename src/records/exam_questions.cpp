#include "records/exam_questions.h"

#include "data/adoconn.h"
#include "data/seals.h"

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
        const QString answer = rs.GetString(QStringLiteral("答题"));
        marks.push_back(
            {static_cast<int>(rs.GetInt(QStringLiteral("编号"))),
             !answer.isEmpty() && answer == DecodeAnswer(rs.GetString(QStringLiteral("编码号")))});
    }
    return marks;
}

bool ClearExamQuestions(CADOConn& exam) {
    CTransaction transaction(exam);
    return exam.Execute(QStringLiteral("delete from question")) &&
           exam.Execute(QStringLiteral("delete from ticket")) && transaction.Commit();
}

bool WriteResumeTicket(CADOConn& exam, const ResumeTicket& ticket, int questionCount) {
    CTransaction transaction(exam);
    exam.Execute(QStringLiteral("delete from ticket"));
    exam.Execute(QStringLiteral(
                     "insert into ticket (参考ID, 考试号, 抽题时间, 已用秒数, 当前题号, 当前答案, "
                     "备注) values (?, ?, ?, ?, ?, ?, ?)"),
                 {ticket.participantId, ticket.examNo, ticket.drawnAt, ticket.secondsUsed,
                  ticket.current, ticket.pending.isEmpty() ? QVariant() : QVariant(ticket.pending),
                  TicketSeal(ticket.participantId, ticket.examNo, ticket.drawnAt,
                             ticket.secondsUsed, questionCount)});
    return transaction.Commit();
}

bool DropResumeTicket(CADOConn& exam) {
    return exam.Execute(QStringLiteral("delete from ticket"));
}

QuestionsCheck CheckExamQuestionsFor(CADOConn& exam, qint64 participantId, qint64 examNo) {
    QuestionsCheck check;
    CRecordset questions =
        exam.Query(QStringLiteral("select 编号, 分值, 编码号, 备注 from question order by rowid"));
    const CRecordset tickets = exam.Query(
        QStringLiteral("select 参考ID, 考试号, 抽题时间, 已用秒数, 当前题号, 当前答案, 备注 "
                       "from ticket order by rowid"));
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
    ticket.secondsUsed = static_cast<int>(tickets.GetInt(QStringLiteral("已用秒数")));
    check.state = QuestionsState::Tampered;
    if (TicketSeal(participantId, examNo, ticket.drawnAt, ticket.secondsUsed, count) !=
            tickets.GetString(QStringLiteral("备注")) ||
        ticket.secondsUsed < 0) {
        return check;
    }
    int number = 0;
    for (questions.MoveFirst(); !questions.IsEOF(); questions.MoveNext()) {
        if (questions.GetInt(QStringLiteral("编号")) != ++number ||
            QuestionSeal(questions.GetDouble(QStringLiteral("分值")),
                         questions.GetString(QStringLiteral("编码号"))) !=
                questions.GetString(QStringLiteral("备注"))) {
            return check;
        }
    }
    // Where the examinee stood is no sealed value; anything out of range
    // starts again at the first question.
    ticket.current = static_cast<int>(tickets.GetInt(QStringLiteral("当前题号")));
    if (ticket.current < 0 || ticket.current > count) {
        ticket.current = 1;
    }
    ticket.pending = tickets.GetString(QStringLiteral("当前答案"));
    if (!IsAnswerValue(ticket.pending)) {
        ticket.pending.clear();
    }
    check.ticket = ticket;
    check.state = QuestionsState::Theirs;
    return check;
}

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
