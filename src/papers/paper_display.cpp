/*
 * Builds, reads back and edits the text of a type group's display area: an optional <subject>
 * line, a 每题…分。 head, then one rule entry per line. AcceptEntry is the entry point when an entry
 * is confirmed. The first entry goes through FirstDisplay to Render. A later entry goes to
 * AddToDisplay, which parses the current display with ParseDisplay, merges the pair and renders
 * the whole display again. TotalsOf parses displays into counts and points, and EditPoints and
 * EditCount work out the entry points shown beside the edits; nothing is kept between calls.
 */
#include "papers/paper_display.h"

#include <QRegularExpression>
#include <algorithm>

#include "records/paper_rows.h"
#include "records/vocabulary.h"

namespace {

// The head's points lie between these two markers; ParseDisplay finds them by position, so they
// must stay the same texts HeadOf writes.
const QString kPointsHead = QStringLiteral("每题");
const QString kPointsTail = QStringLiteral("分。");

// Example: subject 安全生产 and points 2.0 with withSubject give "<安全生产>\r\n每题2.0分。"; without
// withSubject only "每题2.0分。".
QString HeadOf(bool withSubject, const QString& subject, const QString& points) {
    QString head;
    if (withSubject) {
        head = QLatin1Char('<') + subject + QLatin1Char('>') + kDisplayLineBreak;
    }
    return head + kPointsHead + points + kPointsTail;
}

// The display of a head and its entries: each entry on a line of its own.
QString Render(bool withSubject, const QString& subject, const QString& points,
               const std::vector<RuleEntry>& entries) {
    QString display = HeadOf(withSubject, subject, points);
    for (const RuleEntry& entry : entries) {
        // Each entry goes through BuildRuleString alone, so every object gets its own line;
        // ParseDisplay removes the line breaks again to get back a single rule string.
        display += kDisplayLineBreak + BuildRuleString({entry});
    }
    return display;
}

// Names that would break the rule string's grammar.
bool IsReservedInObject(const QString& object) {
    // Any one of these characters marks the object as reserved; an empty object returns false, but
    // AcceptEntry has already refused empty objects by then.
    for (const QChar c : object) {
        if (c == QLatin1Char(':') || c == QLatin1Char(';') || c == QLatin1Char(',') ||
            c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            return true;
        }
    }
    return false;
}

}  // namespace

DisplayContent ParseDisplay(const QString& display) {
    DisplayContent content;
    QString text = display;
    // With every line break gone, the rule part is the entry lines run together.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (text.isEmpty()) {
        content.ok = true;
        return content;
    }
    // A display starting with '<' but lacking '>' returns with ok false and nothing else filled
    // in.
    if (text.startsWith(QLatin1Char('<'))) {
        const int close = text.indexOf(QLatin1Char('>'));
        if (close < 0) {
            return content;
        }
        content.hasSubjectHead = true;
        content.subject = text.mid(1, close - 1);
        text = text.mid(close + 1);
    }
    // tail is the first 分。 in the text; a text without 每题 at its start or without 分。 is not a
    // display this code wrote and returns with ok false.
    const int tail = text.indexOf(kPointsTail);
    if (!text.startsWith(kPointsHead) || tail < 0) {
        return content;
    }
    // Example: after the subject head, "每题2.0分。职工:中等=3;" gives points "2.0" and rule "职工:中等=3;".
    content.points = text.mid(kPointsHead.size(), tail - kPointsHead.size());
    content.rule = text.mid(tail + kPointsTail.size());
    const RuleParse parse = ParseRuleString(content.rule);
    content.entries = parse.entries;
    // The head having been found, ok depends on the rule parse alone.
    content.ok = parse.Ok();
    return content;
}

QString FirstDisplay(const QString& mode, const QString& subject, const QString& points,
                     const RuleEntry& entry) {
    // Only the all-subjects mode drops the subject head; every other mode, including several
    // subjects, writes <subject>.
    return Render(mode != kModeAllSubjects, subject, points, {entry});
}

DisplayChange AddToDisplay(const QString& display, const QString& subject, const QString& object,
                           const QString& difficulty, int count) {
    DisplayChange change{display, QString()};
    DisplayContent content = ParseDisplay(display);
    // The subject is compared with the parsed one, which is empty for a display without a subject
    // head.
    if (content.subject != subject) {
        change.refusal = kOtherSubjectText;
        return change;
    }
    // The object's entry is the one whose name is exactly the object: 新职工
    // is never merged into 职工 nor the other way round.
    auto entry = std::find_if(content.entries.begin(), content.entries.end(),
                              [&object](const RuleEntry& e) { return e.object == object; });
    const RulePair pair{difficulty, count};
    if (entry == content.entries.end()) {
        content.entries.push_back(RuleEntry{object, {pair}});
    } else {
        const bool taken =
            std::any_of(entry->pairs.begin(), entry->pairs.end(),
                        [&difficulty](const RulePair& p) { return p.difficulty == difficulty; });
        if (taken) {
            change.refusal = kSameDifficultyText;
            return change;
        }
        // A new difficulty goes in front of the object's existing pairs: 职工 with 简单=5, given 中等=3,
        // becomes 职工:中等=3,简单=5.
        entry->pairs.insert(entry->pairs.begin(), pair);
    }
    // The head keeps its parsed points and subject-head flag; only the entries change, and the
    // whole display is rebuilt from them.
    change.display =
        Render(content.hasSubjectHead, content.subject, content.points, content.entries);
    return change;
}

DisplayChange AcceptEntry(const QString& display, const EntryInputs& inputs) {
    DisplayChange change{display, QString()};
    if (inputs.object.isEmpty() || inputs.difficulty.isEmpty() || inputs.countText.isEmpty()) {
        change.refusal = kDataMissingText;
        return change;
    }
    if (IsReservedInObject(inputs.object)) {
        change.refusal = kReservedObjectText;
        return change;
    }
    // toInt gives 0 for text that is not a number.
    const int count = inputs.countText.toInt();
    if (display.isEmpty()) {
        if (inputs.pointsText.isEmpty()) {
            change.refusal = kDataMissingText;
            return change;
        }
        // The zero test is made on the normalised points text, not on the raw input.
        const QString points = PointsText(inputs.pointsText.toDouble());
        if (points.toDouble() == 0) {
            change.refusal = kZeroPointsText;
            return change;
        }
        change.display =
            FirstDisplay(inputs.mode, inputs.subject, points,
                         RuleEntry{inputs.object, {RulePair{inputs.difficulty, count}}});
        return change;
    }
    // A later entry uses neither pointsText nor mode: the display's existing head stays.
    return AddToDisplay(display, inputs.subject, inputs.object, inputs.difficulty, count);
}

GroupTotals TotalsOf(const QString& display) {
    GroupTotals totals;
    if (display.isEmpty()) {
        return totals;
    }
    const DisplayContent content = ParseDisplay(display);
    totals.count = RuleQuestionCount(content.entries);
    // Group points are per-question points times the question count: 2.0 points and 8 questions
    // give 16.0.
    totals.points = PointsText(content.points.toDouble() * totals.count);
    return totals;
}

PaperTotals TotalsOf(const std::array<QString, 3>& displays) {
    PaperTotals totals;
    double points = 0;
    for (const QString& display : displays) {
        const GroupTotals group = TotalsOf(display);
        totals.count += group.count;
        points += group.points.toDouble();
    }
    totals.fullScore = PointsText(points);
    return totals;
}

PointsEdit EditPoints(const QString& text, const QString& countText) {
    PointsEdit edit;
    edit.text = text;
    // A leading '.' clears the whole edit rather than being read as 0.x.
    if (text.startsWith(QLatin1Char('.'))) {
        edit.text.clear();
        return edit;
    }
    // One decimal at most, cut toward zero; cut on the digits themselves so
    // that no binary rounding can take a tenth away.
    const int dot = text.indexOf(QLatin1Char('.'));
    // Text is cut only when more than one digit follows the dot and one of the later digits is
    // non-zero: 2.50 stays as typed, 2.57 becomes the text of 2.5.
    if (dot >= 0 && text.size() > dot + 2) {
        const QString rest = text.mid(dot + 2);
        if (rest.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
            edit.text = PointsText(text.left(dot + 2).toDouble());
        }
    }
    // A single leading 0 before a digit is dropped: 05 becomes 5, while 0 and 0.5 stay.
    if (edit.text.startsWith(QLatin1Char('0')) && edit.text.size() > 1 &&
        edit.text.at(1) != QLatin1Char('.')) {
        edit.text.remove(0, 1);
    }
    // Entry points need both a points text and a count text; they are count × points, e.g. 3 × 2.5
    // gives 7.5.
    if (!edit.text.isEmpty() && !countText.isEmpty()) {
        edit.hasEntryPoints = true;
        edit.entryPoints = PointsText(countText.toInt() * edit.text.toDouble());
    }
    return edit;
}

CountEdit EditCount(const QString& countText, const QString& availableText,
                    const QString& pointsText) {
    CountEdit edit;
    const int count = countText.toInt();
    // Empty or non-numeric count text also reads as 0, so it returns here with the warning and no
    // entry points.
    if (count == 0) {
        edit.warning = kZeroCountText;
        return edit;
    }
    // Only one of the two availability warnings is set, and the entry points are still worked out
    // after either.
    if (availableText.isEmpty()) {
        edit.warning = kNoAvailableText;
    } else if (availableText.toInt() < count) {
        edit.warning = kCountAboveAvailableText;
    }
    if (!pointsText.isEmpty()) {
        edit.hasEntryPoints = true;
        edit.entryPoints = PointsText(count * pointsText.toDouble());
    }
    return edit;
}
