#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class CADOConn;

// Adding questions by hand and deleting them, with their pictures. Each
// operation works on a connection to questions.mdb that the caller opened for
// its action.

// What the add inputs of the bank screen hold.
struct NewQuestion {
    QString subject;
    QString type;
    QString stem;
    QString options[4];   // A … D (choice questions)
    QString answer;       // the standard-answer edit (choice questions)
    QString judgeAnswer;  // "A" or "B" (true/false questions)
    QString difficulty;
    QString object;
};

// The message for a missing input, or empty text when everything needed is
// there: a true/false question needs stem, subject, type, object, difficulty
// and its answer; any other needs the four options and the answer as well.
QString MissingInputMessage(const NewQuestion& question);

// Whether an equal question is in the bank already: equal subject, type, stem,
// answer and (for choice questions) options. Difficulty and object play no
// part. Nothing when the bank cannot be read.
std::optional<bool> IsDuplicateQuestion(CADOConn& questions, const NewQuestion& question);

enum class AddOutcome { Added, Duplicate, Failed };

struct AddResult {
    AddOutcome outcome = AddOutcome::Failed;
    qint64 id = 0;       // the new row's identity
    int number = 0;      // its 编号
    qint64 picture = 0;  // its 图片; 0 for none
};

// Appends the question, with the picture file `bmp` when it is not empty. The
// row, its 图片 and the file come about together or not at all, and no other
// question's picture is ever replaced.
AddResult AddQuestion(CADOConn& questions, const NewQuestion& question, const QByteArray& bmp = {});

struct DeleteResult {
    bool deleted = false;
    int number = 0;               // the 编号 the question had
    bool pictureRemoved = false;  // its picture file went with it
};

// Deletes the question with row identity `id` and closes the gap in 编号 in
// one transaction; its picture file is removed only after that has committed.
DeleteResult DeleteQuestion(CADOConn& questions, qint64 id);

// Deletes every question (the picture files are the caller's next step, once
// this has succeeded).
bool DeleteAllQuestions(CADOConn& questions);
