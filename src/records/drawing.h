#pragma once

#include <QString>
#include <vector>

#include "records/rule_string.h"
#include "records/vocabulary.h"

class CADOConn;

// Drawing questions from the bank: the draw rules of a paper turn into the
// exam's question table (or, for printing, into interim).

enum class DrawResult {
    Drawn,      // every entry of the rule is in interim (or the rule is empty)
    Shortage,   // the shortage message was shown and the program ended
    Failed,     // a database error; the entry being drawn was not written
    Malformed,  // the rule string does not follow the grammar: said, nothing drawn
};
// Draws one question type of one paper row into interim. Shows the shortage
// message and ends the program when the bank falls short.
DrawResult DrawTypeQuestions(CADOConn& bank, CADOConn& exam, const QString& type,
                             const QString& subject, const QString& rule, double score);

// Appends `count` distinct bank questions, chosen uniformly among the rows of
// that type, object, difficulty (and subject unless kAnySubject), to interim
// with the given score. False when the bank holds fewer or on a database error.
bool DrawQuestions(CADOConn& bank, CADOConn& exam, const QString& type, const QString& subject,
                   const QString& object, const QString& difficulty, int count, double score);

// The shortage message for a type.
QString ShortageText(const QString& type);

// k distinct values of 0 … n−1 in random order (k ≤ n), uniformly.
std::vector<int> RandomDistinctIndices(int n, int k);
std::vector<int> RandomPermutation(int n);

// Builds the exam's question table from interim: grouped by type, shuffled
// within each type, answers coded, rows sealed and numbered 1 … n; then
// empties interim. One transaction.
bool BuildExamQuestions(CADOConn& exam);

// Empties interim and the exam's question table (before a new draw, and when
// an exam is left).
bool ClearExamTables(CADOConn& exam);
