// Drawing questions from the bank into interim and building the exam's
// question table.

#include <QtTest>
#include <map>
#include <set>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "records/drawing.h"
#include "records/exam_questions.h"
#include "scripted_seam.h"
#include "temp_installation.h"

using namespace fixtures;

Q_DECLARE_METATYPE(fixtures::BankSpec)
Q_DECLARE_METATYPE(QList<fixtures::BankSpec>)

namespace {

// Subject and object names shared by the bank specs and the checks. The rule strings in the data
// rows spell the same object names out literally, so a name changed here must also change in those
// strings.
const QString kSafety = QStringLiteral("安全");
const QString kFire = QStringLiteral("消防");
const QString kWorker = QStringLiteral("职工");
const QString kStudent = QStringLiteral("学生");
const QString kManager = QStringLiteral("管理人员");
const QString kNewcomer = QStringLiteral("新员工");

// Draws in one go as exam entry does for one paper row, and as its screen
// tells a refusal: a shortage is said and ends the program.
bool Draw(const QString& type, const QString& subject, const QString& rule, double score) {
    CADOConn bank;
    CADOConn exam;
    // A failed connection returns false before any draw, with no notice shown and no end of
    // program.
    if (!bank.Connect(kQuestionsDb) || !exam.Connect(kExamDb)) {
        return false;
    }
    QString refusal;
    const DrawResult result =
        DrawTypeQuestions(bank, exam, type, subject, rule, score, DrawPurpose::Exam, &refusal);
    // Any refusal text is shown, a malformed rule's as well as a shortage's, so the notice does
    // not by itself tell the two apart.
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
    }
    if (result == DrawResult::Shortage) {
        Seam().EndProgram(0);
    }
    return result == DrawResult::Drawn;
}

// Builds the question table from the exam database's drawn rows on a fresh connection, and is
// false if either the connection or the build fails.
bool Build() {
    CADOConn exam;
    return exam.Connect(kExamDb) && BuildExamQuestions(exam);
}

// Entries are joined with no separator between them and pairs keep their parsed order and
// duplicates, so the expected strings check order too. For example, 职工 with 中等=3 and 简单=5 becomes
// 职工[中等=3,简单=5].
QString Serialize(const std::vector<RuleEntry>& entries) {
    QString text;
    for (const RuleEntry& entry : entries) {
        QStringList pairs;
        for (const RulePair& pair : entry.pairs) {
            pairs << pair.difficulty + QLatin1Char('=') + QString::number(pair.count);
        }
        text += entry.object + QLatin1Char('[') + pairs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

}  // namespace

class TestDrawing : public QObject {
    Q_OBJECT

private slots:
    void parseRule_data();
    void parseRule();
    void malformedRule_data();
    void malformedRule();
    void sameConditionDrawsWithoutReplacement_data();
    void sameConditionDrawsWithoutReplacement();
    void everyBuildCodesAndShufflesAnew();
    void drawType_data();
    void drawType();
    void shortageStopsAfterEarlierDraws_data();
    void shortageStopsAfterEarlierDraws();
    void buildGroupsNumbersAndSeals();
    void drawForPrint_data();
    void drawForPrint();
    void buildForPrintKeepsPlainAnswers();
    void questionWithoutAnswer_data();
    void questionWithoutAnswer();
    void everyMatchingRowIsReachable();
    void distinctIndicesAreUniform();
};

void TestDrawing::parseRule_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("parsed");
    // An empty rule yields no entries, so its serialized text is empty.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("composer's example") << QStringLiteral("职工:中等=3,简单=5;学生:简单=2;")
                                        << QStringLiteral("职工[中等=3,简单=5]学生[简单=2]");
    QTest::newRow("four objects, all pairs")
        << QStringLiteral(
               "职工:困难=1,中等=2,简单=3;学生:简单=4;管理人员:中等=5;新员工:困难=6,简单=7;")
        << QStringLiteral(
               "职工[困难=1,中等=2,简单=3]学生[简单=4]管理人员[中等=5]新员工[困难=6,简单=7]");
    // A count of zero is kept as a pair, not dropped from its entry.
    QTest::newRow("count zero") << QStringLiteral("职工:简单=0;") << QStringLiteral("职工[简单=0]");
    // Blanks around object names, difficulties, counts and separators are trimmed away, and the
    // trailing ';' adds no empty entry.
    QTest::newRow("blanks around names and counts")
        << QStringLiteral(" 职工 : 简单 = 3 , 中等=1 ; 学生:简单=2;")
        << QStringLiteral("职工[简单=3,中等=1]学生[简单=2]");
}

void TestDrawing::malformedRule_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("error");
    // %1 takes the offending pair's text; each pair-level fault below reports through this one
    // message.
    const QString pairError = QStringLiteral("“%1”不符合“难度=题数”的写法");
    QTest::newRow("letters after the count")
        << QStringLiteral("职工:简单=3abc;") << pairError.arg(QStringLiteral("简单=3abc"));
    QTest::newRow("negative count")
        << QStringLiteral("职工:简单=-2;") << pairError.arg(QStringLiteral("简单=-2"));
    // A count too large to hold is refused as a bad pair rather than wrapped or cut down.
    QTest::newRow("count too large") << QStringLiteral("职工:简单=99999999999;")
                                     << pairError.arg(QStringLiteral("简单=99999999999"));
    QTest::newRow("no count") << QStringLiteral("职工:简单=;")
                              << pairError.arg(QStringLiteral("简单="));
    QTest::newRow("missing =") << QStringLiteral("职工:简单3;")
                               << pairError.arg(QStringLiteral("简单3"));
    QTest::newRow("no difficulty")
        << QStringLiteral("职工:=3;") << pairError.arg(QStringLiteral("=3"));
    // The first entry is well formed, so the error names only the second, and the test below
    // checks that not even the first entry is drawn.
    QTest::newRow("missing :") << QStringLiteral("职工:简单=1;学生简单=2;")
                               << QStringLiteral("“学生简单=2”缺少对象后的“:”");
    QTest::newRow("no object") << QStringLiteral(" :简单=2;")
                               << QStringLiteral("“:简单=2”缺少对象名称");
}

// Each rule must fail to parse with exactly the expected message. A full exam draw against a bank
// that could satisfy any well-formed part must then return Malformed, leave interim empty, and
// neither show anything nor end the program.
void TestDrawing::malformedRule() {
    QFETCH(QString, rule);
    QFETCH(QString, error);
    const RuleParse parse = ParseRuleString(rule);
    QVERIFY(!parse.Ok());
    QCOMPARE(parse.error, error);

    // Nothing is drawn, not even the readable entry before the fault; the
    // examinee is told and the program goes on.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    // Five easy worker questions are enough for any well-formed part of these rules, so Malformed
    // can only come from the parse.
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 5, {}});
    CADOConn bank;
    CADOConn exam;
    QVERIFY(bank.Connect(kQuestionsDb) && exam.Connect(kExamDb));
    QString refusal;
    QCOMPARE(
        DrawTypeQuestions(bank, exam, kSingleChoice, kSafety, rule, 1, DrawPurpose::Exam, &refusal),
        DrawResult::Malformed);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
    // The refusal comes back for the screen to show; the draw shows nothing.
    QVERIFY(!seam->ended);
    QVERIFY(seam->shown.empty());
    // The refusal sets the parse error between a prefix naming the type and a closing line, with a
    // CRLF before the closing line.
    QCOMPARE(refusal, QStringLiteral("试卷的“单选题”抽题规则有误：") + error +
                          QStringLiteral("。\r\n无法进行考试！"));
}

void TestDrawing::sameConditionDrawsWithoutReplacement_data() {
    QTest::addColumn<QStringList>("rules");  // of one type, drawn as one exam
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("drawn");  // -1: shortage
    QTest::newRow("two pairs of one entry")
        << QStringList{QStringLiteral("职工:简单=2,简单=3;")} << 5 << 5;
    QTest::newRow("two entries of one object")
        << QStringList{QStringLiteral("职工:简单=2;职工:简单=3;")} << 5 << 5;
    QTest::newRow("two rows of the paper")
        << QStringList{QStringLiteral("职工:简单=3;"), QStringLiteral("职工:简单=2;")} << 5 << 5;
    // Each pair alone (2 or 3) fits a bank of 4, but drawing without replacement needs 5 distinct
    // rows, so the whole draw must be refused.
    QTest::newRow("the sum is short though each pair fits")
        << QStringList{QStringLiteral("职工:简单=2,简单=3;")} << 4 << -1;
    QTest::newRow("a later entry is short by what the first took")
        << QStringList{QStringLiteral("职工:简单=3;职工:简单=2;")} << 4 << -1;
}

// Each rule becomes one DrawJob with the rule in its first slot worth 1 point, and empty rules
// worth 0 points in the other two slots. All jobs go into a single DrawExamQuestions call. This
// checks that rows taken by an earlier pair, entry or job are not offered again to a later one
// under the same condition.
void TestDrawing::sameConditionDrawsWithoutReplacement() {
    QFETCH(QStringList, rules);
    QFETCH(int, bank);
    QFETCH(int, drawn);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, bank, {}});
    std::vector<DrawJob> jobs;
    for (const QString& rule : rules) {
        DrawJob job;
        job.subject = kSafety;
        job.rules = {rule, QString(), QString()};
        job.points = {1, 0, 0};
        jobs.push_back(job);
    }
    CADOConn questions;
    CADOConn exam;
    QVERIFY(questions.Connect(kQuestionsDb) && exam.Connect(kExamDb));
    const DrawOutcome outcome = DrawExamQuestions(questions, exam, jobs);
    // Unlike the Draw helper, DrawExamQuestions only hands the shortage text back in the outcome
    // and shows nothing itself.
    if (drawn < 0) {
        QCOMPARE(outcome.result, DrawResult::Shortage);
        QCOMPARE(outcome.refusal, ShortageText(kSingleChoice));
        QVERIFY(seam->shown.empty());
        return;
    }
    QCOMPARE(outcome.result, DrawResult::Drawn);
    QCOMPARE(outcome.questions, drawn);
    // The question table must hold as many distinct stems as questions drawn. With 5 in the bank
    // and 5 drawn, every bank row appears exactly once.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(distinct 题干) from question")),
             qint64(drawn));
}

// The same eight questions are written straight into interim four times, bypassing the draw, and
// built each time. Each build must keep exactly the inserted set and code every answer so it
// decodes back to the bank's. Across builds the orders must vary and every question's code must
// change.
void TestDrawing::everyBuildCodesAndShufflesAnew() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 8, {}});
    const CRecordset bank =
        Read(kQuestionsDb, QStringLiteral("select 题干, 答案 from question order by ID"));
    QStringList inserted;
    // inserted keeps the stems in bank ID order, the same order they go into interim, and a stem's
    // index in it finds that stem's bank answer.
    for (int r = 0; r < bank.GetRecordCount(); ++r) {
        inserted << bank.At(r, 0).toString();
    }
    // The same eight questions put into interim in the same order each time;
    // every build shuffles them and codes their answers afresh.
    std::set<QStringList> orders;
    std::map<QString, std::set<QString>> codesOf;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        {
            CADOConn exam;
            // The exam tables are emptied each round, so a build sees only this round's eight
            // rows.
            QVERIFY(exam.Connect(kExamDb) && ClearExamTables(exam));
            for (int r = 0; r < bank.GetRecordCount(); ++r) {
                QVERIFY(
                    exam.Insert(QStringLiteral("insert into interim (科目, 题型, 题干, 答案, 分值) "
                                               "values (?, ?, ?, ?, 1)"),
                                {kSafety, kSingleChoice, bank.At(r, 0), bank.At(r, 1)}) > 0);
            }
        }
        QVERIFY(Build());
        const CRecordset built =
            Read(kExamDb, QStringLiteral("select 题干, 编码号 from question order by 编号"));
        QStringList order;
        for (int r = 0; r < built.GetRecordCount(); ++r) {
            order << built.At(r, 0).toString();
            codesOf[built.At(r, 0).toString()].insert(built.At(r, 1).toString());
            // The stored code must decode to the bank answer of the same stem, looked up by its
            // position in inserted.
            QCOMPARE(DecodeAnswer(built.At(r, 1).toString()),
                     bank.At(inserted.indexOf(order.last()), 1).toString());
        }
        QCOMPARE(QSet<QString>(order.begin(), order.end()),
                 QSet<QString>(inserted.begin(), inserted.end()));
        orders.insert(order);
    }
    // Four times the drawing order (or one order every time) happens by luck
    // once in 8!^4; a code repeated in all four builds once in 90^9.
    orders.erase(inserted);
    QVERIFY(!orders.empty());
    QVERIFY(orders.size() > 1);
    // Every stem must have received at least two different codes over the four builds.
    for (const auto& [stem, codes] : codesOf) {
        QVERIFY2(codes.size() > 1, qPrintable(stem));
    }
}

void TestDrawing::parseRule() {
    QFETCH(QString, rule);
    QFETCH(QString, parsed);
    // Only the parsed entries are compared here; an error text, if any, is not checked.
    QCOMPARE(Serialize(ParseRuleString(rule).entries), parsed);
}

void TestDrawing::drawType_data() {
    QTest::addColumn<QList<BankSpec>>("bank");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("matching");  // bank rows the rule may reach
    QTest::addColumn<bool>("shortage");

    // Five easy worker single-choice questions in 安全, reused by several rows.
    const QList<BankSpec> five{{kSafety, kSingleChoice, kWorker, kEasy, 5, {}}};
    const QList<BankSpec> twoSubjects{{kSafety, kSingleChoice, kWorker, kEasy, 3, {}},
                                      {kFire, kSingleChoice, kWorker, kEasy, 3, {}}};
    // There are no pairs, so nothing fits, nothing is drawn, and there is no shortage.
    QTest::newRow("empty rule draws nothing") << five << kSafety << QString() << 0 << 0 << false;
    QTest::newRow("count 0 draws nothing")
        << five << kSafety << QStringLiteral("职工:简单=0;") << 0 << 5 << false;
    QTest::newRow("exactly the bank's number draws all")
        << five << kSafety << QStringLiteral("职工:简单=5;") << 5 << 5 << false;
    // The fitting count below treats the subject text 'null' as matching any subject, so both
    // subjects' 3 + 3 rows fit and 6 is exactly enough.
    QTest::newRow("subject null ignores the subject")
        << twoSubjects << kAnySubject << QStringLiteral("职工:简单=6;") << 6 << 6 << false;
    QTest::newRow("subject restricts")
        << twoSubjects << kFire << QStringLiteral("职工:简单=3;") << 3 << 3 << false;
    // A bank row marked 较难 does not fit a rule asking for 困难. With nothing fitting, even a single
    // question is a shortage.
    QTest::newRow("较难 is never drawn for 困难")
        << QList<BankSpec>{{kSafety, kSingleChoice, kWorker, QStringLiteral("较难"), 5, {}}}
        << kSafety << QStringLiteral("职工:困难=1;") << 0 << 0 << true;
    QTest::newRow("other types are not drawn")
        << QList<BankSpec>{{kSafety, kTrueFalse, kWorker, kEasy, 5, {}}} << kSafety
        << QStringLiteral("职工:简单=1;") << 0 << 0 << true;
    // Ten rows over four objects. The rule's pairs together reach all ten and take 1 + 2 + 1 + 1 +
    // 2 = 7.
    const QList<BankSpec> fourObjects{{kSafety, kSingleChoice, kWorker, kEasy, 2, {}},
                                      {kSafety, kSingleChoice, kStudent, kMedium, 2, {}},
                                      {kSafety, kSingleChoice, kStudent, kEasy, 2, {}},
                                      {kSafety, kSingleChoice, kManager, kPaperHard, 2, {}},
                                      {kSafety, kSingleChoice, kNewcomer, kEasy, 2, {}}};
    QTest::newRow("four object entries all drawn")
        << fourObjects << kSafety
        << QStringLiteral("职工:简单=1;学生:中等=2,简单=1;管理人员:困难=1;新员工:简单=2;") << 7
        << 10 << false;
}

// Fills the bank and draws single choice at 2.5 points. It then checks the result and the end of
// program against the shortage flag, and checks every interim row against the rule.
void TestDrawing::drawType() {
    QFETCH(QList<BankSpec>, bank);
    QFETCH(QString, subject);
    QFETCH(QString, rule);
    QFETCH(int, drawn);
    QFETCH(int, matching);
    QFETCH(bool, shortage);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    for (const BankSpec& spec : bank) {
        AddBank(spec);
    }
    // None of these rules is malformed, so Draw is false exactly in the shortage rows.
    QCOMPARE(Draw(kSingleChoice, subject, rule, 2.5), !shortage);
    QCOMPARE(seam->ended, shortage);

    // Every drawn row fits the rule: its type, subject, and an object and
    // difficulty of one of the entries; no bank row is drawn twice.
    std::set<QString> allowed;
    for (const RuleEntry& entry : ParseRuleString(rule).entries) {
        for (const RulePair& pair : entry.pairs) {
            allowed.insert(entry.object + QLatin1Char('/') + pair.difficulty);
        }
    }
    CRecordset rows =
        Read(kExamDb, QStringLiteral("select 科目, 题型, 题干, 对象, 难度, 分值 from interim"));
    // In the shortage rows drawn is 0, so a refused draw must leave nothing behind in interim.
    QCOMPARE(rows.GetRecordCount(), drawn);
    std::set<QString> stems;
    std::set<QString> objects;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        QCOMPARE(rows.GetString(QStringLiteral("题型")), kSingleChoice);
        if (subject != kAnySubject) {
            QCOMPARE(rows.GetString(QStringLiteral("科目")), subject);
        }
        const QString object = rows.GetString(QStringLiteral("对象"));
        QVERIFY(allowed.count(object + QLatin1Char('/') + rows.GetString(QStringLiteral("难度"))));
        QCOMPARE(rows.GetDouble(QStringLiteral("分值")), 2.5);
        stems.insert(rows.GetString(QStringLiteral("题干")));
        objects.insert(object);
    }
    // Distinct stems equal to the row count means no bank row was drawn twice.
    QCOMPARE(int(stems.size()), drawn);
    // Distinct fitting rows as many as the bank's fitting rows: all of them.
    qint64 fitting = 0;
    for (const RuleEntry& entry : ParseRuleString(rule).entries) {
        for (const RulePair& pair : entry.pairs) {
            fitting += Count(kQuestionsDb,
                             QStringLiteral("select count(*) from question where 题型=? and "
                                            "对象=? and 难度=? and (科目=? or ?='null')"),
                             {kSingleChoice, entry.object, pair.difficulty, subject, subject});
        }
    }
    QCOMPARE(fitting, qint64(matching));
    // Only the four-object row has four ';', and there all four objects must show up among the
    // drawn rows.
    if (rule.count(QLatin1Char(';')) == 4) {
        QCOMPARE(objects.size(), size_t(4));
    }
}

void TestDrawing::shortageStopsAfterEarlierDraws_data() {
    QTest::addColumn<QString>("multiRule");
    QTest::addColumn<int>("interimRows");
    QTest::addColumn<int>("multiRows");
    // 单选题 and 判断题 draw 2 each first.
    QTest::newRow("shortage in a later type") << QStringLiteral("职工:简单=3;") << 4 << 0;
    // The worker entry takes its 2 before the student entry asks for 3 of 2. Those 2 stay, giving
    // 4 + 2 = 6 rows.
    QTest::newRow("shortage in a later entry of the type")
        << QStringLiteral("职工:简单=2;学生:简单=3;") << 6 << 2;
}

void TestDrawing::shortageStopsAfterEarlierDraws() {
    QFETCH(QString, multiRule);
    QFETCH(int, interimRows);
    QFETCH(int, multiRows);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 3, {}});
    AddBank({kSafety, kTrueFalse, kWorker, kEasy, 3, {}});
    AddBank({kSafety, kMultipleChoice, kWorker, kEasy, 2, {}});
    AddBank({kSafety, kMultipleChoice, kStudent, kEasy, 2, {}});
    const QString rule = QStringLiteral("职工:简单=2;");
    QVERIFY(Draw(kSingleChoice, kSafety, rule, 1));
    QVERIFY(Draw(kTrueFalse, kSafety, rule, 1));
    // Successful draws show no notice.
    QVERIFY(seam->shown.empty());
    // Draw returns false after ending the program; the checks below confirm exactly one notice and
    // exit code 0.
    QVERIFY(!Draw(kMultipleChoice, kSafety, multiRule, 1));

    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(seam->Last()->text,
             QStringLiteral("题库不能提供本次考试要求的“多选题”数量，\r\n无法进行考试！"));
    // The rows of earlier types, and of earlier entries of the failing type, are not removed by
    // the shortage.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(interimRows));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim where 题型='多选题'")),
             qint64(multiRows));
}

// Types are drawn out of order with different points. The build must then empty interim and write
// nine rows in the order single choice, true/false, multiple choice, numbered 1 to 9. Each row
// needs a 10-character code that decodes to the bank answer, a matching seal, and the bank row's
// ID.
void TestDrawing::buildGroupsNumbersAndSeals() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    for (const QString& type : {kSingleChoice, kTrueFalse, kMultipleChoice}) {
        AddBank({kSafety, type, kWorker, kEasy, 6, {}});
    }
    // Drawn out of the type order; the build groups them all the same.
    QVERIFY(Draw(kMultipleChoice, kSafety, QStringLiteral("职工:简单=3;"), 3));
    QVERIFY(Draw(kSingleChoice, kSafety, QStringLiteral("职工:简单=4;"), 2));
    QVERIFY(Draw(kTrueFalse, kSafety, QStringLiteral("职工:简单=2;"), 1.5));
    QVERIFY(Build());

    // Building moves the rows out of interim, leaving it empty.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
    CRecordset rows = Read(kExamDb, QStringLiteral("select 编号, 题型, 题干, 分值, 编码号, 备注, "
                                                   "试题ID from question order by rowid"));
    QCOMPARE(rows.GetRecordCount(), 9);
    const QStringList expectedTypes{kSingleChoice,   kSingleChoice,   kSingleChoice,
                                    kSingleChoice,   kTrueFalse,      kTrueFalse,
                                    kMultipleChoice, kMultipleChoice, kMultipleChoice};
    int number = 1;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext(), ++number) {
        QCOMPARE(rows.GetInt(QStringLiteral("编号")), qint64(number));
        QCOMPARE(rows.GetString(QStringLiteral("题型")), expectedTypes[number - 1]);
        const QString code = rows.GetString(QStringLiteral("编码号"));
        QCOMPARE(code.size(), 10);
        // The seal is checked against the test's own computation from the stored 分值 text and the
        // code.
        QCOMPARE(rows.GetString(QStringLiteral("备注")),
                 expected::QuestionSeal(rows.GetString(QStringLiteral("分值")), code));
        // The code carries the bank's answer, and the row names the bank row
        // it was drawn from.
        const CRecordset bank =
            Read(kQuestionsDb, QStringLiteral("select ID, 答案 from question where 题干=?"),
                 {rows.GetValue(QStringLiteral("题干"))});
        QCOMPARE(DecodeAnswer(code), bank.GetString(QStringLiteral("答案")));
        QCOMPARE(rows.GetInt(QStringLiteral("试题ID")), bank.GetInt(QStringLiteral("ID")));
    }
    // If the count fails, the empty optional yields default counts, which then fail the
    // comparisons.
    const TypeCounts counts = CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts());
    QCOMPARE(counts.single, 4);
    QCOMPARE(counts.judge, 2);
    QCOMPARE(counts.multi, 3);
}

// Lets QFETCH carry the two enums as data columns.
Q_DECLARE_METATYPE(DrawPurpose)
Q_DECLARE_METATYPE(DrawResult)

void TestDrawing::drawForPrint_data() {
    QTest::addColumn<DrawPurpose>("purpose");
    QTest::addColumn<int>("count");
    QTest::addColumn<DrawResult>("result");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("withPicture");
    QTest::addColumn<QString>("message");
    // The bank: 3 questions without picture and 2 with one.
    QTest::newRow("print takes only questions without picture")
        << DrawPurpose::Print << 3 << DrawResult::Drawn << 3 << 0 << QString();
    // Four are asked for but only three lack a picture, so the print draw falls short. Its message
    // has no CRLF and no closing line.
    QTest::newRow("print falls short where an exam would not")
        << DrawPurpose::Print << 4 << DrawResult::Shortage << 0 << 0
        << QStringLiteral("题库不能提供本次考试要求的“单选题”数量！");
    QTest::newRow("an exam draws pictured questions too")
        << DrawPurpose::Exam << 5 << DrawResult::Drawn << 5 << 2 << QString();
}

void TestDrawing::drawForPrint() {
    QFETCH(DrawPurpose, purpose);
    QFETCH(int, count);
    QFETCH(DrawResult, result);
    QFETCH(int, drawn);
    QFETCH(int, withPicture);
    QFETCH(QString, message);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 3, {}});
    // AddBank returns the ID of the first row it adds, so marking 图片 from that ID on gives a
    // picture to exactly the two later rows.
    const qint64 pictured = AddBank({kSafety, kSingleChoice, kWorker, kEasy, 2, {}});
    QVERIFY(
        Exec(kQuestionsDb, QStringLiteral("update question set 图片=ID where ID>=?"), {pictured}));

    CADOConn bank;
    CADOConn exam;
    QVERIFY(bank.Connect(kQuestionsDb) && exam.Connect(kExamDb));
    QString refusal;
    // Called directly, not through Draw, so even a shortage must neither show a notice nor end the
    // program; both are checked at the end.
    QCOMPARE(DrawTypeQuestions(bank, exam, kSingleChoice, kSafety,
                               QStringLiteral("职工:简单=%1;").arg(count), 2, purpose, &refusal),
             result);
    // Printing draws into tables of its own, never the exam's.
    const QString interim = WorkTablesFor(purpose).interim;
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from %1").arg(interim)), qint64(drawn));
    QCOMPARE(Count(kExamDb,
                   QStringLiteral("select count(*) from %1 where 图片 is not null").arg(interim)),
             qint64(withPicture));
    if (purpose == DrawPurpose::Print) {
        // For print, WorkTableRows must stay zero whatever the draw's result.
        QCOMPARE(WorkTableRows(), qint64(0));
    }
    QCOMPARE(refusal, message);
    QVERIFY(seam->shown.empty());
    QVERIFY(!seam->ended);
}

// Draws three of each type for print, out of type order, and builds for print. print_interim must
// end empty and print_question must hold nine rows numbered 1 to 9, grouped in kQuestionTypes
// order at 2 points each. Each row must keep the plain bank answer and bank ID, with null code,
// seal and picture.
void TestDrawing::buildForPrintKeepsPlainAnswers() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    for (const QString& type : {kSingleChoice, kTrueFalse, kMultipleChoice}) {
        AddBank({kSafety, type, kWorker, kEasy, 3, {}});
    }
    CADOConn bank;
    CADOConn exam;
    QVERIFY(bank.Connect(kQuestionsDb) && exam.Connect(kExamDb));
    for (const QString& type : {kMultipleChoice, kSingleChoice, kTrueFalse}) {
        QCOMPARE(DrawTypeQuestions(bank, exam, type, kSafety, QStringLiteral("职工:简单=3;"), 2,
                                   DrawPurpose::Print),
                 DrawResult::Drawn);
    }
    QVERIFY(BuildExamQuestions(exam, DrawPurpose::Print));

    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from print_interim")), qint64(0));
    QCOMPARE(WorkTableRows(), qint64(0));
    CRecordset rows =
        Read(kExamDb, QStringLiteral("select 编号, 题型, 题干, 答案, 编码号, 备注, 图片, 分值, "
                                     "试题ID from print_question order by rowid"));
    QCOMPARE(rows.GetRecordCount(), 9);
    int number = 1;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext(), ++number) {
        QCOMPARE(rows.GetInt(QStringLiteral("编号")), qint64(number));
        // With three per type, (number - 1) / 3 maps rows 1–3, 4–6 and 7–9 to the first, second
        // and third entries of kQuestionTypes.
        QCOMPARE(rows.GetString(QStringLiteral("题型")),
                 kQuestionTypes[static_cast<size_t>((number - 1) / 3)]);
        QCOMPARE(rows.GetDouble(QStringLiteral("分值")), 2.0);
        const CRecordset source =
            Read(kQuestionsDb, QStringLiteral("select ID, 答案 from question where 题干=?"),
                 {rows.GetValue(QStringLiteral("题干"))});
        QCOMPARE(rows.GetString(QStringLiteral("答案")), source.GetString(QStringLiteral("答案")));
        QCOMPARE(rows.GetInt(QStringLiteral("试题ID")), source.GetInt(QStringLiteral("ID")));
        QVERIFY(rows.IsNull(QStringLiteral("编码号")));
        QVERIFY(rows.IsNull(QStringLiteral("备注")));
        QVERIFY(rows.IsNull(QStringLiteral("图片")));
    }
}

void TestDrawing::questionWithoutAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("codeStored");
    // A '-' answer stores no code at all, so 编码号 is null.
    QTest::newRow("no answer") << QStringLiteral("-") << false;
    // An answer that is no answer value still gets a stored code, non-null but reading back empty.
    QTest::newRow("not an answer value") << QStringLiteral("BA") << true;
}

void TestDrawing::questionWithoutAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, codeStored);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddBank({kSafety, kMultipleChoice, kWorker, kEasy, 1, answer});
    QVERIFY(Draw(kMultipleChoice, kSafety, QStringLiteral("职工:简单=1;"), 4));
    QVERIFY(Build());
    const CRecordset row = Read(kExamDb, QStringLiteral("select 编码号, 备注 from question"));
    QCOMPARE(row.GetRecordCount(), 1);
    QCOMPARE(row.IsNull(QStringLiteral("编码号")), !codeStored);
    // GetString gives an empty string both for null and for an empty code, so this holds in either
    // row.
    QCOMPARE(row.GetString(QStringLiteral("编码号")), QString());
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             expected::QuestionSeal(QStringLiteral("4"), QString()));
    // No answer can be right.
    QVERIFY(StoreAnswer(*fixtures::Open(kExamDb), 1, QStringLiteral("AB")));
    QVERIFY(!ReviewMarks(*fixtures::Open(kExamDb)).value_or(std::vector<ReviewMark>()).at(0).right);
}

void TestDrawing::everyMatchingRowIsReachable() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    // 40000 rows, more than 32768, so a draw that could only reach the first 32768 positions would
    // be caught.
    constexpr int kBank = 40000;
    const qint64 firstId = AddBank({kSafety, kSingleChoice, kWorker, kEasy, kBank, {}});
    QCOMPARE(firstId, qint64(1));
    QVERIFY(Draw(kSingleChoice, kSafety, QStringLiteral("职工:简单=190;"), 1));

    // Stems end in the row's position: "…第<n>题"; ids are 1 … 40000.
    CRecordset rows = Read(kExamDb, QStringLiteral("select 题干 from interim"));
    QCOMPARE(rows.GetRecordCount(), 190);
    std::set<int> drawn;
    const QString head = QStringLiteral("安全单选题职工简单第");
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        QString stem = rows.GetString(QStringLiteral("题干"));
        QVERIFY(stem.startsWith(head));
        // Removing the head and the last character leaves just the position number.
        stem = stem.mid(head.size());
        stem.chop(1);
        drawn.insert(stem.toInt());
    }
    QCOMPARE(drawn.size(), size_t(190));
    QVERIFY(*drawn.begin() >= 1);
    QVERIFY(*drawn.rbegin() <= kBank);
    // With a generator limited to 32768 positions the chance of this failing
    // by luck is (32768/40000)^190, below 1e-16.
    QVERIFY(*drawn.rbegin() > 32768);
}

// An empty request gives an empty result, and RandomPermutation(7) holds each of 0 to 6 once. Over
// 30000 draws of 3 distinct indices from 10, each place in the result must take each value about
// equally often.
void TestDrawing::distinctIndicesAreUniform() {
    QVERIFY(RandomPermutation(0).empty());
    QVERIFY(RandomDistinctIndices(0, 3).empty());
    std::vector<int> all = RandomPermutation(7);
    std::sort(all.begin(), all.end());
    QCOMPARE(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // Every position as likely as every other, in every place of the result.
    constexpr int kN = 10;
    constexpr int kK = 3;
    constexpr int kTrials = 30000;
    // hits[i][v] counts how often value v came out at place i of the result.
    int hits[kK][kN] = {};
    for (int t = 0; t < kTrials; ++t) {
        const std::vector<int> picked = RandomDistinctIndices(kN, kK);
        QCOMPARE(int(picked.size()), kK);
        QCOMPARE(int(std::set<int>(picked.begin(), picked.end()).size()), kK);
        for (int i = 0; i < kK; ++i) {
            QVERIFY(picked[i] >= 0 && picked[i] < kN);
            ++hits[i][picked[i]];
        }
    }
    // Expected 3000 each, standard deviation about 52; the bounds are far
    // outside chance.
    for (int i = 0; i < kK; ++i) {
        for (int v = 0; v < kN; ++v) {
            QVERIFY2(
                hits[i][v] > 2600 && hits[i][v] < 3400,
                qPrintable(QStringLiteral("place %1 value %2: %3").arg(i).arg(v).arg(hits[i][v])));
        }
    }
}

QTEST_GUILESS_MAIN(TestDrawing)
#include "test_drawing.moc"
