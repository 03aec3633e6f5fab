// The score query: conditions, decoded cells, every seal it verifies and the
// hand-over of checked rows to the score sheet.

#include <QtTest>

#include "expected_seals.h"
#include "score_fixtures.h"
#include "scores/score_query.h"
#include "screen_fixture.h"
#include "temp_installation.h"

using namespace fixtures;
using namespace score_fixtures;

namespace {

// "姓名/部门/职务/考试名称" of every listed row.
QStringList Who(const std::vector<ResultRow>& rows) {
    // Joins the four identifying cells with '/', in listing order, to match the kZhang-style
    // constants.
    QStringList who;
    for (const ResultRow& row : rows) {
        who << QStringList{row.Cell(kResultNameColumn), row.Cell(kResultDepartmentColumn),
                           row.Cell(kResultJobColumn), row.Cell(kResultExamNameColumn)}
                   .join(QLatin1Char('/'));
    }
    return who;
}

// Opens its own connection to the personnel database on each call, as ListAll does.
ResultListing Query(const ScoreConditions& conditions) {
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    return QueryResults(personnel, conditions);
}

ResultListing ListAll() {
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    return ListAllResults(personnel);
}

// Rewrites the result seal of a row over what it holds now, so that only the
// check under test can catch the change.
void Reseal(qint64 id) {
    // Computes the expected result seal over the row as it stands after the break and writes it
    // into "32位码". The seal then holds, so only another check, such as the pass code, can report
    // the change.
    const CRecordset row =
        Read(kPersonnelDb, QStringLiteral("select * from ExamScore where ID=?"), {id});
    Exec(kPersonnelDb, QStringLiteral("update ExamScore set \"32位码\"=? where ID=?"),
         {expected::ResultSeal(row), id});
}

// A row in the listing's column layout: an empty first cell, then number, name, department, job,
// score, passed, duration, exam time, exam name, paper name and paper time.
ResultRow Row(const QString& name, const QString& examName, const QString& examTime,
              const QString& duration = QStringLiteral("00:10:00")) {
    ResultRow row;
    row.cells = QStringList{QString(),
                            QStringLiteral("1"),
                            name,
                            QStringLiteral("教务处"),
                            QStringLiteral("科员"),
                            QStringLiteral("8.0"),
                            QStringLiteral("是"),
                            duration,
                            examTime,
                            examName,
                            QStringLiteral("安全试卷"),
                            QStringLiteral("2026-03-01 08:15:00")};
    return row;
}

// The five standard results in Who's format, in the order ListAll returns them.
const QString kZhang = QStringLiteral("张三/教务处/科员/期中考试");
const QString kLi = QStringLiteral("李四/教务处/处长/期中考试");
const QString kWang = QStringLiteral("王五/财务处/科员/期中考试");
const QString kZhangFinal = QStringLiteral("张三/教务处/科员/期末考试");
const QString kZhangFinance = QStringLiteral("张三/财务处/会计/期末考试");

}  // namespace

// Checks the score query's conditions and outcomes, its decoded cells, each seal and code it
// verifies, and the rules for handing checked rows to the score sheet, against the five standard
// results.
class TestScoreQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }

    void query_data();
    void query();
    void emptyTable();
    void cellsAreDecoded();
    void brokenCodeStops_data();
    void brokenCodeStops();
    void examNames();
    void exportRules_data();
    void exportRules();
    void exportHandsOverLastRowAndDates();
    void sheetDataTravels();

private:
    ScreenFixture m_fixture;  // the five results of two exams
};

// The standard results are added once here; each test then starts from a fresh copy through init.
void TestScoreQuery::initTestCase() {
    Scene scene;
    scene.more = &AddStandardResults;
    QVERIFY(m_fixture.Prepare(scene));
}

// An empty condition is not used, and the conditions that are given must all match. The expected
// rows are in listing order.
void TestScoreQuery::query_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("exam");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("expected");

    const QString zhang = QStringLiteral("张三");
    const QString teaching = QStringLiteral("教务处");
    const QString finance = QStringLiteral("财务处");
    const QString clerk = QStringLiteral("科员");
    const QString midterm = QStringLiteral("期中考试");
    const QString final = QStringLiteral("期末考试");
    const int listed = int(ListOutcome::Listed);
    const QString none;

    QTest::newRow("name alone, over several exams")
        << zhang << none << none << none << listed
        << QStringList{kZhang, kZhangFinal, kZhangFinance};
    QTest::newRow("department") << none << teaching << none << none << listed
                                << QStringList{kZhang, kLi, kZhangFinal};
    QTest::newRow("job") << none << none << clerk << none << listed
                         << QStringList{kZhang, kWang, kZhangFinal};
    QTest::newRow("exam") << none << none << none << final << listed
                          << QStringList{kZhangFinal, kZhangFinance};
    QTest::newRow("name and department")
        << zhang << finance << none << none << listed << QStringList{kZhangFinance};
    QTest::newRow("name and job") << zhang << none << clerk << none << listed
                                  << QStringList{kZhang, kZhangFinal};
    QTest::newRow("name and exam")
        << zhang << none << none << midterm << listed << QStringList{kZhang};
    QTest::newRow("department and job")
        << none << teaching << QStringLiteral("处长") << none << listed << QStringList{kLi};
    QTest::newRow("department and exam")
        << none << finance << none << midterm << listed << QStringList{kWang};
    QTest::newRow("job and exam") << none << none << clerk << final << listed
                                  << QStringList{kZhangFinal};
    QTest::newRow("name, department, job")
        << zhang << teaching << clerk << none << listed << QStringList{kZhang, kZhangFinal};
    QTest::newRow("name, department, exam")
        << zhang << teaching << none << final << listed << QStringList{kZhangFinal};
    QTest::newRow("name, job, exam") << QStringLiteral("李四") << none << QStringLiteral("处长")
                                     << midterm << listed << QStringList{kLi};
    QTest::newRow("department, job, exam") << none << finance << QStringLiteral("会计") << final
                                           << listed << QStringList{kZhangFinance};
    QTest::newRow("all four") << QStringLiteral("王五") << finance << clerk << midterm << listed
                              << QStringList{kWang};
    QTest::newRow("nothing found") << zhang << none << QStringLiteral("处长") << none
                                   << int(ListOutcome::NotFound) << QStringList();
    // "张%" finds nothing because conditions are compared whole; it is not taken as a pattern.
    QTest::newRow("a condition is matched whole, not as a pattern")
        << QStringLiteral("张%") << none << none << none << int(ListOutcome::NotFound)
        << QStringList();
    // With no condition at all, the outcome is NoConditions rather than a full list.
    QTest::newRow("all conditions empty")
        << none << none << none << none << int(ListOutcome::NoConditions) << QStringList();
}

void TestScoreQuery::query() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    QFETCH(QString, exam);
    QFETCH(int, outcome);
    QFETCH(QStringList, expected);

    // Braced in the order name, department, job, exam.
    const ResultListing listing = Query({name, department, job, exam});
    QCOMPARE(int(listing.outcome), outcome);
    QCOMPARE(Who(listing.rows), expected);
}

void TestScoreQuery::emptyTable() {
    {
        // While this lives, queries see an empty installation; after the block they see the
        // fixture's five results again.
        const TempInstallation empty;
        QVERIFY(empty.IsValid());
        // Said before the missing conditions are.
        QCOMPARE(int(Query({}).outcome), int(ListOutcome::NoResults));
        QCOMPARE(int(Query({QStringLiteral("张三"), {}, {}, {}}).outcome),
                 int(ListOutcome::NoResults));
        // NoResults takes precedence over the missing conditions checked above.
        QCOMPARE(int(ListAll().outcome), int(ListOutcome::NoResults));
    }
    const ResultListing all = ListAll();
    QCOMPARE(int(all.outcome), int(ListOutcome::Listed));
    QCOMPARE(Who(all.rows), (QStringList{kZhang, kLi, kWang, kZhangFinal, kZhangFinance}));
}

void TestScoreQuery::cellsAreDecoded() {
    const ResultListing all = ListAll();
    QCOMPARE(all.rows.size(), size_t(5));
    // 李四 failed with 4 points; 张三 passed the final with 6.5.
    QCOMPARE(all.rows[1].cells,
             (QStringList{QString(), QStringLiteral("2"), QStringLiteral("李四"),
                          QStringLiteral("教务处"), QStringLiteral("处长"), QStringLiteral("4.0"),
                          QStringLiteral("否"), QStringLiteral("00:12:30"),
                          QStringLiteral("2026/05/02  09:30:00"), QStringLiteral("期中考试"),
                          kPaperName, QStringLiteral("2026-03-01 08:15:00")}));
    QCOMPARE(all.rows[3].Cell(kResultScoreColumn), QStringLiteral("6.5"));
    QCOMPARE(all.rows[3].Cell(kResultPassedColumn), QStringLiteral("是"));
}

void TestScoreQuery::brokenCodeStops_data() {
    QTest::addColumn<QString>("breakSql");
    // The row ID whose result seal is rewritten after the break, so the test reaches the pass code
    // check rather than the seal check.
    QTest::addColumn<qint64>("reseal");  // 0: leave the result seal as broken
    // Seals and count codes are verified over every result before any
    // listing; a pass code is read when its row is listed.
    QTest::addColumn<QString>("listedBy");  // a name that lists the row

    // The midterm has three results (张三, 李四, 王五), so a count code saying 2 no longer matches.
    QTest::newRow("count code")
        << QStringLiteral("update ExamArrange set 保存码='%1' where 考试名称='期中考试'")
               .arg(expected::CountCode(QStringLiteral("期中考试"), 2))
        << qint64(0) << QString();
    // Deleting one result leaves two midterm results while the stored count code still says three.
    QTest::newRow("count code: a result removed by hand")
        << QStringLiteral("delete from ExamScore where ID=2") << qint64(0) << QString();
    QTest::newRow("result seal: duration")
        << QStringLiteral("update ExamScore set 考试用时='00:01:00' where ID=2") << qint64(0)
        << QString();
    QTest::newRow("result seal: coded score")
        << QStringLiteral("update ExamScore set 判断码='%1' where ID=4")
               .arg(expected::CodedScore(10))
        << qint64(0) << QString();
    QTest::newRow("result seal: name")
        << QStringLiteral("update ExamScore set 姓名='赵六' where ID=1") << qint64(0) << QString();
    // The last row is verified as well as the others.
    QTest::newRow("result seal: the last row")
        << QStringLiteral("update ExamScore set 部门='后勤部' where ID=5") << qint64(0)
        << QString();
    // The pass code changes and the row is then resealed, so only the pass code check, run when
    // 张三's row is listed, can catch it.
    QTest::newRow("pass code: the last row")
        << QStringLiteral("update ExamScore set 数字码=数字码+1 where ID=5") << qint64(5)
        << QStringLiteral("张三");
    // The final has two results, so a count code saying 1 fails.
    QTest::newRow("count code of the last exam")
        << QStringLiteral("update ExamArrange set 保存码='%1' where 考试名称='期末考试'")
               .arg(expected::CountCode(QStringLiteral("期末考试"), 1))
        << qint64(0) << QString();
    QTest::newRow("pass code: another non-empty value")
        << QStringLiteral("update ExamScore set 数字码=数字码+1 where ID=3") << qint64(3)
        << QStringLiteral("王五");
    QTest::newRow("pass code of a result without seal")
        << QStringLiteral("update ExamScore set 数字码=7, \"32位码\"=null where ID=1") << qint64(0)
        << QStringLiteral("张三");
    QTest::newRow("result without its arrangement")
        << QStringLiteral("delete from ExamArrange where 考试名称='期末考试'") << qint64(0)
        << QString();
    // Every result is sealed in the transaction that writes it: a seal or
    // pass code that is not there was taken away by hand.
    QTest::newRow("result seal emptied, coded score raised")
        << QStringLiteral("update ExamScore set \"32位码\"=null, 判断码='%1' where ID=2")
               .arg(expected::CodedScore(10))
        << qint64(0) << QString();
    QTest::newRow("result seal an empty text")
        << QStringLiteral("update ExamScore set \"32位码\"='' where ID=1") << qint64(0)
        << QString();
    QTest::newRow("pass code emptied")
        << QStringLiteral("update ExamScore set 数字码=null where ID=5") << qint64(5)
        << QStringLiteral("张三");
    QTest::newRow("every result of an exam removed")
        << QStringLiteral("delete from ExamScore where 考试名称='期末考试'") << qint64(0)
        << QString();
    QTest::newRow("result moved to another exam number")
        << QStringLiteral("update ExamScore set 考试号=99 where ID=5") << qint64(0) << QString();
}

// The untouched data lists first, then the break is applied and, where given, the row resealed.
// Listing all must then report tampering. A pass code break is checked only through a query that
// lists its row, hence the early return.
void TestScoreQuery::brokenCodeStops() {
    QFETCH(QString, breakSql);
    QFETCH(qint64, reseal);
    QFETCH(QString, listedBy);

    QCOMPARE(int(ListAll().outcome), int(ListOutcome::Listed));
    QVERIFY(Exec(kPersonnelDb, breakSql));
    if (reseal > 0) {
        Reseal(reseal);
    }
    QCOMPARE(int(ListAll().outcome), int(ListOutcome::Tampered));
    if (!listedBy.isEmpty()) {
        QCOMPARE(int(Query({listedBy, {}, {}, {}}).outcome), int(ListOutcome::Tampered));
        return;
    }
    // The query verifies every result, not only the ones it finds.
    QCOMPARE(int(Query({QStringLiteral("王五"), {}, {}, {}}).outcome), int(ListOutcome::Tampered));
    // Empty conditions give Tampered rather than NoConditions: verification comes before the
    // conditions check.
    QCOMPARE(int(Query({}).outcome), int(ListOutcome::Tampered));
}

void TestScoreQuery::examNames() {
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    QStringList names = ResultExamNames(personnel);
    // Sorted so that only the set of exam names is compared, not their order.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("期中考试"), QStringLiteral("期末考试")}));
}

void TestScoreQuery::exportRules_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("checked");
    // 99 keeps every row in the first exam for the lists used here.
    QTest::addColumn<int>("secondExamFrom");  // rows from here belong to another exam
    QTest::addColumn<int>("outcome");

    // twenty holds rows 0 to 19 and twentyOne rows 0 to 20; one row more than twenty is refused.
    QList<int> twenty;
    QList<int> twentyOne;
    for (int i = 0; i < 21; ++i) {
        twentyOne << i;
        if (i < 20) {
            twenty << i;
        }
    }
    QTest::newRow("empty list") << 0 << QList<int>{} << 99 << int(ExportOutcome::EmptyList);
    QTest::newRow("nothing checked") << 3 << QList<int>{} << 99 << int(ExportOutcome::NoneChecked);
    QTest::newRow("one row") << 3 << QList<int>{1} << 99 << int(ExportOutcome::Exported);
    QTest::newRow("20 rows of one exam") << 25 << twenty << 99 << int(ExportOutcome::Exported);
    QTest::newRow("21 rows of one exam") << 25 << twentyOne << 99 << int(ExportOutcome::TooMany);
    QTest::newRow("rows of two exams")
        << 4 << QList<int>{0, 3} << 2 << int(ExportOutcome::MixedExams);
    // Row 20 belongs to the final, so MixedExams is reported ahead of TooMany.
    QTest::newRow("21 rows of two exams: the exams are said first")
        << 25 << twentyOne << 20 << int(ExportOutcome::MixedExams);
    QTest::newRow("unchecked rows of another exam do not matter")
        << 4 << QList<int>{0, 1} << 2 << int(ExportOutcome::Exported);
}

void TestScoreQuery::exportRules() {
    QFETCH(int, rows);
    QFETCH(QList<int>, checked);
    QFETCH(int, secondExamFrom);
    QFETCH(int, outcome);

    std::vector<ResultRow> list;
    std::vector<bool> marks(size_t(rows), false);
    for (int i = 0; i < rows; ++i) {
        list.push_back(
            Row(QStringLiteral("考生%1").arg(i),
                i < secondExamFrom ? QStringLiteral("期中考试") : QStringLiteral("期末考试"),
                QStringLiteral("2026/05/02  09:30:00")));
    }
    for (int i : checked) {
        marks[size_t(i)] = true;
    }
    ScoreSheetData data;
    // The third argument says whether durations go to the sheet; here they do.
    QCOMPARE(int(CollectSheetData(list, marks, true, &data)), outcome);
    if (outcome == int(ExportOutcome::Exported)) {
        QCOMPARE(data.RowCount(), int(checked.size()));
        QStringList names;
        for (int i : checked) {
            names << QStringLiteral("考生%1;").arg(i);
        }
        // Every name ends with ';'; checking only row 1 gives "考生1;".
        QCOMPARE(data.names, names.join(QString()));
    } else {
        // Every refusal has a text for the user and leaves the collected names empty.
        QVERIFY(!ExportRefusalText(ExportOutcome(outcome)).isEmpty());
        QCOMPARE(data.names, QString());
    }
}

// Rows 0 and 2 are checked. The paper name and time come from the last checked row, 丙, whose
// values differ from the others.
void TestScoreQuery::exportHandsOverLastRowAndDates() {
    std::vector<ResultRow> list{
        Row(QStringLiteral("甲"), QStringLiteral("期中考试"),
            QStringLiteral("2026/05/02  09:30:00"), QStringLiteral("00:10:00")),
        Row(QStringLiteral("乙"), QStringLiteral("期中考试"),
            QStringLiteral("2026/05/03  14:00:00"), QStringLiteral("00:20:00")),
        Row(QStringLiteral("丙"), QStringLiteral("期中考试"),
            QStringLiteral("2026/05/04  08:00:00"), QStringLiteral("00:30:00"))};
    list[2].cells[kResultPaperNameColumn] = QStringLiteral("补考试卷");
    list[2].cells[kResultPaperTimeColumn] = QStringLiteral("2026-04-01 10:00:00");

    ScoreSheetData data;
    QCOMPARE(int(CollectSheetData(list, {true, false, true}, true, &data)),
             int(ExportOutcome::Exported));
    QCOMPARE(data.names, QStringLiteral("甲;丙;"));
    QCOMPARE(data.departments, QStringLiteral("教务处;教务处;"));
    QCOMPARE(data.jobs, QStringLiteral("科员;科员;"));
    QCOMPARE(data.scores, QStringLiteral("8.0;8.0;"));
    QCOMPARE(data.passed, QStringLiteral("是;是;"));
    QCOMPARE(data.durations, QStringLiteral("00:10:00;00:30:00;"));
    QCOMPARE(data.dates, QStringLiteral("2026/05/02;2026/05/04;"));
    QCOMPARE(data.examName, QStringLiteral("期中考试"));
    QCOMPARE(data.paperName, QStringLiteral("补考试卷"));
    QCOMPARE(data.paperTime, QStringLiteral("2026-04-01 10:00:00"));

    // Without 显示考试用时 the sheet gets no durations though the list has them.
    QCOMPARE(int(CollectSheetData(list, {true, true, false}, false, &data)),
             int(ExportOutcome::Exported));
    QCOMPARE(data.durations, QString());
    // The same data is reused, and dates are replaced rather than appended: rows 0 and 1 give
    // exactly two dates.
    QCOMPARE(data.dates, QStringLiteral("2026/05/02;2026/05/03;"));

    // The date is the first ten bytes, counted in GBK: never half a character.
    QCOMPARE(LeadingGbkBytes(QStringLiteral("2026/05/02  09:30:00"), 10),
             QStringLiteral("2026/05/02"));
    // Each of these characters takes two GBK bytes, so ten bytes hold five of them.
    QCOMPARE(LeadingGbkBytes(QStringLiteral("二〇二六年五月二日"), 10),
             QStringLiteral("二〇二六年"));
    // "202年5月2" takes 3+2+1+2+1 = 9 bytes, and adding 日 would make 11, so the cut stops before it
    // rather than at half a character.
    QCOMPARE(LeadingGbkBytes(QStringLiteral("202年5月2日"), 10), QStringLiteral("202年5月2"));
}

void TestScoreQuery::sheetDataTravels() {
    ScoreSheetData data;
    data.names = QStringLiteral("甲;乙;");
    data.departments = QStringLiteral("a;b;");
    data.jobs = QStringLiteral("c;d;");
    data.scores = QStringLiteral("1.0;2.0;");
    data.passed = QStringLiteral("是;否;");
    data.dates = QStringLiteral("2026/05/02;2026/05/03;");
    data.examName = QStringLiteral("期中考试");
    data.paperName = QStringLiteral("安全试卷");
    data.paperTime = QStringLiteral("2026-03-01 08:15:00");
    // Round trips through the argument form: the fields survive, two names give two rows, and the
    // empty durations stay empty.
    const ScoreSheetData back = ScoreSheetData::FromArgs(data.ToArgs());
    QCOMPARE(back.ToArgs(), data.ToArgs());
    QCOMPARE(back.RowCount(), 2);
    QCOMPARE(back.durations, QString());
}

// Runs without a GUI, since these checks call the query functions directly rather than through
// screens.
QTEST_GUILESS_MAIN(TestScoreQuery)
#include "test_score_query.moc"
