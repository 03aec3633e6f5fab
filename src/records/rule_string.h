#pragma once

#include <QString>
#include <vector>

// The draw rule of one question type of a paper row: object entries, each the
// object name, ":", pairs "difficulty=count" separated by ",", and a closing
// ";" — 职工:中等=3,简单=5;学生:简单=2; Composition writes it, paper
// management shows it, drawing and printing read it: one grammar for all.

struct RulePair {
    QString difficulty;
    int count = 0;
};

// One object with its pairs, newest first.
struct RuleEntry {
    QString object;
    std::vector<RulePair> pairs;
};

// The rule string of the entries; entries without pairs are left out, so no
// pair at all gives the empty text.
QString BuildRuleString(const std::vector<RuleEntry>& entries);
// The number of questions the entries ask for.
int RuleQuestionCount(const std::vector<RuleEntry>& entries);

struct RuleParse {
    std::vector<RuleEntry> entries;
    // Empty when the text follows the grammar; otherwise what is wrong, and
    // the entries are of no use.
    QString error;
    bool Ok() const { return error.isEmpty(); }
};
// Reads a rule string; the empty text has no entries. Blanks around a name
// are not part of it.
RuleParse ParseRuleString(const QString& rule);
