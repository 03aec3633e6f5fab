#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "records/vocabulary.h"

class CADOConn;

// Access to the exam's question table (question of exam.mdb) for the
// exam-taking screen, the report and the review, over a connection the
// caller opened for its action. A failed read is an empty optional (or
// false), never an empty result.

struct ExamQuestion {
    int number = 0;                  // 编号
    QString type;                    // 题型
    QString stem;                    // 题干
    std::array<QString, 4> options;  // A … D, empty when null
    QString answer;                  // 答题, empty when not answered
    QString code;                    // 编码号
    double points = 0;               // 分值
    QVariant picture;                // 图片, null when none
};

struct TypeCounts {
    int single = 0;
    int judge = 0;
    int multi = 0;
    int Total() const { return single + judge + multi; }
};

std::optional<TypeCounts> CountExamQuestions(CADOConn& exam);
// False when there is no question with that number or it cannot be read.
bool LoadExamQuestion(CADOConn& exam, int number, ExamQuestion* question);
// Stores an answer value in 答题 of question `number`.
bool StoreAnswer(CADOConn& exam, int number, const QString& answer);
// Numbers of the questions whose 答题 is not null.
std::optional<std::vector<int>> AnsweredNumbers(CADOConn& exam);

struct ReviewMark {
    int number = 0;
    bool right = false;
};
// Right when 答题 equals the decoded standard answer exactly; the same rule as
// grading.
std::optional<std::vector<ReviewMark>> ReviewMarks(CADOConn& exam);

// "delete from question" on exam.mdb; the resume ticket goes with it.
bool ClearExamQuestions(CADOConn& exam);

// ---- The resume ticket: an interrupted exam continues ----

// Whose questions the question table holds and how far the exam on it has come. It
// is written with the draw and kept up to date while the exam runs, so that
// an exam cut off by a crash or a power loss continues for the same examinee
// with the same questions, his answers and the time he had left. Its draw id
// is the one of the participant's progress mark in personnel.mdb.
struct ResumeTicket {
    qint64 participantId = 0;  // ID of the examinee's JoinExam row
    qint64 examNo = 0;         // 考试号
    QString drawnAt;           // when the questions were drawn, PaperTimeText
    QString drawId;            // 抽题号: which draw; empty in a ticket of an older program
    int secondsUsed = 0;
    int current = 0;  // the question on screen; 0 while the rules are shown
    QString pending;  // the answer chosen on screen for it, not stored yet
};

// Replaces the ticket, sealed over every one of its values and the number of
// questions drawn (one transaction, or part of the caller's).
bool WriteResumeTicket(CADOConn& exam, const ResumeTicket& ticket, int questionCount);

// Puts the answer codes a server's grading sent back (one per question in
// number order) into the exam's question table with their seals, for the
// review; one transaction.
bool StoreAnswerCodes(CADOConn& exam, const QStringList& codes);

// Removes the ticket once the exam's result is recorded.
bool DropResumeTicket(CADOConn& exam);

// Makes the exam's question table hold the participant's own sheet when there
// is one on this PC, in one transaction: a sheet whose ticket names another
// participant is set aside under his ID (never emptied: he continues it when
// he comes back), and the participant's own sheet, if it was set aside, comes
// back into place. A sheet without a ticket belongs to nobody and stays until
// the next draw empties it. False when exam.mdb cannot be written.
bool PutSheetInPlace(CADOConn& exam, qint64 participantId);

// Participant IDs with a sheet set aside, in ID order; nullopt when they
// cannot be read.
std::optional<std::vector<qint64>> SheetsSetAside(CADOConn& exam);

enum class QuestionsState {
    Empty,      // no question drawn
    NotTheirs,  // questions of someone else, of another exam, or without ticket
    Theirs,     // his own questions, every seal holding: it continues
    Tampered,   // his own questions, with a broken ticket or question seal
    Failed,     // exam.mdb cannot be read
};
struct QuestionsCheck {
    QuestionsState state = QuestionsState::Failed;
    ResumeTicket ticket;  // filled for Theirs
};
// What the questions in exam.mdb are to the examinee whose participant row and
// exam are given. A ticket of an older program (no draw id) is checked with
// its own seal and comes back with an empty draw id.
QuestionsCheck CheckExamQuestionsFor(CADOConn& exam, qint64 participantId, qint64 examNo);

// The letters of the ticked multiple-choice boxes in the order A … D, or empty
// when fewer than two are ticked (such an answer is not stored).
QString MultipleChoiceAnswer(bool a, bool b, bool c, bool d);
