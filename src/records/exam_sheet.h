#pragma once

#include <QString>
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

// "delete from question" on exam.mdb; the sheet's ticket goes with it.
bool ClearExamSheet(CADOConn& exam);

// ---- The ticket of the sheet: an interrupted exam continues ----

// Whose sheet the question table is and how far the exam on it has come. It
// is written with the draw and kept up to date while the exam runs, so that
// an exam cut off by a crash or a power loss continues for the same examinee
// with the same questions, his answers and the time he had left.
struct SheetTicket {
    qint64 participantId = 0;  // ID of the examinee's JoinExam row
    qint64 examNo = 0;         // 考试号
    QString drawnAt;           // when the sheet was drawn, PaperTimeText
    int secondsUsed = 0;
    int current = 0;  // the question on screen; 0 while the rules are shown
    QString pending;  // the answer chosen on screen for it, not stored yet
};

// Replaces the ticket, sealed over its own values and the number of
// questions of the sheet (one transaction, or part of the caller's).
bool WriteSheetTicket(CADOConn& exam, const SheetTicket& ticket, int questionCount);

// Removes the ticket once the exam's result is recorded.
bool DropSheetTicket(CADOConn& exam);

enum class SheetState {
    Empty,      // no question on the sheet
    NotTheirs,  // a sheet of someone else, of another exam, or without ticket
    Theirs,     // his own sheet, every seal holding: it continues
    Tampered,   // his own sheet, with a broken ticket or question seal
    Failed,     // exam.mdb cannot be read
};
struct SheetCheck {
    SheetState state = SheetState::Failed;
    SheetTicket ticket;  // filled for Theirs
};
// What the sheet in exam.mdb is to the examinee whose participant row and
// exam are given.
SheetCheck CheckSheetFor(CADOConn& exam, qint64 participantId, qint64 examNo);

// The letters of the ticked multiple-choice boxes in the order A … D, or empty
// when fewer than two are ticked (such an answer is not stored).
QString MultipleChoiceAnswer(bool a, bool b, bool c, bool d);
