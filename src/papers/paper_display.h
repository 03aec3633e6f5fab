#pragma once

#include <QString>
#include <array>
#include <vector>

#include "records/rule_string.h"

// What the composition screen shows while a paper is composed, as plain
// text in and out: the display area of each type group and the rules of the
// points and count edits. The rule part of a display is the paper rule string
// itself (written and read by records/rule_string), with each further object
// entry on a line of its own:
//
//   one or several subjects:  <安全生产>        all subjects:  每题2.0分。
//                             每题2.0分。                      职工:中等=3,简单=5;
//                             职工:中等=3,简单=5;              学生:简单=2;
//                             学生:简单=2;

inline const QString kDisplayLineBreak = QStringLiteral("\r\n");

// ---- Messages of the composition screen ----

inline const QString kDataMissingText = QStringLiteral("数据不能为空！");
inline const QString kZeroPointsText = QStringLiteral("分值不能为0！");
inline const QString kOtherSubjectText = QStringLiteral("科目选择应该相同！");
inline const QString kSameDifficultyText = QStringLiteral("一个对象同一难度只能选择一次！");
inline const QString kReservedObjectText = QStringLiteral("对象名称中不能含有“:”“;”“,”“=”或换行！");
inline const QString kZeroCountText = QStringLiteral("抽取题数不能为0！");
inline const QString kNoAvailableText = QStringLiteral("题数不能为空！");
inline const QString kCountAboveAvailableText = QStringLiteral("抽取题数不能大于总题数！");

// A display area read back: its head and its rule.
struct DisplayContent {
    bool hasSubjectHead = false;  // false for an all-subjects paper
    QString subject;              // between "<" and ">"
    QString points;               // between "每题" and "分。"
    QString rule;                 // the rule string: the rest without line breaks
    std::vector<RuleEntry> entries;
    // False when the text is not a display this screen wrote.
    bool ok = false;
};

// Reads a display back into subject, points and rule string. The empty
// display gives empty texts (and is ok).
DisplayContent ParseDisplay(const QString& display);

// The display of a group's first entry. Entries of an all-subjects paper have
// no subject head; points is the "%.1lf" text.
QString FirstDisplay(const QString& mode, const QString& subject, const QString& points,
                     const RuleEntry& entry);

struct DisplayChange {
    QString display;  // the new display text; the old one when refused
    QString refusal;  // empty when the change was made
    bool Ok() const { return refusal.isEmpty(); }
};

// Merges an entry into a non-empty display. The object's entry is found as a
// whole entry, never inside a longer object name, and the new pair stands
// first in it; an object new to the display gets a line of its own. Refused
// with kOtherSubjectText when the display heads another subject, and with
// kSameDifficultyText when the object already has this difficulty.
DisplayChange AddToDisplay(const QString& display, const QString& subject, const QString& object,
                           const QString& difficulty, int count);

// The inputs of a group when "确定" is pressed.
struct EntryInputs {
    QString mode;
    QString subject;
    QString object;
    QString difficulty;
    QString pointsText;
    QString countText;
};

// Accepting an entry into a group's display: the first entry makes the head
// (needs points other than 0), later ones are merged.
DisplayChange AcceptEntry(const QString& display, const EntryInputs& inputs);

// The question count of a group and its points ("%.1lf" of points × count;
// empty for an empty display).
struct GroupTotals {
    int count = 0;
    QString points;
};
GroupTotals TotalsOf(const QString& display);

// The totals over the three groups: question count and full score ("%.1lf").
struct PaperTotals {
    int count = 0;
    QString fullScore;
};
PaperTotals TotalsOf(const std::array<QString, 3>& displays);

// ---- The points and count edits ----

// A points edit takes digits and at most one "."; this is the whole text
// such an edit may hold.
inline const QString kPointsInputPattern = QStringLiteral("[0-9]*\\.?[0-9]*");
// A count edit takes digits only.
inline const QString kCountInputPattern = QStringLiteral("[0-9]{0,6}");

struct PointsEdit {
    QString text;                 // the edit's text after the rules
    bool hasEntryPoints = false;  // whether the entry points box is to be set
    QString entryPoints;          // count × points, "%.1lf"
};
// After the user edited the points: one decimal at most stays (cut toward
// zero), a leading "." empties the edit, a leading "0" before a digit goes.
PointsEdit EditPoints(const QString& text, const QString& countText);

struct CountEdit {
    QString warning;  // empty when the count is fine; the count stays either way
    bool hasEntryPoints = false;
    QString entryPoints;
};
// After the user edited the count: warns of 0, of no available number and of
// a count above it, and gives the entry's points when points are there.
CountEdit EditCount(const QString& countText, const QString& availableText,
                    const QString& pointsText);
