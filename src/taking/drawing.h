#pragma once

#include <QString>
#include <vector>

class CADOConn;

// One "difficulty=count" pair of a rule string entry.
struct DrawPair {
    QString difficulty;
    int count = 0;
};

// One object entry of a rule string: 职工:中等=3,简单=5;
struct ObjectEntry {
    QString object;
    std::vector<DrawPair> pairs;
};

// Parses every object entry of a rule string with all its pairs.
std::vector<ObjectEntry> ParseRuleString(const QString& rule);

// The subject text that means "no subject restriction".
inline const QString kAnySubject = QStringLiteral("null");

// True when the bank holds, for every pair, at least its count of questions.
bool CheckObjectEntry(CADOConn& bank, const QString& subject, const QString& type,
                      const ObjectEntry& entry);

// Draws one question type of one paper row into interim. Shows the shortage
// message and ends the program when the bank falls short; returns false then
// (or on a database error).
bool DrawTypeQuestions(CADOConn& bank, CADOConn& exam, const QString& type, const QString& subject,
                       const QString& rule, double score);

enum class DrawResult {
    Drawn,     // every entry of the rule is in interim (or the rule is empty)
    Shortage,  // the shortage message was shown and the program ended
    Failed,    // a database error; the entry being drawn was not written
};
// The same as DrawTypeQuestions, telling a shortage from a database error.
DrawResult DrawTypeQuestionsWithResult(CADOConn& bank, CADOConn& exam, const QString& type,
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
