// The exam-creation screen, driven through its widgets.

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

#include "data/schema.h"
#include "data/settings_file.h"
#include "exam_scene.h"
#include "exams/ccreateexam.h"
#include "exams/exams_screens.h"
#include "fixtures.h"
#include "kelvo_build_settings.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "md5_of_gbk.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;
using namespace scene;

namespace {

// The lists are matched by name here, so every examinee has a name of his own.
Scene CreationScene() {
    // Replaces the standard scene's examinees with four of distinct names. Three are in kAcademic,
    // and two of those are kClerk, which the listings below rely on. Clearing the exams leaves
    // exam names and participant numbers free for each test.
    Scene scene = Scene::Standard();
    scene.examinees = {{QStringLiteral("李明"), kAcademic, kClerk, 0},
                       {QStringLiteral("王芳"), kAcademic, kChief, 0},
                       {QStringLiteral("张伟"), kIt, kEngineer, 0},
                       {QStringLiteral("赵静"), kAcademic, kClerk, 0}};
    scene.exams.clear();
    return scene;
}

QTableView* Papers(QWidget* screen) {
    return Child<QTableView>(screen, "paperTable");
}
QTableView* Candidates(QWidget* screen) {
    return Child<QTableView>(screen, "candidateTable");
}
QTableView* Chosen(QWidget* screen) {
    return Child<QTableView>(screen, "chosenTable");
}

// Finds the paper by its name in column 1 and sets its check; a missing name fails the
// verification.
void CheckPaper(QWidget* screen, const QString& name, bool on = true) {
    QTableView* list = Papers(screen);
    const int row = ColumnTexts(list, 1).indexOf(name);
    QVERIFY(row >= 0);
    SetRowChecked(list, row, on);
}

// The score label is read only while its caption is visible to the screen. Otherwise the result is
// "<hidden>", so text left under a hidden caption still counts as hidden.
QString FullScore(QWidget* screen) {
    auto* caption = Child<QLabel>(screen, "fullScoreCaptionLabel");
    return caption->isVisibleTo(screen) ? Child<QLabel>(screen, "fullScoreLabel")->text()
                                        : QStringLiteral("<hidden>");
}

// Chooses the department before the job, since the job list is emptied whenever the department is
// reset, then asks for the listing.
void Show(QWidget* screen, const QString& department, const QString& job = QString()) {
    Choose(screen, "departmentComboBox", department);
    Choose(screen, "jobComboBox", job);
    Click(screen, "showButton");
}

// Checks the candidates of the given names and moves them over.
void Move(QWidget* screen, const QStringList& names) {
    // Every row is set, not only the named ones, so checks left from an earlier listing move
    // nobody extra. Rows move in list order, not in the order of names.
    QTableView* list = Candidates(screen);
    for (int row = 0; row < ListRowCount(list); ++row) {
        SetRowChecked(list, row, names.contains(ListCellText(list, row, 1)));
    }
    Click(screen, "moveButton");
}

void Fill(QWidget* screen, const QString& name, const QString& limit, const QString& pass) {
    Child<QLineEdit>(screen, "examNameEdit")->setText(name);
    Child<QLineEdit>(screen, "timeLimitEdit")->setText(limit);
    Child<QLineEdit>(screen, "passMarkEdit")->setText(pass);
}

}  // namespace

class TestScreenCreation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneCheckedPaperShowsItsFullScore();
    void tamperedPaperEndsTheProgram();
    void examineesByDepartmentAndJob();
    void movingAndRemovingChosenExaminees();
    void refusalsInOrder_data();
    void refusalsInOrder();
    void savingWritesSealedRowsAndClearsTheForm();
    void sameExamineeMovedTwice();
    void digitsOnly();
    void waysOut();
    void busyScreenLooksRight();

private:
    ScreenFixture m_fixture;
    std::unique_ptr<ScopedClock> m_clock;
};

void TestScreenCreation::initTestCase() {
    ApplyApplicationLook();
    RegisterExamScreens();
    // One fixed clock for the whole class, kept alive by the member until the test object goes
    // away.
    m_clock = std::make_unique<ScopedClock>([] { return TestNow(); });
    QVERIFY(m_fixture.Prepare(CreationScene()));
}

void TestScreenCreation::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestScreenCreation::cleanup() {
    m_fixture.Leave();
}

void TestScreenCreation::oneCheckedPaperShowsItsFullScore() {
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    // Both papers are listed with 12.0 in column 4, and no full score shows until one is checked.
    QCOMPARE(ColumnTexts(Papers(&screen), 1), (QStringList{kSafetyPaper, kMixedPaper}));
    QCOMPARE(ColumnTexts(Papers(&screen), 4), (QStringList{"12.0", "12.0"}));
    QCOMPARE(FullScore(&screen), QStringLiteral("<hidden>"));

    QVERIFY(Exec(kQuestionsDb, QStringLiteral("update exampaper set 满分='99.0' where 名称=?"),
                 {kMixedPaper}));  // the summary row is not what counts
    CheckPaper(&screen, kSafetyPaper);
    QCOMPARE(FullScore(&screen), QStringLiteral("12.0"));
    // Checking a second paper unchecks the first, so only one paper is checked at a time.
    CheckPaper(&screen, kMixedPaper);
    QVERIFY(!IsRowChecked(Papers(&screen), 0));
    QCOMPARE(FullScore(&screen), QStringLiteral("12.0"));
    CheckPaper(&screen, kMixedPaper, false);
    // Unchecking the only checked paper hides the caption and empties the score.
    QCOMPARE(FullScore(&screen), QStringLiteral("<hidden>"));
    QVERIFY(Child<QLabel>(&screen, "fullScoreLabel")->text().isEmpty());
    QVERIFY(seam->shown.empty());
}

void TestScreenCreation::tamperedPaperEndsTheProgram() {
    // Changing one single-choice score of the safety paper in the questions database is enough for
    // selecting that paper to end the program.
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("update exampaper set 单选分值='5.0' where 名称=?"),
                 {kSafetyPaper}));
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    CheckPaper(&screen, kSafetyPaper);
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("试卷已被篡改,将退出程序！")});
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
}

void TestScreenCreation::examineesByDepartmentAndJob() {
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    // With neither department nor job chosen, the listing is refused with a reminder.
    Click(&screen, "showButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("查询条件不能为空！")});
    QCOMPARE(seam->Last()->title, kReminderTitle);

    seam->Clear();
    Show(&screen, kAcademic);
    QCOMPARE(ColumnTexts(Candidates(&screen), 1), (QStringList{"李明", "王芳", "赵静"}));
    // Column 4 holds a value for each listed examinee but is hidden from view.
    QCOMPARE(ColumnTexts(Candidates(&screen), 4).size(), 3);
    QVERIFY(!ColumnTexts(Candidates(&screen), 4).contains(QString()));
    QVERIFY(Candidates(&screen)->isColumnHidden(4));
    // The filters are reset after a listing.
    QCOMPARE(Child<QComboBox>(&screen, "departmentComboBox")->currentIndex(), -1);
    QCOMPARE(Child<QComboBox>(&screen, "jobComboBox")->count(), 0);

    Show(&screen, kAcademic, kClerk);
    QCOMPARE(ColumnTexts(Candidates(&screen), 1), (QStringList{"李明", "赵静"}));
    QVERIFY(seam->shown.empty());

    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from examinee where 部门=?"), {kIt}));
    // Once the kIt examinees are deleted, the listing finds nobody. The reminder is shown, the
    // previous candidates stay, and the department is not reset.
    Show(&screen, kIt);
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("找不到要查询的考生！")});
    QCOMPARE(seam->Last()->title, kReminderTitle);
    QCOMPARE(ColumnTexts(Candidates(&screen), 1), (QStringList{"李明", "赵静"}));
    QCOMPARE(Child<QComboBox>(&screen, "departmentComboBox")->currentText(), kIt);

    Click(&screen, "clearConditionsButton");
    QCOMPARE(Child<QComboBox>(&screen, "departmentComboBox")->currentIndex(), -1);
    QCOMPARE(Child<QComboBox>(&screen, "jobComboBox")->count(), 0);
}

void TestScreenCreation::movingAndRemovingChosenExaminees() {
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    // 张伟 is moved first. Then everyone from the kAcademic listing is moved except row 1, 王芳.
    Show(&screen, kIt);
    Move(&screen, {QStringLiteral("张伟")});
    Show(&screen, kAcademic);
    Click(&screen, "checkAllCandidatesButton");
    SetRowChecked(Candidates(&screen), 1, false);
    Click(&screen, "moveButton");
    // Checked rows arrive behind the earlier ones, unchecked, in their order.
    QCOMPARE(ColumnTexts(Chosen(&screen), 1), (QStringList{"张伟", "李明", "赵静"}));
    QCOMPARE(ColumnTexts(Candidates(&screen), 1), QStringList{"王芳"});
    for (int row = 0; row < 3; ++row) {
        QVERIFY(!IsRowChecked(Chosen(&screen), row));
    }
    Click(&screen, "checkAllChosenButton");
    QVERIFY(IsRowChecked(Chosen(&screen), 2));
    Click(&screen, "uncheckAllChosenButton");
    QVERIFY(!IsRowChecked(Chosen(&screen), 0));
    Click(&screen, "uncheckAllCandidatesButton");
    QVERIFY(!IsRowChecked(Candidates(&screen), 0));

    // "删除" takes the checked rows and the highlighted ones.
    SetRowChecked(Chosen(&screen), 2, true);
    // Checked row 2 is 赵静 and selected row 0 is 张伟, so only 李明 is left.
    Chosen(&screen)->selectRow(0);
    Click(&screen, "removeChosenButton");
    QCOMPARE(ColumnTexts(Chosen(&screen), 1), QStringList{"李明"});
    QVERIFY(seam->shown.empty());
}

// Each row fills just enough to pass every earlier check, so exactly one message is expected. The
// checks run in this order: name, time limit, pass mark, paper, pass mark against full score, name
// already used, examinees chosen. The safety paper's full score is 12.0, so 13 is refused and 12
// accepted.
void TestScreenCreation::refusalsInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("paper");
    QTest::addColumn<bool>("people");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << ""
                             << ""
                             << "" << false << false << "请输入考试名称！";
    QTest::newRow("no time limit") << "期末考试"
                                   << ""
                                   << "" << false << false << "请输入答题时限！";
    QTest::newRow("no pass mark") << "期末考试"
                                  << "30"
                                  << "" << false << false << "请输入合格分数！";
    QTest::newRow("no paper") << "期末考试"
                              << "30"
                              << "13" << false << false << "请选择试卷！";
    QTest::newRow("pass mark above the full score")
        << "期末考试"
        << "30"
        << "13" << true << false << "合格分数不能大于满分！";
    // 期中考试 is added by the test itself; a pass mark of 12 keeps this row past the full-score
    // check.
    QTest::newRow("name in use") << "期中考试"
                                 << "30"
                                 << "12" << true << false << "您输入的考试名称已存在！";
    QTest::newRow("nobody chosen") << "期末考试"
                                   << "30"
                                   << "12" << true << false << "请选取考卷和考生！";
    QTest::newRow("pass mark equal to the full score") << "期末考试"
                                                       << "30"
                                                       << "12" << true << true << "考试创建成功!";
}

void TestScreenCreation::refusalsInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, limit);
    QFETCH(QString, pass);
    QFETCH(bool, paper);
    QFETCH(bool, people);
    QFETCH(QString, message);
    // The existing exam for the name-in-use row is added before the snapshot, so it is not counted
    // as a change.
    AddExam(QStringLiteral("期中考试"), kSafetyPaper, TimeText(0), TimeText(60), {});
    const QStringList before = DumpAll();
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    if (paper) {
        CheckPaper(&screen, kSafetyPaper);
    }
    if (people) {
        Show(&screen, kIt);
        Move(&screen, {QStringLiteral("张伟")});
    }
    Fill(&screen, name, limit, pass);
    Click(&screen, "saveButton");
    QCOMPARE(seam->Texts(), QStringList{message});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    // On any refusal the database is unchanged and the typed name stays in its edit.
    if (message != QStringLiteral("考试创建成功!")) {
        QCOMPARE(DumpAll(), before);
        QCOMPARE(Child<QLineEdit>(&screen, "examNameEdit")->text(), name);
    }
}

void TestScreenCreation::savingWritesSealedRowsAndClearsTheForm() {
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    // The date edit shows the start with dashes, while the stored start uses slashes and includes
    // the time, as the start string below shows.
    Child<QDateEdit>(&screen, "startDateEdit")->setDate(QDate(2030, 6, 1));
    Child<QTimeEdit>(&screen, "startTimeEdit")->setTime(QTime(8, 5));
    Child<QDateEdit>(&screen, "endDateEdit")->setDate(QDate(2030, 6, 12));
    Child<QTimeEdit>(&screen, "endTimeEdit")->setTime(QTime(17, 30));
    QCOMPARE(Child<QDateEdit>(&screen, "startDateEdit")->text(), QStringLiteral("2030-06-01"));
    CheckPaper(&screen, kMixedPaper);
    Show(&screen, kAcademic);
    // Given as 赵静, 李明, but Move takes rows in list order, so the participants are numbered 李明 1,
    // 赵静 2, then 张伟 3.
    Move(&screen, {QStringLiteral("赵静"), QStringLiteral("李明")});
    Show(&screen, kIt);
    Move(&screen, {QStringLiteral("张伟")});
    Fill(&screen, QStringLiteral("综合考试"), QStringLiteral("45"), QStringLiteral("9"));
    Click(&screen, "saveButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("考试创建成功!")});

    const QString start = QStringLiteral("2030/06/01 08:05");
    const QString end = QStringLiteral("2030/06/12 17:30");
    const CRecordset exam = Read(kPersonnelDb, QStringLiteral("select * from ExamArrange"));
    QCOMPARE(exam.GetRecordCount(), 1);
    // The exam number is read back for each participant's 备注 below.
    const qint64 examNo = exam.GetInt(QStringLiteral("考试号"));
    QCOMPARE(exam.GetString(QStringLiteral("考试名称")), QStringLiteral("综合考试"));
    QCOMPARE(exam.GetString(QStringLiteral("试卷名称")), kMixedPaper);
    QCOMPARE(exam.GetString(QStringLiteral("开始时间")), start);
    QCOMPARE(exam.GetString(QStringLiteral("结束时间")), end);
    QCOMPARE(exam.GetString(QStringLiteral("考试时限")), QStringLiteral("45"));
    QCOMPARE(exam.GetString(QStringLiteral("合格分数")), QStringLiteral("9"));
    // 备注 seals the exam name with both time texts; 保存码 seals the name with kCountText and "0".
    // Both are Md5OfGbk of the joined text.
    QCOMPARE(exam.GetString(QStringLiteral("备注")),
             Md5OfGbk(QStringLiteral("综合考试") + start + end));
    QCOMPARE(exam.GetString(QStringLiteral("保存码")),
             Md5OfGbk(QStringLiteral("综合考试") + QLatin1String(kelvo_build::kCountText) + "0"));
    CRecordset rows = Read(kPersonnelDb, QStringLiteral("select * from JoinExam order by ID"));
    QStringList names;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        const QString name = rows.GetString(QStringLiteral("姓名"));
        names << name + rows.GetString(QStringLiteral("编号"));
        // Count returns the ID the query selects, which is the examinee row behind each
        // participant. Names are distinct in this scene, so the lookup is unambiguous.
        const qint64 eid =
            Count(kPersonnelDb, QStringLiteral("select ID from examinee where 姓名=?"), {name});
        QCOMPARE(rows.GetInt(QStringLiteral("eid")), eid);
        // 数字码 is kParticipantAddend plus the examinee ID times the participant row's own ID. 备注
        // seals the name, the exam number and that code.
        const qint64 code =
            kelvo_build::kParticipantAddend + eid * rows.GetInt(QStringLiteral("ID"));
        QCOMPARE(rows.GetInt(QStringLiteral("数字码")), code);
        QCOMPARE(rows.GetString(QStringLiteral("备注")),
                 Md5OfGbk(name + QString::number(examNo) + QString::number(code)));
    }
    QCOMPARE(names, (QStringList{"李明1", "赵静2", "张伟3"}));

    // The lists, the name, the limit and the pass mark are cleared; the paper
    // and the times stay for the next exam.
    QCOMPARE(ListRowCount(Candidates(&screen)), 0);
    QCOMPARE(ListRowCount(Chosen(&screen)), 0);
    for (const char* edit : {"examNameEdit", "timeLimitEdit", "passMarkEdit"}) {
        QVERIFY(Child<QLineEdit>(&screen, edit)->text().isEmpty());
    }
    // Row 1, the mixed paper, is still checked, and its score is still shown.
    QVERIFY(IsRowChecked(Papers(&screen), 1));
    QCOMPARE(FullScore(&screen), QStringLiteral("12.0"));
    QCOMPARE(Child<QDateEdit>(&screen, "endDateEdit")->date(), QDate(2030, 6, 12));
}

void TestScreenCreation::sameExamineeMovedTwice() {
    // An earlier exam with one participant already exists, so the exam created here is number 2.
    AddExam(QStringLiteral("期中考试"), kSafetyPaper, TimeText(0), TimeText(60),
            {{QStringLiteral("王芳"), kAcademic, kChief, 2}});
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    CheckPaper(&screen, kSafetyPaper);
    Show(&screen, kAcademic, kClerk);
    Move(&screen, {QStringLiteral("李明")});
    Show(&screen, kAcademic, kClerk);
    Move(&screen, {QStringLiteral("李明"), QStringLiteral("赵静")});
    // The second listing offers 李明 again, and the chosen list accepts the duplicate.
    QCOMPARE(ColumnTexts(Chosen(&screen), 1), (QStringList{"李明", "李明", "赵静"}));
    Fill(&screen, QStringLiteral("期末考试"), QStringLiteral("30"), QStringLiteral("6"));
    Click(&screen, "saveButton");
    QCOMPARE(seam->LastText(), QStringLiteral("考试创建成功!"));
    // He is written once; the numbers go on without a gap.
    const CRecordset rows = Read(
        kPersonnelDb, QStringLiteral("select 姓名, 编号 from JoinExam where 考试号=2 order by ID"));
    QCOMPARE(rows.GetRecordCount(), 2);
    QCOMPARE(rows.At(0, 0).toString() + rows.At(0, 1).toString(), QStringLiteral("李明2"));
    QCOMPARE(rows.At(1, 0).toString() + rows.At(1, 1).toString(), QStringLiteral("赵静3"));
}

void TestScreenCreation::digitsOnly() {
    CCreateExam screen;
    screen.show();
    for (const char* name : {"timeLimitEdit", "passMarkEdit"}) {
        auto* edit = Child<QLineEdit>(&screen, name);
        edit->setFocus();
        // Typed key by key so every keystroke goes through the edit. Only the digits of "6a0.-5"
        // stay, giving "605".
        QTest::keyClicks(edit, QStringLiteral("6a0.-5"));
        QCOMPARE(edit->text(), QStringLiteral("605"));
    }
}

void TestScreenCreation::waysOut() {
    ScopedScriptedSeam seam;
    // Opened from either console, back leads to exam management carrying that console as the place
    // to return to. ScreenId::None is passed as the fallback.
    for (ScreenId console : {ScreenId::ExamManager, ScreenId::Admin}) {
        CCreateExam screen(console);
        screen.show();
        Click(&screen, "backButton");
        const ScreenRequest next = NextScreenOf(&screen);
        QCOMPARE(next.id, ScreenId::ExamManagement);
        QCOMPARE(ReturnTarget(next.args, ScreenId::None), console);
    }
    // Opened with no console given, the exit button ends the program with code 0.
    CCreateExam screen;
    screen.show();
    Click(&screen, "exitButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
}

void TestScreenCreation::busyScreenLooksRight() {
    // An installation of its own, separate from m_fixture's, with a clock fixed for this test
    // alone.
    const TempInstallation busy;  // the demo's own organisation and register
    QVERIFY(busy.IsValid());
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 0, 30));
    const ScopedClock clock([&] { return now; });
    BusyScene scene;
    QString error;
    QVERIFY2(BuildBusyScene(now, &scene, &error), qPrintable(error));
    ScopedScriptedSeam seam;
    CCreateExam screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    CheckPaper(&screen, scene.singlePaper);
    QCOMPARE(FullScore(&screen), QStringLiteral("28.0"));  // 7 × 2 + 5 × 1 + 3 × 3
    Show(&screen, kAcademic);
    // The first six kAcademic candidates are moved. The kIt listing is then left with one row
    // selected, another checked, and the department chosen but not listed, so the capture shows
    // every part in use.
    Move(&screen, ColumnTexts(Candidates(&screen), 1).mid(0, 6));
    Show(&screen, kIt);
    Candidates(&screen)->selectRow(2);
    SetRowChecked(Candidates(&screen), 1, true);
    Choose(&screen, "departmentComboBox", kIt);
    Fill(&screen, QStringLiteral("2030年第二季度安全生产考试"), QStringLiteral("60"),
         QStringLiteral("24"));
    QVERIFY(seam->shown.empty());
    SaveForViewing(&screen, QStringLiteral("exams_creation.png"));
    // Also rendered on a 1366×768 desktop; the height check below keeps the screen within it.
    SaveOnDesktop(&screen, QStringLiteral("exams_creation_1366x768.png"), QSize(1366, 768));
    QVERIFY(screen.height() + 40 <= 768 - 40);  // title bar and task bar
    // KeyboardGaps must report nothing, so joining its entries gives an empty string.
    QCOMPARE(KeyboardGaps(&screen).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TestScreenCreation)
#include "test_screen_creation.moc"
