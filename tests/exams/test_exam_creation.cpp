// Creating an exam without the screen: the form's checks in their order, the
// save, the codes it writes and a save that fails half-way.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "exams/exam_creation.h"
#include "fixtures.h"
#include "kelvo_build_settings.h"
#include "md5_of_gbk.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Every examinee these tests add belongs to this department and job.
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// Builds a form that CheckNewExamForm accepts as it stands. It has a 45-minute limit and pass mark
// 8 under full score 12.0. It runs from 2030-05-02 08:30 to 2030-05-09 17:05 on the paper 安全试卷.
// Each test overrides only the field it means to break.
NewExamForm Form(const QString& name, const QString& paper = QStringLiteral("安全试卷")) {
    NewExamForm form;
    form.examName = name;
    form.timeLimit = QStringLiteral("45");
    form.passMark = QStringLiteral("8");
    form.fullScore = QStringLiteral("12.0");
    form.paperName = paper;
    form.startDate = QDate(2030, 5, 2);
    form.startTime = QTime(8, 30);
    form.endDate = QDate(2030, 5, 9);
    form.endTime = QTime(17, 5);
    return form;
}

// Adds one examinee per name and returns them as participants in the given order. Each participant
// carries the eid that AddExaminee returned, which the code checks later multiply.
std::vector<Participant> People(const QStringList& names) {
    std::vector<Participant> people;
    for (const QString& name : names) {
        people.push_back({name, kDepartment, kJob, AddExaminee(name, kDepartment, kJob)});
    }
    return people;
}

}  // namespace

// init gives every test a new TempInstallation and cleanup drops it, so rows written by one test
// are gone before the next starts.
class TestExamCreation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formRefusalsInOrder_data();
    void formRefusalsInOrder();
    void badDatesAreRefused();
    void saveRefusals_data();
    void saveRefusals();
    void savedRowsCarryTheirCodes();
    void participantsContinueTheNumbers();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void participantsWrittenWhole();
    void paperList();
    void fullScoreOfEachKindOfPaper();

private:
    // Lives for one test only; cleanup resets it before the next init builds another.
    std::unique_ptr<TempInstallation> m_installation;
};

// A failing QVERIFY here skips the test rather than running it against a broken installation.
void TestExamCreation::init() {
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
}

void TestExamCreation::cleanup() {
    m_installation.reset();
}

// The last column is the refusal CheckNewExamForm should return. An empty string means the form is
// accepted.
void TestExamCreation::formRefusalsInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("refusal");
    // Each row breaks every field from its own on, so only the first counts.
    QTest::newRow("name") << ""
                          << ""
                          << ""
                          << ""
                          << "请输入考试名称！";
    // The name is filled and the rest left empty, so the time-limit refusal is the first one
    // reached.
    QTest::newRow("time limit") << "期中"
                                << ""
                                << ""
                                << ""
                                << "请输入答题时限！";
    const QString badLimit = QStringLiteral("答题时限必须是1到1440之间的整数（分钟）！");
    // These cover zero, negative, one past 1440, a value beyond 32 bits, letters, a trailing unit,
    // an exponent and nan. Each gets the same refusal, so only a plain integer from 1 to 1440 gets
    // past. Pass mark 6 and full score 12.0 are valid, so the limit alone decides.
    for (const char* limit : {"0", "-5", "1441", "99999999999", "abc", "30分", "1e3", "nan"}) {
        QTest::addRow("time limit %s", limit) << "期中" << limit << "6"
                                              << "12.0" << badLimit;
    }
    // 1440 itself is accepted: the upper bound is inclusive.
    QTest::newRow("time limit at its bound") << "期中"
                                             << "1440"
                                             << "6"
                                             << "12.0"
                                             << "";
    QTest::newRow("pass mark") << "期中"
                               << "30"
                               << ""
                               << ""
                               << "请输入合格分数！";
    const QString badPass = QStringLiteral("合格分数必须是数字，例如 60 或 59.5！");
    // Letters, nan, inf, a negative, a decimal comma, an exponent and a lone point are all refused
    // as a pass mark.
    for (const char* pass : {"abc", "nan", "inf", "-1", "6,5", "1e1", "."}) {
        QTest::addRow("pass mark %s", pass) << "期中"
                                            << "30" << pass << "12.0" << badPass;
    }
    // A decimal point in the pass mark is allowed.
    QTest::newRow("pass mark with a point") << "期中"
                                            << "30"
                                            << "7.5"
                                            << "12.0"
                                            << "";
    // The paper name is still 安全试卷 from Form, yet the refusal asks for a paper. The check
    // therefore goes by the empty full score, not the paper name.
    QTest::newRow("paper") << "期中"
                           << "30"
                           << "13"
                           << ""
                           << "请选择试卷！";
    // 13 against 12.0 is refused; the next two rows show that equal and lower pass marks are
    // accepted.
    QTest::newRow("pass above full") << "期中"
                                     << "30"
                                     << "13"
                                     << "12.0"
                                     << "合格分数不能大于满分！";
    QTest::newRow("pass equal to full") << "期中"
                                        << "30"
                                        << "12"
                                        << "12.0"
                                        << "";
    QTest::newRow("pass below full") << "期中"
                                     << "30"
                                     << "6"
                                     << "12.5"
                                     << "";
}

// Only the four fetched fields are overridden. The dates stay valid, so the refusal comes from
// these fields alone.
void TestExamCreation::formRefusalsInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, limit);
    QFETCH(QString, pass);
    QFETCH(QString, full);
    QFETCH(QString, refusal);
    NewExamForm form = Form(name);
    form.timeLimit = limit;
    form.passMark = pass;
    form.fullScore = full;
    QCOMPARE(CheckNewExamForm(form), refusal);
}

// Checks an invalid start date and then an invalid end time of 25:00. It then shows that
// SaveNewExam refuses the bad form on its own, without CheckNewExamForm being called first.
void TestExamCreation::badDatesAreRefused() {
    NewExamForm form = Form(QStringLiteral("期中"));
    form.startDate = QDate();
    QCOMPARE(CheckNewExamForm(form), QStringLiteral("开始时间无效，请重新选择！"));
    form = Form(QStringLiteral("期中"));
    form.endTime = QTime(25, 0);
    QCOMPARE(CheckNewExamForm(form), QStringLiteral("结束时间无效，请重新选择！"));
    // Nothing is written.
    const std::vector<Participant> people = People({QStringLiteral("乙")});
    // The snapshot is taken after the examinee is added, so any difference would come from the
    // save alone.
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QVERIFY(!SaveNewExam(conn, form, people).Saved());
    QCOMPARE(DumpAll(), before);
}

// An empty paper column means no paper is chosen, and a false people column means no participant
// is passed.
void TestExamCreation::saveRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("people");
    QTest::addColumn<QString>("message");
    // This row has no paper and nobody, yet the name refusal wins, so the name is checked before
    // paper and participants. The name clashes with the exam saveRefusals adds first.
    QTest::newRow("name in use") << "期中考试"
                                 << "" << false << "您输入的考试名称已存在！";
    QTest::newRow("no paper") << "期末考试"
                              << "" << true << "请选取考卷和考生！";
    QTest::newRow("nobody") << "期末考试"
                            << "安全试卷" << false << "请选取考卷和考生！";
    // The trailing blank is not trimmed before the name is compared, so this name counts as new
    // and the save succeeds.
    QTest::newRow("a trailing blank makes a new name") << "期中考试 "
                                                       << "安全试卷" << true << "考试创建成功!";
}

// Every row starts with 期中考试 already saved, with 甲 as its participant.
void TestExamCreation::saveRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, paper);
    QFETCH(bool, people);
    QFETCH(QString, message);
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(0), TimeText(60),
            People({QStringLiteral("甲")}));
    const std::vector<Participant> chosen =
        people ? People({QStringLiteral("乙")}) : std::vector<Participant>();
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const SaveExamResult result = SaveNewExam(conn, Form(name, paper), chosen);
    QCOMPARE(result.message, message);
    // Saved() must be true exactly when the success message comes back.
    QCOMPARE(result.Saved(), message == QStringLiteral("考试创建成功!"));
    // Only a refusal is required to leave the database as it was; a success has written rows.
    if (!result.Saved()) {
        QCOMPARE(DumpAll(), before);
    }
}

// Saves three participants into an empty installation and checks every column the save writes,
// including the codes and seals.
void TestExamCreation::savedRowsCarryTheirCodes() {
    const std::vector<Participant> people =
        People({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const QString name = QStringLiteral("安全考试");
    const SaveExamResult result = SaveNewExam(conn, Form(name), people);
    QCOMPARE(result.message, QStringLiteral("考试创建成功!"));

    // These are the Form dates in the text form the table stores, year/month/day hour:minute.
    const QString start = QStringLiteral("2030/05/02 08:30");
    const QString end = QStringLiteral("2030/05/09 17:05");
    const CRecordset exam = conn.Query(QStringLiteral("select * from ExamArrange"));
    QCOMPARE(exam.GetRecordCount(), 1);
    QCOMPARE(exam.GetInt(QStringLiteral("考试号")), result.examNo);
    // As the first exam in the table, it gets number 1.
    QCOMPARE(exam.GetInt(QStringLiteral("编号")), qint64(1));
    QCOMPARE(exam.GetString(QStringLiteral("开始时间")), start);
    QCOMPARE(exam.GetString(QStringLiteral("结束时间")), end);
    QCOMPARE(exam.GetString(QStringLiteral("试卷名称")), QStringLiteral("安全试卷"));
    QCOMPARE(exam.GetString(QStringLiteral("考试时限")), QStringLiteral("45"));
    QCOMPARE(exam.GetString(QStringLiteral("合格分数")), QStringLiteral("8"));
    QVERIFY(exam.IsNull(QStringLiteral("时效")));
    // The seal is Md5OfGbk of the name followed by the stored start and end texts.
    QCOMPARE(exam.GetString(QStringLiteral("备注")), Md5OfGbk(name + start + end));
    // The save code hashes the name, the build's count text and the character '0'.
    QCOMPARE(exam.GetString(QStringLiteral("保存码")),
             Md5OfGbk(name + QLatin1String(kelvo_build::kCountText) + QLatin1Char('0')));

    CRecordset rows = conn.Query(QStringLiteral("select * from JoinExam order by ID"));
    QCOMPARE(rows.GetRecordCount(), 3);
    // Both the index and the cursor advance each pass. Rows ordered by ID come out in the order of
    // people.
    for (int j = 0; j < 3; ++j, rows.MoveNext()) {
        const qint64 id = rows.GetInt(QStringLiteral("ID"));
        const qint64 eid = rows.GetInt(QStringLiteral("eid"));
        QCOMPARE(eid, people[j].eid);
        QCOMPARE(rows.GetString(QStringLiteral("姓名")), people[j].name);
        QCOMPARE(rows.GetInt(QStringLiteral("编号")), qint64(j + 1));
        QCOMPARE(rows.GetInt(QStringLiteral("考试号")), result.examNo);
        // The numeric code is the build addend plus eid times the row's own ID. For example, eid 2
        // in row ID 3 gives the addend plus 6.
        const qint64 code = kelvo_build::kParticipantAddend + eid * id;
        QCOMPARE(rows.GetInt(QStringLiteral("数字码")), code);
        // The second code is left null when a participant is created.
        QVERIFY(rows.IsNull(QStringLiteral("辅助码")));
        // The participant seal hashes the name, the exam number and the numeric code.
        QCOMPARE(rows.GetString(QStringLiteral("备注")),
                 Md5OfGbk(people[j].name + QString::number(result.examNo) + QString::number(code)));
    }
}

// The existing exam's participants 甲 and 乙 hold numbers 1 and 2. The new exam's participants must
// take 3 and 4, so participant numbers run across the whole table, not per exam. The new exam
// itself gets arrangement number 2.
void TestExamCreation::participantsContinueTheNumbers() {
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(0), TimeText(60),
            People({QStringLiteral("甲"), QStringLiteral("乙")}));
    // The same examinee chosen twice is written once; the numbers go on
    // without a gap.
    const std::vector<Participant> one = People({QStringLiteral("丙")});
    const std::vector<Participant> other = People({QStringLiteral("丁")});
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const SaveExamResult result =
        SaveNewExam(conn, Form(QStringLiteral("期末考试")), {one[0], one[0], other[0]});
    QVERIFY(result.Saved());
    QCOMPARE(
        conn.Query(QStringLiteral("select 编号 from ExamArrange where 考试号=?"), {result.examNo})
            .GetInt(QStringLiteral("编号")),
        qint64(2));
    const CRecordset rows =
        conn.Query(QStringLiteral("select 姓名, 编号 from JoinExam where 考试号=? order by ID"),
                   {result.examNo});
    QCOMPARE(rows.GetRecordCount(), 2);
    QCOMPARE(rows.At(0, 0).toString(), QStringLiteral("丙"));
    QCOMPARE(rows.At(0, 1).toLongLong(), qint64(3));
    QCOMPARE(rows.At(1, 0).toString(), QStringLiteral("丁"));
    QCOMPARE(rows.At(1, 1).toLongLong(), qint64(4));
}

// Each row is a trigger that aborts one chosen insert, so the save fails at a different step each
// time.
void TestExamCreation::failedSaveLeavesNothing_data() {
    QTest::addColumn<QString>("trigger");
    // This aborts the arrangement row, before any participant is written.
    QTest::newRow("the arrangement")
        << "create trigger refuse before insert on ExamArrange begin select raise(abort, "
           "'refused'); end";
    // 王五 is the third participant, so two participant rows have already gone in when the abort
    // comes.
    QTest::newRow("the last participant")
        << "create trigger refuse before insert on JoinExam when new.姓名='王五' begin select "
           "raise(abort, 'refused'); end";
    // The seal goes in with the row, in the same statement.
    QTest::newRow("the last participant's seal")
        << "create trigger refuse before insert on JoinExam when new.姓名='王五' and new.备注 is "
           "not null begin select raise(abort, 'refused'); end";
}

// The trigger is installed before the snapshot, so the snapshot already includes it. After the
// failure every table must match the snapshot, including the rows written before the abort. The
// connection is closed before the comparison.
void TestExamCreation::failedSaveLeavesNothing() {
    QFETCH(QString, trigger);
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(0), TimeText(60),
            People({QStringLiteral("甲")}));
    const std::vector<Participant> people =
        People({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    QVERIFY(Exec(kPersonnelDb, trigger));
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const SaveExamResult result = SaveNewExam(conn, Form(QStringLiteral("期末考试")), people);
    QCOMPARE(result.message, QStringLiteral("考试创建失败！"));
    QVERIFY(!result.Saved());
    conn.Disconnect();
    QCOMPARE(DumpAll(), before);
}

// Deleting 乙, which holds ID 2, leaves the highest remaining ID at 1. The new rows must still take
// 3 and 4. The trigger aborts any update on JoinExam, so the save has to put code and seal into
// the insert itself.
void TestExamCreation::participantsWrittenWhole() {
    // Each participant row is written whole, its code and seal with it: the
    // save never goes back to a row it wrote, and the IDs continue the
    // table's even after its last rows were deleted.
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(0), TimeText(60),
            People({QStringLiteral("甲"), QStringLiteral("乙")}));
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from JoinExam where 姓名='乙'")));
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("create trigger refuse before update on JoinExam "
                                              "begin select raise(abort, 'refused'); end")));
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const std::vector<Participant> people =
        People({QStringLiteral("张三"), QStringLiteral("李四")});
    const SaveExamResult result = SaveNewExam(conn, Form(QStringLiteral("期末考试")), people);
    QCOMPARE(result.message, QStringLiteral("考试创建成功!"));
    CRecordset rows = conn.Query(
        QStringLiteral("select ID, 数字码, 备注 from JoinExam where 考试号=? order by ID"),
        {result.examNo});
    QCOMPARE(rows.GetRecordCount(), 2);
    for (int j = 0; j < 2; ++j, rows.MoveNext()) {
        const qint64 id = rows.GetInt(QStringLiteral("ID"));
        QCOMPARE(id, qint64(3 + j));  // 1 and 2 were taken before
        // The code depends on the ID, so the row's ID must be known before the row is inserted.
        const qint64 code = kelvo_build::kParticipantAddend + people[j].eid * id;
        QCOMPARE(rows.GetInt(QStringLiteral("数字码")), code);
        QCOMPARE(rows.GetString(QStringLiteral("备注")),
                 Md5OfGbk(people[j].name + QString::number(result.examNo) + QString::number(code)));
    }
}

// Reads the list of papers from the questions database. It should return 安全试卷 as a single-subject
// paper, with 6 questions and full score 12.0, followed by 综合试卷, whose subject is 不定.
void TestExamCreation::paperList() {
    AddStandardBankAndPapers();
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    const auto papers = ReadPaperList(conn);
    QVERIFY(papers);
    // The optional is empty only when the read fails; here it holds two papers in table order.
    QCOMPARE(papers->size(), size_t(2));
    QCOMPARE((*papers)[0].name, QStringLiteral("安全试卷"));
    QCOMPARE((*papers)[0].subject, QStringLiteral("安全"));
    QCOMPARE((*papers)[0].totalCount, QStringLiteral("6"));
    QCOMPARE((*papers)[0].fullScore, QStringLiteral("12.0"));
    QCOMPARE((*papers)[1].name, QStringLiteral("综合试卷"));
    QCOMPARE((*papers)[1].subject, QStringLiteral("不定"));
}

// Both papers come to 12.0. Setting the stored full score of the 消防 rows to 7.0 turns the result
// into Tampered, so the stored total is checked and not merely read.
void TestExamCreation::fullScoreOfEachKindOfPaper() {
    AddStandardBankAndPapers();
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    const PaperScore single = CheckedPaperScore(conn, QStringLiteral("安全试卷"));
    QCOMPARE(single.status, PaperScore::Status::Ok);
    QCOMPARE(single.text, QStringLiteral("12.0"));
    // Two sections of 2 + 1 + 3 points each.
    const PaperScore multi = CheckedPaperScore(conn, QStringLiteral("综合试卷"));
    QCOMPARE(multi.status, PaperScore::Status::Ok);
    QCOMPARE(multi.text, QStringLiteral("12.0"));
    QVERIFY(conn.Execute(QStringLiteral("update testpaper set 满分='7.0' where 科目='消防'")));
    QCOMPARE(CheckedPaperScore(conn, QStringLiteral("综合试卷")).status,
             PaperScore::Status::Tampered);
}

// Runs the tests without a GUI application. The moc include below is needed because the test class
// with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestExamCreation)
#include "test_exam_creation.moc"
