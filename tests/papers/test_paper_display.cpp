// The composition screen's display areas and edit rules, without widgets:
// heads, merging entries, reading a display back, the points and count edits.

#include <QRegularExpression>
#include <QtTest>

#include "papers/paper_display.h"
#include "records/vocabulary.h"

namespace {

// The line break displays use; counting it gives the number of lines a display has.
const QString kCrLf = QStringLiteral("\r\n");

// "subject|object|difficulty|count"
EntryInputs StepInputs(const QString& mode, const QString& step, const QString& points) {
    // Every step needs all four '|' fields, with an empty subject as in "|职工|简单|5", or at() goes
    // out of range.
    const QStringList parts = step.split(QLatin1Char('|'));
    return EntryInputs{mode, parts.at(0), parts.at(1), parts.at(2), points, parts.at(3)};
}

}  // namespace

// Exercises the screen's functions without widgets. AcceptEntry builds a display one entry at a
// time, ParseDisplay and TotalsOf read displays back, and EditPoints and EditCount work out what
// the two edits produce.
class TestPaperDisplay : public QObject {
    Q_OBJECT

private slots:
    void firstEntry_data();
    void firstEntry();
    void entries_data();
    void entries();
    void firstEntryRefused_data();
    void firstEntryRefused();
    void parse_data();
    void parse();
    void pointsEdit_data();
    void pointsEdit();
    void inputPatterns();
    void countEdit_data();
    void countEdit();
    void totals();
};

// Points are shown with one decimal whatever was typed, so "2" and "3." both come out with ".0".
void TestPaperDisplay::firstEntry_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("display");

    QTest::newRow("one subject") << kModeSingleSubject << QStringLiteral("安全") << "2"
                                 << QStringLiteral("<安全>\r\n每题2.0分。\r\n职工:简单=5;");
    QTest::newRow("several subjects") << kModeMultiSubject << QStringLiteral("消防") << "1.5"
                                      << QStringLiteral("<消防>\r\n每题1.5分。\r\n职工:简单=5;");
    // All-subjects mode writes no head line, so the display starts at the points line.
    QTest::newRow("all subjects: no subject head")
        << kModeAllSubjects << QString() << "3." << QStringLiteral("每题3.0分。\r\n职工:简单=5;");
    // Counting needs a subject, but an entry is still taken; its head is empty.
    QTest::newRow("one subject, none chosen")
        << kModeSingleSubject << QString() << "2"
        << QStringLiteral("<>\r\n每题2.0分。\r\n职工:简单=5;");
}

// AcceptEntry on an empty display starts a new one: head, points line, then the entry for 5
// questions of 职工/简单.
void TestPaperDisplay::firstEntry() {
    QFETCH(QString, mode);
    QFETCH(QString, subject);
    QFETCH(QString, points);
    QFETCH(QString, display);
    const DisplayChange change = AcceptEntry(
        QString(), EntryInputs{mode, subject, QStringLiteral("职工"), kEasy, points, "5"});
    QVERIFY2(change.Ok(), qPrintable(change.refusal));
    QCOMPARE(change.display, display);
}

// Every step takes 2 points per question, so the points column is always twice the count.
void TestPaperDisplay::entries_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("points");

    const QString ok;
    // A new difficulty for an object already present goes before that object's earlier ones (中等
    // before 简单). A new object is appended after the existing ones.
    QTest::newRow("newest pair first")
        << kModeSingleSubject
        << QStringList{"安全|职工|简单|5", "安全|职工|中等|3", "安全|学生|简单|2"}
        << QStringList{ok, ok, ok} << QStringLiteral("职工:中等=3,简单=5;学生:简单=2;") << 10
        << QStringLiteral("20.0");
    // A repeated object and difficulty is refused rather than replacing or adding. 职工's 简单 stays
    // 5, and the total is 6 = 5 + 1.
    QTest::newRow("same object and difficulty refused")
        << kModeSingleSubject
        << QStringList{"安全|职工|简单|5", "安全|学生|中等|1", "安全|职工|简单|3"}
        << QStringList{ok, ok, kSameDifficultyText} << QStringLiteral("职工:简单=5;学生:中等=1;")
        << 6 << QStringLiteral("12.0");
    // In multi-subject mode, an entry under a subject other than the display's head is refused.
    QTest::newRow("another subject refused")
        << kModeMultiSubject << QStringList{"安全|职工|简单|5", "消防|职工|中等|3"}
        << QStringList{ok, kOtherSubjectText} << QStringLiteral("职工:简单=5;") << 5
        << QStringLiteral("10.0");
    // One name inside another: each object keeps exactly one entry of its own.
    QTest::newRow("职工 then 新职工")
        << kModeSingleSubject
        << QStringList{"安全|职工|简单|5", "安全|新职工|简单|2", "安全|新职工|中等|1",
                       "安全|职工|中等|4"}
        << QStringList{ok, ok, ok, ok} << QStringLiteral("职工:中等=4,简单=5;新职工:中等=1,简单=2;")
        << 12 << QStringLiteral("24.0");
    // 新职工 comes first here; 职工's entries stay apart from it. The refused 简单=9 is 新职工's own repeat,
    // so the count is 2 + 5 + 1 = 8.
    QTest::newRow("新职工 then 职工")
        << kModeSingleSubject
        << QStringList{"安全|新职工|简单|2", "安全|职工|简单|5", "安全|职工|中等|1",
                       "安全|新职工|简单|9"}
        << QStringList{ok, ok, ok, kSameDifficultyText}
        << QStringLiteral("新职工:简单=2;职工:中等=1,简单=5;") << 8 << QStringLiteral("16.0");
    // All-subjects steps start with an empty subject field. 学生 gets 简单 placed ahead of its earlier
    // 困难.
    QTest::newRow("all subjects") << kModeAllSubjects
                                  << QStringList{"|职工|简单|5", "|学生|困难|1", "|学生|简单|1"}
                                  << QStringList{ok, ok, ok}
                                  << QStringLiteral("职工:简单=5;学生:简单=1,困难=1;") << 7
                                  << QStringLiteral("14.0");
    // A count the edit warned about is still taken.
    QTest::newRow("count 0 still taken")
        << kModeSingleSubject << QStringList{"安全|职工|简单|0", "安全|职工|中等|2"}
        << QStringList{ok, ok} << QStringLiteral("职工:中等=2,简单=0;") << 2
        << QStringLiteral("4.0");
    // An object containing the rule's ':' sign is refused, so the display keeps only the 职工 entry.
    QTest::newRow("object with the rule's signs refused")
        << kModeSingleSubject << QStringList{"安全|职工|简单|5", "安全|A:B|简单|1"}
        << QStringList{ok, kReservedObjectText} << QStringLiteral("职工:简单=5;") << 5
        << QStringLiteral("10.0");
}

void TestPaperDisplay::entries() {
    QFETCH(QString, mode);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, refusals);
    QFETCH(QString, rule);
    QFETCH(int, count);
    QFETCH(QString, points);

    // Each step feeds the previous result back in, including a refused step's unchanged display.
    QString display;
    for (int i = 0; i < steps.size(); ++i) {
        const DisplayChange change = AcceptEntry(display, StepInputs(mode, steps[i], "2"));
        QCOMPARE(change.refusal, refusals[i]);
        if (!change.Ok()) {
            QCOMPARE(change.display, display);  // refused: nothing changes
        }
        display = change.display;
    }
    // Read back, the display must give the merged rule without head or line breaks, one shared
    // points value, and totals across all entries.
    const DisplayContent content = ParseDisplay(display);
    QVERIFY(content.ok);
    QCOMPARE(content.rule, rule);
    QCOMPARE(content.points, QStringLiteral("2.0"));
    // This overload of TotalsOf reads count and points from a single display.
    QCOMPARE(TotalsOf(display).count, count);
    QCOMPARE(TotalsOf(display).points, points);
    // Each object entry stands on a line of its own below the head.
    QCOMPARE(display.count(kCrLf),
             (mode == kModeAllSubjects ? 0 : 1) + int(content.entries.size()));
}

// Any empty field gives the same missing-data refusal; points that read as zero, such as "0.0",
// get their own refusal.
void TestPaperDisplay::firstEntryRefused_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("difficulty");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("no object") << QString() << kEasy << "2"
                               << "5" << kDataMissingText;
    QTest::newRow("no difficulty") << "职工" << QString() << "2"
                                   << "5" << kDataMissingText;
    QTest::newRow("no count") << "职工" << kEasy << "2" << QString() << kDataMissingText;
    QTest::newRow("no points") << "职工" << kEasy << QString() << "5" << kDataMissingText;
    QTest::newRow("points 0") << "职工" << kEasy << "0.0"
                              << "5" << kZeroPointsText;
}

void TestPaperDisplay::firstEntryRefused() {
    QFETCH(QString, object);
    QFETCH(QString, difficulty);
    QFETCH(QString, points);
    QFETCH(QString, count);
    QFETCH(QString, refusal);
    const DisplayChange change = AcceptEntry(
        QString(), EntryInputs{kModeSingleSubject, "安全", object, difficulty, points, count});
    // A refused first entry leaves the display empty, rather than a head with no entries.
    QCOMPARE(change.refusal, refusal);
    QVERIFY(change.display.isEmpty());
}

// Each row checks whether a head was found, the subject inside it, the points, and the rule joined
// without line breaks.
void TestPaperDisplay::parse_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("head");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("rule");

    QTest::newRow("several entries")
        << QStringLiteral("<安全生产>\r\n每题2.5分。\r\n职工:中等=3,简单=5;\r\n学生:简单=2;")
        << true << QStringLiteral("安全生产") << "2.5"
        << QStringLiteral("职工:中等=3,简单=5;学生:简单=2;");
    QTest::newRow("all subjects") << QStringLiteral("每题1.0分。\r\n职工:简单=1;") << false
                                  << QString() << "1.0" << QStringLiteral("职工:简单=1;");
    // "<>" still counts as a head, with an empty subject.
    QTest::newRow("empty subject") << QStringLiteral("<>\r\n每题1.0分。\r\n职工:简单=1;") << true
                                   << QString() << "1.0" << QStringLiteral("职工:简单=1;");
    // An empty display reads as ok with every part empty.
    QTest::newRow("empty display") << QString() << false << QString() << QString() << QString();
}

void TestPaperDisplay::parse() {
    QFETCH(QString, display);
    QFETCH(bool, head);
    QFETCH(QString, subject);
    QFETCH(QString, points);
    QFETCH(QString, rule);
    const DisplayContent content = ParseDisplay(display);
    QVERIFY(content.ok);
    QCOMPARE(content.hasSubjectHead, head);
    QCOMPARE(content.subject, subject);
    QCOMPARE(content.points, points);
    QCOMPARE(content.rule, rule);
    // The rule part reads with the road's own parser.
    QVERIFY(ParseRuleString(content.rule).Ok());
}

// 2.55 and 2.05 lose their second decimal by cutting, not rounding, while 2.50 keeps its typed
// form.
void TestPaperDisplay::pointsEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entryPoints");

    QTest::newRow("2.55 cut to 2.5") << "2.55" << QString() << "2.5" << QString();
    QTest::newRow("2.05 cut to 2.0") << "2.05" << QString() << "2.0" << QString();
    QTest::newRow("2.50 stays") << "2.50" << QString() << "2.50" << QString();
    // A leading zero before a digit is dropped, but not one before '.', as "0.5" shows.
    QTest::newRow("05 becomes 5") << "05" << QString() << "5" << QString();
    QTest::newRow("0.5 stays") << "0.5" << QString() << "0.5" << QString();
    QTest::newRow("0 stays") << "0" << QString() << "0" << QString();
    // ".5" is cleared, and with nothing left no entry points come out even though a count is
    // given.
    QTest::newRow(".5 empties") << ".5"
                                << "3" << QString() << QString();
    // With a count, the entry's points are the edit's value times the count. 2.5 × 3 gives 7.5;
    // after cutting 1.99 to 1.9, 1.9 × 3 gives 5.7.
    QTest::newRow("with a count") << "2.5"
                                  << "3"
                                  << "2.5"
                                  << "7.5";
    QTest::newRow("cut, then multiplied") << "1.99"
                                          << "3"
                                          << "1.9"
                                          << "5.7";
    QTest::newRow("emptied by hand") << QString() << "3" << QString() << QString();
}

void TestPaperDisplay::pointsEdit() {
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QString, text);
    QFETCH(QString, entryPoints);
    const PointsEdit edit = EditPoints(typed, count);
    QCOMPARE(edit.text, text);
    // hasEntryPoints must be true exactly when the row gives an entryPoints text.
    QCOMPARE(edit.hasEntryPoints, !entryPoints.isEmpty());
    QCOMPARE(edit.entryPoints, entryPoints);
}

void TestPaperDisplay::inputPatterns() {
    // anchoredPattern makes each pattern match the whole text, not a part of it.
    const QRegularExpression points(QRegularExpression::anchoredPattern(kPointsInputPattern));
    const QRegularExpression count(QRegularExpression::anchoredPattern(kCountInputPattern));
    QVERIFY(points.match("2.5").hasMatch());
    // A trailing '.' is allowed, so a value can be typed through "2." on its way to "2.5".
    QVERIFY(points.match("2.").hasMatch());
    QVERIFY(!points.match("2.5.").hasMatch());  // a second "." is not taken
    QVERIFY(!points.match("2..").hasMatch());
    QVERIFY(!points.match("-2").hasMatch());
    QVERIFY(!points.match("2a").hasMatch());
    // Counts take digits only: no decimal point and no sign.
    QVERIFY(count.match("12").hasMatch());
    QVERIFY(!count.match("1.5").hasMatch());
    QVERIFY(!count.match("-1").hasMatch());
}

// A count of 0 and an empty edit both warn and yield no entry points.
void TestPaperDisplay::countEdit_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("entryPoints");

    QTest::newRow("0") << "0"
                       << "5"
                       << "2.0" << kZeroCountText << QString();
    QTest::newRow("cleared by hand") << QString() << "5"
                                     << "2.0" << kZeroCountText << QString();
    // A missing available number warns, yet still gives entry points of 3 × 2.0 = 6.0.
    QTest::newRow("no available number") << "3" << QString() << "2.0" << kNoAvailableText << "6.0";
    // A count above the available 5 is warned about but kept, giving 8 × 2.5 = 20.0.
    QTest::newRow("above available: warned, kept") << "8"
                                                   << "5"
                                                   << "2.5" << kCountAboveAvailableText << "20.0";
    // A count equal to the available number draws no warning: 5 × 1.5 = 7.5.
    QTest::newRow("as many as available") << "5"
                                          << "5"
                                          << "1.5" << QString() << "7.5";
    // Without points there is neither a warning nor entry points.
    QTest::newRow("no points yet") << "3"
                                   << "5" << QString() << QString() << QString();
}

void TestPaperDisplay::countEdit() {
    QFETCH(QString, count);
    QFETCH(QString, available);
    QFETCH(QString, points);
    QFETCH(QString, warning);
    QFETCH(QString, entryPoints);
    const CountEdit edit = EditCount(count, available, points);
    QCOMPARE(edit.warning, warning);
    QCOMPARE(edit.hasEntryPoints, !entryPoints.isEmpty());
    QCOMPARE(edit.entryPoints, entryPoints);
}

// Worked: the first display holds 3 + 5 + 2 = 10 questions at 2.0 (20.0) and the third holds 3 at
// 1.5 (4.5). That gives 13 questions and 24.5; the empty middle display adds nothing.
void TestPaperDisplay::totals() {
    const std::array<QString, 3> displays = {
        QStringLiteral("<安全>\r\n每题2.0分。\r\n职工:中等=3,简单=5;\r\n学生:简单=2;"), QString(),
        QStringLiteral("<安全>\r\n每题1.5分。\r\n职工:简单=3;")};
    const PaperTotals totals = TotalsOf(displays);
    QCOMPARE(totals.count, 13);
    QCOMPARE(totals.fullScore, QStringLiteral("24.5"));
    // Three empty displays still give "0.0", kept to one decimal, rather than an empty text.
    QCOMPARE(TotalsOf(std::array<QString, 3>{}).fullScore, QStringLiteral("0.0"));
}

QTEST_GUILESS_MAIN(TestPaperDisplay)
#include "test_paper_display.moc"
