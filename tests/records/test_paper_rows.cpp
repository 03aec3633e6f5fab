// The paper row writer: rule strings, sealed paper and section rows, and the
// summary row of a multi-subject paper.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "expected_seals.h"
#include "records/paper_rows.h"
#include "scripted_seam.h"
#include "temp_installation.h"

namespace {

// Examinee category used by every rule entry that OneEntry builds, so each single-entry rule reads
// "职工:<type>=<count>;".
const QString kWorker = QStringLiteral("职工");
// Creation time stored as given in every row that Row builds. sealedRow reads it back unchanged
// and feeds it into the seal, so the seal of each case can be predicted.
const QString kCreated = QStringLiteral("2030/04/28 09:15:00");

// Builds a group of one entry, kWorker with count easy questions at the given points each. For
// example OneEntry(5, 2) contributes 5 questions and 10 points.
PaperGroup OneEntry(int count, double points) {
    // A zero count gives the default group, with empty rule and points texts, rather than an entry
    // of zero questions. sealedRow relies on this when it expects an empty 单选分值 for single == 0.
    if (count == 0) {
        return {};
    }
    return MakePaperGroup({RuleEntry{kWorker, {RulePair{kEasy, count}}}}, points);
}

// Every row built here shares kCreated, so only name, mode, subject and the three groups vary
// between cases.
PaperRow Row(const QString& name, const QString& mode, const QString& subject,
             const PaperGroup& single, const PaperGroup& judge, const PaperGroup& multi) {
    return PaperRow{name, mode, subject, single, judge, multi, kCreated};
}

}  // namespace

class TestPaperRows : public QObject {
    Q_OBJECT

private slots:
    void ruleString_data();
    void ruleString();
    void texts();
    void sealedRow_data();
    void sealedRow();
    void sealOfTheFormulaHolds_data();
    void sealOfTheFormulaHolds();
    void numbersPerTable();
    void multiSubjectSummary_data();
    void multiSubjectSummary();
    void onlyTheThreeModesAreDrawn_data();
    void onlyTheThreeModesAreDrawn();
};

// One case for the rule composer, checked against a group made from fixed entries with 2 points
// each.
void TestPaperRows::ruleString_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("points");
    QTest::addColumn<double>("total");

    // Entries 职工 简单 5, 职工 中等 3, 学生 简单 2: the newest pair first.
    QTest::newRow("composer's example")
        << QStringLiteral("职工:中等=3,简单=5;学生:简单=2;") << 10 << QStringLiteral("2.0") << 20.0;
}

// The expected rule lists each examinee group once with ';' after it, and the group's pairs in the
// order given. count sums all pairs (3 + 5 + 2 = 10), total is count × points (10 × 2 = 20.0), and
// points is the PointsText of 2.
void TestPaperRows::ruleString() {
    QFETCH(QString, rule);
    QFETCH(int, count);
    QFETCH(QString, points);
    QFETCH(double, total);
    const std::vector<RuleEntry> entries{
        {kWorker, {{QStringLiteral("中等"), 3}, {kEasy, 5}}},
        {QStringLiteral("学生"), {{kEasy, 2}}},
    };
    const PaperGroup group = MakePaperGroup(entries, 2);
    QCOMPARE(group.rule, rule);
    QCOMPARE(group.count, count);
    QCOMPARE(group.points, points);
    QCOMPARE(group.total, total);
    // A type without entries is empty and zero.
    const PaperGroup none = MakePaperGroup({}, 2);
    QVERIFY(none.rule.isEmpty() && none.points.isEmpty());
    QCOMPARE(none.count, 0);
    QCOMPARE(none.total, 0.0);
}

void TestPaperRows::texts() {
    // Points always carry one decimal: a whole number gains ".0" and a half keeps its digit.
    QCOMPARE(PointsText(2), QStringLiteral("2.0"));
    QCOMPARE(PointsText(2.5), QStringLiteral("2.5"));
    // Every date and time part is zero-padded, so 8 April 09:05:07 becomes "2030/04/08 09:05:07",
    // the same shape as kCreated.
    QCOMPARE(PaperTimeText(QDateTime(QDate(2030, 4, 8), QTime(9, 5, 7))),
             QStringLiteral("2030/04/08 09:05:07"));
}

// fullScore is single × 2 + judge × 1 with one decimal, and total is single + judge. For example 5
// × 2 + 10 × 1 = 20.0 over 15 questions, and 2 × 2 + 0 = 4.0 over 2.
void TestPaperRows::sealedRow_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("judge");
    QTest::addColumn<QString>("fullScore");
    QTest::addColumn<QString>("total");

    QTest::newRow("single subject, full score 20.0")
        << kPaperTable << kModeSingleSubject << QStringLiteral("安全") << 5 << 10
        << QStringLiteral("20.0") << QStringLiteral("15");
    // The all-subjects mode is stored with kNoSubject as its subject, and a zero judge count
    // leaves the judge type out of the row.
    QTest::newRow("all subjects") << kPaperTable << kModeAllSubjects << kNoSubject << 2 << 0
                                  << QStringLiteral("4.0") << QStringLiteral("2");
    QTest::newRow("only true/false") << kPaperTable << kModeSingleSubject << QStringLiteral("消防")
                                     << 0 << 3 << QStringLiteral("3.0") << QStringLiteral("3");
    // The section table takes the same columns as the paper table, here with the multi-subject
    // mode.
    QTest::newRow("section") << kSectionTable << kModeMultiSubject << QStringLiteral("安全") << 1
                             << 1 << QStringLiteral("3.0") << QStringLiteral("2");
}

void TestPaperRows::sealedRow() {
    QFETCH(QString, table);
    QFETCH(QString, mode);
    QFETCH(QString, subject);
    QFETCH(int, single);
    QFETCH(int, judge);
    QFETCH(QString, fullScore);
    QFETCH(QString, total);

    // A fresh installation per case means each table starts empty, so the appended row is numbered
    // 1.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    const PaperRow row = Row(QStringLiteral("试卷一"), mode, subject, OneEntry(single, 2),
                             OneEntry(judge, 1), PaperGroup());
    // AppendPaperRow returns the 编号 it gave the new row.
    QCOMPARE(AppendPaperRow(conn, table, row), 1);

    const CRecordset rs = conn.Query(QStringLiteral("select * from %1").arg(table));
    QCOMPARE(rs.GetRecordCount(), 1);
    QCOMPARE(rs.GetInt(QStringLiteral("编号")), qint64(1));
    QCOMPARE(rs.GetString(QStringLiteral("满分")), fullScore);
    QCOMPARE(rs.GetString(QStringLiteral("总题数")), total);
    QCOMPARE(rs.GetString(QStringLiteral("科目")), subject);
    QCOMPARE(rs.GetString(QStringLiteral("创建时间")), kCreated);
    // The single-choice points text is stored only when that type has questions.
    QCOMPARE(rs.GetString(QStringLiteral("单选分值")), single ? QStringLiteral("2.0") : QString());
    // The judge count and total are stored as numbers: judge questions at 1 point each make 判断总分
    // equal the judge count.
    QCOMPARE(rs.GetInt(QStringLiteral("判断题数")), qint64(judge));
    QCOMPARE(rs.GetDouble(QStringLiteral("判断总分")), double(judge));
    // The default multi group leaves 多选题 empty.
    QCOMPARE(rs.GetString(QStringLiteral("多选题")), QString());
    // The seal over the texts as stored, and over the texts this row was
    // made of, in the formula's order.
    QCOMPARE(rs.GetString(QStringLiteral("备注")), expected::PaperSeal(rs));
    // The seal is the MD5 of the GBK text made by joining, in this order, name, mode, the single,
    // judge and multi rules each followed by its points, then subject, total, full score and
    // creation time.
    QCOMPARE(rs.GetString(QStringLiteral("备注")),
             Md5OfGbk(row.name + row.mode + row.single.rule + row.single.points + row.judge.rule +
                      row.judge.points + row.multi.rule + row.multi.points + subject + total +
                      fullScore + kCreated));
}

// One unchanged row, one row per sealed column overwritten with "9", and one row with two rules
// swapped. Only the unchanged row may pass the check.
void TestPaperRows::sealOfTheFormulaHolds_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("as sealed") << QString() << QString();
    // These twelve columns are the twelve texts of the seal formula. "9" differs from each text in
    // this row, so every overwrite changes the joined text.
    for (const char* column : {"名称", "科目选项", "单选题", "单选分值", "判断题", "判断分值",
                               "多选题", "多选分值", "科目", "总题数", "满分", "创建时间"}) {
        QTest::newRow(column) << QString::fromUtf8(column) << QStringLiteral("9");
    }
    // Two fields that trade places give another text.
    QTest::newRow("rules of two types swapped") << QStringLiteral("swap") << QString();
}

void TestPaperRows::sealOfTheFormulaHolds() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // A row written and sealed here, by the formula alone.
    const QStringList texts{"试卷一", "单科", "职工:简单=2;", "2.0", "职工:简单=3;", "1.0",
                            "",       "",     "安全",         "5",   "7.0",          kCreated};
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    // The row is inserted by hand with the seal computed over the joined texts, so the check does
    // not depend on AppendPaperRow. 总题数 goes in as the integer 5, so PaperSealHolds must read it
    // back as "5" for the unchanged row to pass.
    QVERIFY(conn.Execute(
        QStringLiteral("insert into exampaper (编号, 名称, 科目选项, 单选题, 单选分值, 判断题, "
                       "判断分值, 多选题, 多选分值, 科目, 总题数, 满分, 创建时间, 备注) "
                       "values (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8],
         texts[9].toInt(), texts[10], texts[11], Md5OfGbk(texts.join(QString()))}));
    // SQL reads the old values on the right side of an UPDATE, so the two rule columns really
    // trade places. The joined text changes because the two rules differ ("简单=2" against "简单=3").
    if (column == QLatin1String("swap")) {
        QVERIFY(conn.Execute(QStringLiteral("update exampaper set 单选题=判断题, 判断题=单选题")));
    } else if (!column.isEmpty()) {
        QVERIFY(conn.Execute(QStringLiteral("update exampaper set %1=?").arg(column), {value}));
    }
    const CRecordset rs = conn.Query(QStringLiteral("select * from exampaper"));
    // PaperSealHolds must be true for the unchanged row only.
    QCOMPARE(PaperSealHolds(rs), column.isEmpty());
}

// Numbers are counted per table: two section rows get 1 and 2, and the first paper row still gets
// 1.
void TestPaperRows::numbersPerTable() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    const PaperRow row = Row(QStringLiteral("甲"), kModeMultiSubject, QStringLiteral("安全"),
                             OneEntry(1, 1), PaperGroup(), PaperGroup());
    QCOMPARE(AppendPaperRow(conn, kSectionTable, row), 1);
    QCOMPARE(AppendPaperRow(conn, kSectionTable, row), 2);
    QCOMPARE(AppendPaperRow(conn, kPaperTable, row), 1);
    // Only the two paper tables are written.
    QCOMPARE(AppendPaperRow(conn, QStringLiteral("question"), row), -1);
    QCOMPARE(conn.Query(QStringLiteral("select count(*) as n from question"))
                 .GetInt(QStringLiteral("n")),
             qint64(0));
}

// When both sections give judge questions the same points the summary keeps that text. When they
// differ, 判断分值 stays empty and the warning is collected.
void TestPaperRows::multiSubjectSummary_data() {
    QTest::addColumn<double>("secondJudgePoints");
    QTest::addColumn<QString>("judgePoints");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("shared points") << 1.0 << QStringLiteral("1.0") << QStringList();
    QTest::newRow("points differ")
        << 1.5 << QString() << QStringList{QStringLiteral("判断分值不统一！")};
}

void TestPaperRows::multiSubjectSummary() {
    QFETCH(double, secondJudgePoints);
    QFETCH(QString, judgePoints);
    QFETCH(QStringList, messages);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // The scripted seam records what would be shown. Its shown list is checked empty below, so a
    // points mismatch reaches the caller only through the warnings list.
    ScopedScriptedSeam seam;
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    const QString name = QStringLiteral("综合试卷");
    // Another paper first, so that the summary row is not the first row.
    QCOMPARE(AppendPaperRow(conn, kPaperTable,
                            Row(QStringLiteral("单科卷"), kModeSingleSubject,
                                QStringLiteral("安全"), OneEntry(1, 1), {}, {})),
             1);
    // Two sections of one paper: 安全 with 2 single at 2 points and 3 judge at 1, and 消防 with 1
    // single at 2 and 2 judge at secondJudgePoints.
    QCOMPARE(AppendPaperRow(conn, kSectionTable,
                            Row(name, kModeMultiSubject, QStringLiteral("安全"), OneEntry(2, 2),
                                OneEntry(3, 1), PaperGroup())),
             1);
    QCOMPARE(AppendPaperRow(conn, kSectionTable,
                            Row(name, kModeMultiSubject, QStringLiteral("消防"), OneEntry(1, 2),
                                OneEntry(2, secondJudgePoints), PaperGroup())),
             2);
    QStringList warnings;
    // The summary goes to the paper table after the unrelated paper, so it is numbered 2. The
    // warnings pointer receives any mismatch messages.
    QCOMPARE(
        AppendMultiSubjectSummary(conn, name, QStringLiteral("2030/04/29 10:00:00"), &warnings), 2);
    QCOMPARE(warnings, messages);
    QVERIFY(seam->shown.empty());

    const CRecordset rs =
        conn.Query(QStringLiteral("select * from exampaper where 名称=?"), {name});
    QCOMPARE(rs.GetRecordCount(), 1);
    QCOMPARE(rs.GetInt(QStringLiteral("编号")), qint64(2));
    QCOMPARE(rs.GetString(QStringLiteral("科目")), QStringLiteral("不定"));
    QCOMPARE(rs.GetString(QStringLiteral("科目选项")), QStringLiteral("多科"));
    // The summary rule names the number of subjects and the summed questions, here 2 subjects and
    // 2 + 1 = 3.
    QCOMPARE(rs.GetString(QStringLiteral("单选题")), QStringLiteral("单选题包含2个科目,3个题目"));
    QCOMPARE(rs.GetString(QStringLiteral("单选分值")), QStringLiteral("2.0"));
    // Judge questions sum as 3 + 2 = 5.
    QCOMPARE(rs.GetString(QStringLiteral("判断题")), QStringLiteral("判断题包含2个科目,5个题目"));
    QCOMPARE(rs.GetString(QStringLiteral("判断分值")), judgePoints);
    QCOMPARE(rs.GetString(QStringLiteral("多选题")), QString());
    QCOMPARE(rs.GetString(QStringLiteral("多选分值")), QString());
    QCOMPARE(rs.GetInt(QStringLiteral("单选题数")), qint64(3));
    QCOMPARE(rs.GetInt(QStringLiteral("判断题数")), qint64(5));
    QCOMPARE(rs.GetInt(QStringLiteral("总题数")), qint64(8));
    // Full score sums every section's points: 3 single × 2 = 6, 安全 judge 3 × 1 = 3, and 消防 judge 2
    // × p. So p = 1.0 gives 11.0 and p = 1.5 gives 12.0.
    const double full = 6 + 3 + 2 * secondJudgePoints;
    QCOMPARE(rs.GetString(QStringLiteral("满分")), QString::asprintf("%.1f", full));
    // The summary row is written without a seal.
    QVERIFY(rs.IsNull(QStringLiteral("备注")));
    QCOMPARE(rs.GetString(QStringLiteral("创建时间")), QStringLiteral("2030/04/29 10:00:00"));
    // A paper name with no section rows gives -1. The warnings argument may be left out.
    QCOMPARE(AppendMultiSubjectSummary(conn, QStringLiteral("没有的试卷"), kCreated), -1);
}

QTEST_GUILESS_MAIN(TestPaperRows)
#include "test_paper_rows.moc"

void TestPaperRows::onlyTheThreeModesAreDrawn_data() {
    // The mode must match an accepted word exactly. A different word, an empty text or a trailing
    // blank makes the paper count as tampered.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    const int ok = int(PaperDrawJobs::Status::Ok);
    const int tampered = int(PaperDrawJobs::Status::Tampered);
    QTest::newRow("单科") << QStringLiteral("单科") << ok;
    QTest::newRow("全科") << QStringLiteral("全科") << ok;
    QTest::newRow("another word") << QStringLiteral("双科") << tampered;
    QTest::newRow("emptied") << QString() << tampered;
    QTest::newRow("with a blank") << QStringLiteral("单科 ") << tampered;
}

// The seal is computed over the edited mode, so it holds and only the mode decides the status.
void TestPaperRows::onlyTheThreeModesAreDrawn() {
    QFETCH(QString, mode);
    QFETCH(int, status);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // Sealed by the formula over the mode as edited: only the mode is wrong.
    const QStringList texts{"试卷一", mode, "职工:简单=2;", "2.0", "",    "",
                            "",       "",   "安全",         "2",   "4.0", kCreated};
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    QVERIFY(conn.Execute(
        QStringLiteral("insert into exampaper (编号, 名称, 科目选项, 单选题, 单选分值, 判断题, "
                       "判断分值, 多选题, 多选分值, 科目, 总题数, 满分, 创建时间, 备注) "
                       "values (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8],
         texts[9].toInt(), texts[10], texts[11], Md5OfGbk(texts.join(QString()))}));
    // ReadPaperDrawJobs finds the paper by its name.
    const PaperDrawJobs jobs = ReadPaperDrawJobs(conn, QStringLiteral("试卷一"));
    QCOMPARE(int(jobs.status), status);
    // An accepted paper yields one job for its single group. A tampered paper yields no jobs.
    QCOMPARE(jobs.jobs.size(), size_t(status == int(PaperDrawJobs::Status::Ok) ? 1 : 0));
}
