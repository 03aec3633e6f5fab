#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "records/exam_questions.h"
#include "records/paper_rows.h"
#include "records/rule_string.h"
#include "records/vocabulary.h"

class CADOConn;

// Drawing questions from the bank: the draw rules of a paper turn into the
// exam's question table (or, for printing, into interim).

// What the questions are drawn for.
enum class DrawPurpose {
    Exam,   // every matching bank question; a shortage ends the program
    Print,  // only questions without a picture; a shortage is shown, the program goes on
};

enum class DrawResult {
    Drawn,      // every entry of the rule is in interim (or the rule is empty)
    Shortage,   // the bank falls short for an entry; earlier entries are drawn
    Failed,     // a database error; the entry being drawn was not written
    Malformed,  // the rule string does not follow the grammar: nothing drawn
};

// The shortage message for a type: two lines for an exam, one for printing.
QString ShortageText(const QString& type, DrawPurpose purpose = DrawPurpose::Exam);
// The refusal of a rule string that does not follow the grammar.
QString MalformedRuleText(const QString& type, const QString& error,
                          DrawPurpose purpose = DrawPurpose::Exam);

// One draw over any number of rule strings. A question drawn for one pair is
// never drawn again for another pair of the same type, subject, object and
// difficulty, and the shortage check counts what the earlier pairs took.
class QuestionDraw {
public:
    QuestionDraw(CADOConn& bank, CADOConn& exam, DrawPurpose purpose = DrawPurpose::Exam);
    ~QuestionDraw();
    QuestionDraw(const QuestionDraw&) = delete;
    QuestionDraw& operator=(const QuestionDraw&) = delete;

    // Draws one question type of one paper row into interim, entry by entry,
    // each checked just before it is drawn. Shows nothing: the caller says
    // what a shortage or a malformed rule means (Error() has the rule's fault).
    DrawResult Draw(const QString& type, const QString& subject, const QString& rule, double score);
    const QString& Error() const { return m_error; }
    // Questions written to interim by this draw.
    int Drawn() const { return m_drawn; }

private:
    struct Pool;
    using Condition = std::tuple<QString, QString, QString, QString>;
    Pool* PoolOf(const Condition& condition);
    bool Append(const std::vector<qint64>& ids, double score);

    CADOConn& m_bank;
    CADOConn& m_exam;
    DrawPurpose m_purpose;
    std::map<Condition, std::unique_ptr<Pool>> m_pools;
    QString m_error;
    int m_drawn = 0;
};

// Draws one question type of one paper row into interim. A shortage or a
// malformed rule comes back with its message in `refusal`, for the caller to
// show (a shortage in an exam then ends the program).
DrawResult DrawTypeQuestions(CADOConn& bank, CADOConn& exam, const QString& type,
                             const QString& subject, const QString& rule, double score,
                             DrawPurpose purpose = DrawPurpose::Exam, QString* refusal = nullptr);

struct DrawOutcome {
    DrawResult result = DrawResult::Failed;
    int questions = 0;  // rows of the exam's question table when Drawn
    // What the user is told of a shortage or a malformed rule (the caller
    // shows it; a shortage in an exam then ends the program).
    QString refusal;
};
// Entering an exam, as one transaction on exam.mdb: empties the purpose's
// work tables (WorkTablesFor), draws every row of the paper and builds the
// question table. Every rule is read before anything is drawn. A shortage commits the
// entries drawn before it (they stay in interim) and comes back as Shortage
// with its message. No question drawn leaves both tables empty. For printing,
// only questions without a picture are drawn, the question table keeps plain
// answers, and a shortage rolls the whole draw back.
// beforeCommit, given the number of questions, writes what belongs to the new
// exam questions in the same transaction; false abandons the draw.
DrawOutcome DrawExamQuestions(CADOConn& bank, CADOConn& exam, const std::vector<DrawJob>& jobs,
                              DrawPurpose purpose = DrawPurpose::Exam,
                              const std::function<bool(CADOConn&, int)>& beforeCommit = {});

// The refusal of the first rule of the jobs that does not follow the grammar;
// empty when every rule does.
QString RuleRefusal(const std::vector<DrawJob>& jobs, DrawPurpose purpose = DrawPurpose::Exam);

// ---- On a shared server ----

// Who enters, and the draw: the server checks him and names the draw after
// the ticket.
struct ServerSheetRequest {
    QString name;
    QString department;
    QString job;
    ResumeTicket ticket;  // participant, exam, drawn at, draw id; a new draw's
};
struct ServerSheet {
    // "drawn", or what the server refused: "failed", "taken", "closed",
    // "elsewhere", "tampered", "missing", "malformed", "shortage", "empty".
    QString status;
    QString type;       // the question type of a shortage or malformed rule
    int questions = 0;  // rows of the exam's question table when drawn
};
// The server draws his sheet from the paper's rules and keeps it with its
// answers and its progress mark; the questions come back without answers and
// go into the exam's question table with the ticket, in one transaction on
// exam.mdb (emptying the work tables first). A seat never reads an answer
// before it hands in.
ServerSheet DrawSheetOnServer(CADOConn& server, CADOConn& exam, const ServerSheetRequest& request);

// k distinct values of 0 … n−1 in random order (k ≤ n), uniformly.
std::vector<int> RandomDistinctIndices(int n, int k);
std::vector<int> RandomPermutation(int n);

// Builds the exam's question table from interim: grouped by type, shuffled
// within each type, answers coded, rows sealed and numbered 1 … n; then
// empties interim. One transaction (or part of the caller's). For printing
// the rows keep the plain standard answer (答案) and get no code, seal or
// picture.
bool BuildExamQuestions(CADOConn& exam, DrawPurpose purpose = DrawPurpose::Exam);

// The work tables of exam.mdb a draw fills: interim and the exam's question
// table for an exam; tables of their own for printing, so that printing never
// touches a sheet an examinee may come back to.
struct WorkTables {
    QString interim;
    QString questions;
};
const WorkTables& WorkTablesFor(DrawPurpose purpose);

// Empties the work tables of the purpose (before a new draw, and when an exam
// is left); for an exam, its ticket too.
bool ClearExamTables(CADOConn& exam, DrawPurpose purpose = DrawPurpose::Exam);
