/*
 * Builds, counts and parses the draw-rule text of a paper row. BuildRuleString and ParseRuleString
 * use the same separators in opposite directions. Parsing stops at the first part that breaks the
 * grammar and reports it in the error text.
 */
#include "records/rule_string.h"

#include <QStringList>

// Example: 职工 with 中等=3 and 简单=5, plus 学生 with no pairs, gives "职工:中等=3,简单=5;". Names are written
// as they are, without checking them for separators.
QString BuildRuleString(const std::vector<RuleEntry>& entries) {
    QString rule;
    for (const RuleEntry& entry : entries) {
        QStringList pairs;
        for (const RulePair& pair : entry.pairs) {
            pairs << pair.difficulty + QLatin1Char('=') + QString::number(pair.count);
        }
        if (!pairs.isEmpty()) {
            rule +=
                entry.object + QLatin1Char(':') + pairs.join(QLatin1Char(',')) + QLatin1Char(';');
        }
    }
    return rule;
}

// Adds every pair's count, and an entry without pairs adds nothing. For the example above the
// count is 8.
int RuleQuestionCount(const std::vector<RuleEntry>& entries) {
    int count = 0;
    for (const RuleEntry& entry : entries) {
        for (const RulePair& pair : entry.pairs) {
            count += pair.count;
        }
    }
    return count;
}

namespace {

// A count is a plain decimal number: digits only, no sign, and it fits.
bool ReadCount(const QString& text, int* count) {
    // At most 9 digits keeps the number within int: 999999999 is below INT_MAX.
    if (text.isEmpty() || text.size() > 9) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    *count = text.toInt();
    return true;
}

}  // namespace

RuleParse ParseRuleString(const QString& rule) {
    RuleParse parse;
    // SkipEmptyParts drops the piece after the closing ";" and any ";;". The check below also
    // skips parts that are only blanks.
    for (const QString& part : rule.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty()) {
            continue;
        }
        // The first colon ends the object name, and everything after it is read as pairs.
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            parse.error = QStringLiteral("“%1”缺少对象后的“:”").arg(part.trimmed());
            return parse;
        }
        RuleEntry entry;
        entry.object = part.left(colon).trimmed();
        if (entry.object.isEmpty()) {
            parse.error = QStringLiteral("“%1”缺少对象名称").arg(part.trimmed());
            return parse;
        }
        // Every comma-separated piece must be a pair. So "学生:" with nothing after it, or a
        // trailing comma, gives an empty piece and an error.
        for (const QString& pairText : part.mid(colon + 1).split(QLatin1Char(','))) {
            const int equals = pairText.indexOf(QLatin1Char('='));
            RulePair pair;
            if (equals >= 0) {
                pair.difficulty = pairText.left(equals).trimmed();
            }
            if (equals < 0 || pair.difficulty.isEmpty() ||
                !ReadCount(pairText.mid(equals + 1).trimmed(), &pair.count)) {
                parse.error = QStringLiteral("“%1”不符合“难度=题数”的写法").arg(pairText.trimmed());
                return parse;
            }
            entry.pairs.push_back(pair);
        }
        parse.entries.push_back(entry);
    }
    return parse;
}
