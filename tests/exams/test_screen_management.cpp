// The exam-management screen, driven through its widgets.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/schema.h"
#include "exam_scene.h"
#include "exams/cexammanagement.h"
#include "exams/exams_screens.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "md5_of_gbk.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Department and job of the participant added in openingEndsExpiredExams; viewingParticipants also
// expects kDepartment in column 3 of the participant list.
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

QTableView* Exams(QWidget* screen) {
    return Child<QTableView>(screen, "examTable");
}
QTableView* Participants(QWidget* screen) {
    return Child<QTableView>(screen, "participantTable");
}
QString Text(QWidget* screen, const char* edit) {
    return Child<QLineEdit>(screen, edit)->text();
}
// Gathers every item of nameComboBox in order. The tests compare this list with the people the
// checked exam can still take on.
QStringList ComboTexts(QWidget* screen) {
    QStringList texts;
    auto* combo = Child<QComboBox>(screen, "nameComboBox");
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Finds the exam by its name in column 2 of the exam table. The row must exist, and on=false
// unchecks it.
void CheckExam(QWidget* screen, const QString& name, bool on = true) {
    const int row = ColumnTexts(Exams(screen), 2).indexOf(name);
    QVERIFY(row >= 0);
    SetRowChecked(Exams(screen), row, on);
}

// Sets the check of every listed row: rows whose name in column 2 is in names are checked and all
// others unchecked. Two rows sharing a name are therefore both checked.
void CheckParticipants(QWidget* screen, const QStringList& names) {
    QTableView* list = Participants(screen);
    for (int row = 0; row < ListRowCount(list); ++row) {
        SetRowChecked(list, row, names.contains(ListCellText(list, row, 2)));
    }
}

// "姓名:序号:状态" of the listed participants.
QStringList Listed(QWidget* screen) {
    // Reads column 2 as the name, column 1 as the number and column 5 as the status, giving rows
    // such as "乙1:3:已考" or "乙2:4:" for a participant who has not taken the exam.
    QStringList rows;
    QTableView* list = Participants(screen);
    for (int row = 0; row < ListRowCount(list); ++row) {
        rows << ListCellText(list, row, 2) + QLatin1Char(':') + ListCellText(list, row, 1) +
                    QLatin1Char(':') + ListCellText(list, row, 5);
    }
    return rows;
}

}  // namespace

// Each test starts from a fresh copy of the prepared scene and from TestNow, and any test may move
// the clock forward.
class TestScreenManagement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingEndsExpiredExams();
    void refreshEndsWhatHasExpiredSince();
    void oneExamCheckedAndItsNonParticipants();
    void viewingParticipants();
    void brokenParticipantSealEndsTheProgram();
    void deletingTheMiddleExam();
    void deletingWithoutChoice();
    void removingParticipants();
    void brokenTakenMarkEndsTheProgram();
    void addingAParticipant();
    void addingIsRefused_data();
    void addingIsRefused();
    void backLeadsToTheConsoleOfWhoCame_data();
    void backLeadsToTheConsoleOfWhoCame();
    void busyScreenLooksRight();

private:
    // The three interleaved exams, with their register and results.
    ScreenFixture m_fixture;
    // Filled by scene.more while the fixture prepares. addingAParticipant uses m_exams.c to check
    // the exam number written for a new participant.
    InterleavedExams m_exams;
    // Lives from initTestCase to the end and answers with m_now. Tests change the time the screens
    // see by assigning m_now, without reinstalling the clock.
    std::unique_ptr<ScopedClock> m_clock;
    QDateTime m_now;
};

void TestScreenManagement::initTestCase() {
    ApplyApplicationLook();
    RegisterExamScreens();
    m_clock = std::make_unique<ScopedClock>([this] { return m_now; });
    Scene scene;
    scene.more = [this] { m_exams = MakeInterleavedExams(); };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenManagement::init() {
    // Reset before Fresh so a test that moved the clock (by 10 hours, or by a day) does not leak
    // that time into the next test.
    m_now = TestNow();
    QVERIFY(m_fixture.Fresh());
}

void TestScreenManagement::cleanup() {
    m_fixture.Leave();
}

void TestScreenManagement::openingEndsExpiredExams() {
    // With its own installation this test sees only its two exams, numbered 1 and 2, instead of
    // the interleaved three.
    const TempInstallation own;  // two exams of its own, one of them expired
    QVERIFY(own.IsValid());
    AddStandardBankAndPapers();
    const Participant me{QStringLiteral("李明"), kDepartment, kJob,
                         AddExaminee(QStringLiteral("李明"), kDepartment, kJob)};
    AddExam(QStringLiteral("已到期"), QStringLiteral("安全试卷"), TimeText(-90), TimeText(-5), {});
    AddExam(QStringLiteral("进行中"), QStringLiteral("安全试卷"), TimeText(-90), TimeText(30),
            {me});
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    QCOMPARE(ColumnTexts(Exams(&screen), 1), (QStringList{"1", "2"}));
    QCOMPARE(ColumnTexts(Exams(&screen), 2), (QStringList{"已到期", "进行中"}));
    QCOMPARE(ColumnTexts(Exams(&screen), 3), (QStringList{TimeText(-90), TimeText(-90)}));
    QCOMPARE(ColumnTexts(Exams(&screen), 5), (QStringList{"安全试卷", "安全试卷"}));
    // Only the exam whose end is already past is marked ended on opening; the running one keeps an
    // empty status.
    QCOMPARE(ColumnTexts(Exams(&screen), 6), (QStringList{"结束", ""}));
    // The seal written into 备注 is the MD5 of the GBK bytes of name, start, end and the end mark
    // joined in that order.
    QCOMPARE(
        Read(kPersonnelDb, QStringLiteral("select 备注 from ExamArrange where 考试名称='已到期'"))
            .GetString(QStringLiteral("备注")),
        Md5OfGbk(QStringLiteral("已到期") + TimeText(-90) + TimeText(-5) + QStringLiteral("结束")));
    QVERIFY(seam->shown.empty());
    // Exam entry accepts the seal written here.
    const EntryQueryResult entry = QueryOpenExams(me.name, me.department, me.job, m_now);
    QVERIFY(!entry.stopped && !entry.failed);
    QCOMPARE(entry.exams.size(), size_t(1));
    QVERIFY(!seam->ended);
}

void TestScreenManagement::refreshEndsWhatHasExpiredSince() {
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    // At TestNow none of the three exams has ended, and 乙考试 lists its 4 participants.
    QCOMPARE(ColumnTexts(Exams(&screen), 6), (QStringList{"", "", ""}));
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    QCOMPARE(ListRowCount(Participants(&screen)), 4);

    // 600 * 60 seconds is 36000 seconds, which is 10 hours after TestNow.
    m_now = TestNow().addSecs(600 * 60);  // every exam's end
    Click(&screen, "refreshButton");
    QCOMPARE(ColumnTexts(Exams(&screen), 6), (QStringList{"结束", "结束", "结束"}));
    // The checked exam has ended, so refresh empties its participant list.
    QCOMPARE(ListRowCount(Participants(&screen)), 0);
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // Every seal rewritten by the refresh must still verify on a separate connection.
    QCOMPARE(VerifyArrangementSeals(conn), RowCheck::Intact);
    conn.Disconnect();

    // With no running exam left the list stays as it is, the participants go.
    CheckExam(&screen, QStringLiteral("甲考试"));
    Click(&screen, "viewExamineesButton");
    QVERIFY(ListRowCount(Participants(&screen)) > 0);
    // Shifting every stored 编号 by 10 makes a reload visible. The list still showing 1, 2, 3 with
    // row 0 checked proves the refresh did not reread it.
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("update ExamArrange set 编号=编号+10")));
    Click(&screen, "refreshButton");
    QCOMPARE(ColumnTexts(Exams(&screen), 1), (QStringList{"1", "2", "3"}));
    QVERIFY(IsRowChecked(Exams(&screen), 0));
    QCOMPARE(ListRowCount(Participants(&screen)), 0);
    QVERIFY(seam->shown.empty());
}

void TestScreenManagement::oneExamCheckedAndItsNonParticipants() {
    // Two namesakes who are not in 丙考试 both appear; 丙1's namesake too.
    AddExaminee(QStringLiteral("刘洋"), QStringLiteral("信息中心"), QStringLiteral("工程师"));
    AddExaminee(QStringLiteral("刘洋"), QStringLiteral("后勤部"), QStringLiteral("职员"));
    AddExaminee(QStringLiteral("丙1"), QStringLiteral("后勤部"), QStringLiteral("职员"));
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("甲考试"));
    QCOMPARE(Text(&screen, "examNameEdit"), QStringLiteral("甲考试"));
    // For 甲考试 the combo offers 乙1 to 乙4 and 丙1 from the scene, then the three added people in the
    // order they were added: 8 entries in all.
    QCOMPARE(ComboTexts(&screen),
             (QStringList{"乙1", "乙2", "乙3", "丙1", "乙4", "刘洋", "刘洋", "丙1"}));
    CheckExam(&screen, QStringLiteral("丙考试"));
    // Checking 丙考试 unchecks 甲考试, so only one exam is checked at a time and the name edit follows
    // the last one checked.
    QCOMPARE(ColumnTexts(Exams(&screen), 0).size(), 3);
    QVERIFY(!IsRowChecked(Exams(&screen), 0));
    QCOMPARE(Text(&screen, "examNameEdit"), QStringLiteral("丙考试"));
    QCOMPARE(ComboTexts(&screen),
             (QStringList{"甲1", "甲2", "乙1", "乙2", "乙3", "乙4", "甲3", "刘洋", "刘洋", "丙1"}));
    // Each of two entries of one name shows its own department and job.
    auto* names = Child<QComboBox>(&screen, "nameComboBox");
    // In the 丙考试 combo, index 7 is the first 刘洋 added (信息中心, 工程师) and index 8 the second (后勤部,
    // 职员). The department and job edits follow whichever entry is current.
    names->setCurrentIndex(8);
    QCOMPARE(Text(&screen, "departmentEdit"), QStringLiteral("后勤部"));
    QCOMPARE(Text(&screen, "jobEdit"), QStringLiteral("职员"));
    names->setCurrentIndex(7);
    QCOMPARE(Text(&screen, "departmentEdit"), QStringLiteral("信息中心"));
    QCOMPARE(Text(&screen, "jobEdit"), QStringLiteral("工程师"));
    QVERIFY(Child<QLineEdit>(&screen, "departmentEdit")->isReadOnly());

    // Clearing the selection empties the combo and the department. Unchecking the exam afterwards
    // empties the name edit and leaves the combo empty.
    Click(&screen, "clearSelectionButton");
    QCOMPARE(names->count(), 0);
    QVERIFY(Text(&screen, "departmentEdit").isEmpty());
    CheckExam(&screen, QStringLiteral("丙考试"), false);
    QVERIFY(Text(&screen, "examNameEdit").isEmpty());
    QCOMPARE(names->count(), 0);
    QVERIFY(seam->shown.empty());
}

void TestScreenManagement::viewingParticipants() {
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    Click(&screen, "viewExamineesButton");
    // Viewing with no exam checked gives one notice and lists nothing.
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("请选择考卷！")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    // 乙考试's participants carry numbers 3, 4, 5 and 7, and 乙1 and 乙4 have taken the exam.
    QCOMPARE(Listed(&screen), (QStringList{"乙1:3:已考", "乙2:4:", "乙3:5:", "乙4:7:已考"}));
    QCOMPARE(ColumnTexts(Participants(&screen), 3).first(), kDepartment);
}

void TestScreenManagement::brokenParticipantSealEndsTheProgram() {
    // Renaming 乙3 in JoinExam breaks the seal of that one participant row.
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("update JoinExam set 姓名='乙9' where 姓名='乙3'")));
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("甲考试"));
    Click(&screen, "viewExamineesButton");
    // Viewing 甲考试 does not read 乙考试's rows, so the broken seal goes unnoticed and the program
    // keeps running.
    QVERIFY(!seam->ended);  // another exam's rows are not read
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("数据库已被篡改,将退出程序！")});
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QVERIFY(seam->ended);
    // The tamper notice ends the program with exit code 0, not with an error code.
    QCOMPARE(seam->exitCode, 0);
}

void TestScreenManagement::deletingTheMiddleExam() {
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    Click(&screen, "deleteExamButton");
    // Deletion asks no question and shows no message, even with participants listed.
    QVERIFY(seam->shown.empty());  // no question, no message
    QCOMPARE(ColumnTexts(Exams(&screen), 1), (QStringList{"1", "2"}));
    QCOMPARE(ColumnTexts(Exams(&screen), 2), (QStringList{"甲考试", "丙考试"}));
    QCOMPARE(ListRowCount(Participants(&screen)), 0);
    QVERIFY(Text(&screen, "examNameEdit").isEmpty());
    // Deleting 乙考试 removes all of its participants (names beginning with 乙) and all of its
    // results.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from JoinExam where 姓名 like "
                                                "'乙%'")),
             0);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore where "
                                                "考试名称='乙考试'")),
             0);
    // Numbers stay unique and keep their order.
    const CRecordset participants =
        Read(kPersonnelDb, QStringLiteral("select 编号 from JoinExam order by ID"));
    const CRecordset results =
        Read(kPersonnelDb, QStringLiteral("select 编号 from ExamScore order by ID"));
    // The remaining numbers run 1, 2, 3 … in ID order with no gap. The 8 participant rows lose 乙's
    // 4 and end at 4, and the results end at 3.
    for (int r = 0; r < participants.GetRecordCount(); ++r) {
        QCOMPARE(participants.At(r, 0).toInt(), r + 1);
    }
    for (int r = 0; r < results.GetRecordCount(); ++r) {
        QCOMPARE(results.At(r, 0).toInt(), r + 1);
    }
    QCOMPARE(participants.GetRecordCount(), 4);
    QCOMPARE(results.GetRecordCount(), 3);
}

void TestScreenManagement::deletingWithoutChoice() {
    ScopedScriptedSeam seam;
    {
        // No exam at all: nothing happens, not even the reminder.
        const TempInstallation empty;
        QVERIFY(empty.IsValid());
        CExamManagement screen;
        screen.show();
        Click(&screen, "deleteExamButton");
        Click(&screen, "viewExamineesButton");
        Click(&screen, "deleteExamineeButton");
        QVERIFY(seam->shown.empty());
    }
    // A full dump taken before the click must equal the one after it, so the refused delete writes
    // nothing.
    const QStringList before = DumpAll();
    CExamManagement screen;
    screen.show();
    Click(&screen, "deleteExamButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("请选择考试！")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(DumpAll(), before);
}

void TestScreenManagement::removingParticipants() {
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    CheckParticipants(&screen, {QStringLiteral("乙1"), QStringLiteral("乙2"), QStringLiteral("乙3"),
                                QStringLiteral("乙4")});
    Click(&screen, "deleteExamineeButton");
    // The taken ones stay and are named, from the bottom up.
    QCOMPARE(seam->Texts(), (QStringList{QStringLiteral("'乙4'已完成考试，不能删除！"),
                                         QStringLiteral("'乙1'已完成考试，不能删除！")}));
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(Listed(&screen), (QStringList{"乙1:3:已考", "乙4:5:已考"}));
    const CRecordset numbers =
        Read(kPersonnelDb, QStringLiteral("select 姓名, 编号 from JoinExam order by ID"));
    QStringList all;
    for (int r = 0; r < numbers.GetRecordCount(); ++r) {
        // Each entry is the name followed by its 编号, so "甲36" means 甲3 with number 6.
        all << numbers.At(r, 0).toString() + numbers.At(r, 1).toString();
    }
    QCOMPARE(all, (QStringList{"甲11", "甲22", "乙13", "丙14", "乙45", "甲36"}));
}

void TestScreenManagement::brokenTakenMarkEndsTheProgram() {
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("乙考试"));
    Click(&screen, "viewExamineesButton");
    QVERIFY(
        Exec(kPersonnelDb, QStringLiteral("update JoinExam set 辅助码=辅助码-1 where 姓名='乙1'")));
    // Only 乙2 is chosen, yet the broken mark on 乙1 ends the program, so removal reads rows beyond
    // the chosen ones.
    CheckParticipants(&screen, {QStringLiteral("乙2")});
    Click(&screen, "deleteExamineeButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("数据已被人为损坏，将退出程序！")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QVERIFY(seam->ended);
}

void TestScreenManagement::addingAParticipant() {
    const qint64 eid =
        AddExaminee(QStringLiteral("刘洋"), QStringLiteral("信息中心"), QStringLiteral("工程师"));
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    CheckExam(&screen, QStringLiteral("丙考试"));
    Choose(&screen, "nameComboBox", QStringLiteral("刘洋"));
    Click(&screen, "addExamineeButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("添加成功!")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    // The new participant gets number 9, the next after the 8 existing rows, and has no taken
    // status.
    QCOMPARE(Listed(&screen), (QStringList{"丙1:6:已考", "刘洋:9:"}));
    // The exam is unchecked again, which empties the name and the combo.
    QVERIFY(!IsRowChecked(Exams(&screen), 2));
    QVERIFY(Text(&screen, "examNameEdit").isEmpty());
    QCOMPARE(Child<QComboBox>(&screen, "nameComboBox")->count(), 0);
    // The stored row is found by eid, so it is the examinee just added and not another 刘洋.
    const CRecordset row =
        Read(kPersonnelDb, QStringLiteral("select * from JoinExam where eid=?"), {eid});
    QCOMPARE(row.GetInt(QStringLiteral("考试号")), m_exams.c);
    QCOMPARE(row.GetString(QStringLiteral("职务")), QStringLiteral("工程师"));
    // Checked again, the exam no longer offers him.
    CheckExam(&screen, QStringLiteral("丙考试"));
    // After checking 丙考试 again, its combo no longer offers 刘洋, who is now a participant.
    QVERIFY(!ComboTexts(&screen).contains(QStringLiteral("刘洋")));
}

void TestScreenManagement::addingIsRefused_data() {
    QTest::addColumn<bool>("checkExam");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("chooseName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // A missing exam or a missing name gives a reminder-titled message, while an ended exam gives
    // a notice-titled one.
    QTest::newRow("no exam") << false << false << false << "请选择考试" << kReminderTitle;
    QTest::newRow("ended exam") << true << true << true << "考试已结束！" << kNoticeTitle;
    QTest::newRow("no name") << true << false << false << "考生信息不能为空！" << kReminderTitle;
}

void TestScreenManagement::addingIsRefused() {
    QFETCH(bool, checkExam);
    QFETCH(bool, ended);
    QFETCH(bool, chooseName);
    QFETCH(QString, message);
    QFETCH(QString, title);
    AddExaminee(QStringLiteral("刘洋"), QStringLiteral("信息中心"), QStringLiteral("工程师"));
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    if (ended) {
        // Moving the clock a day forward and refreshing ends every exam before anything is chosen.
        m_now = TestNow().addDays(1);
        Click(&screen, "refreshButton");
    }
    // The dump is taken after the refresh, which writes seals itself, so only the refused add is
    // compared.
    const QStringList before = DumpAll();
    if (checkExam) {
        CheckExam(&screen, QStringLiteral("丙考试"));
    }
    if (chooseName) {
        Choose(&screen, "nameComboBox", QStringLiteral("刘洋"));
    }
    Click(&screen, "addExamineeButton");
    QCOMPARE(seam->Texts(), QStringList{message});
    QCOMPARE(seam->Last()->title, title);
    QCOMPARE(DumpAll(), before);
}

void TestScreenManagement::backLeadsToTheConsoleOfWhoCame_data() {
    QTest::addColumn<int>("console");
    QTest::addColumn<QString>("caption");
    QTest::newRow("exam administrator")
        << int(ScreenId::ExamManager) << QStringLiteral("返回考试管理员管理");
    QTest::newRow("system administrator")
        << int(ScreenId::Admin) << QStringLiteral("返回系统管理员管理");
}

void TestScreenManagement::backLeadsToTheConsoleOfWhoCame() {
    QFETCH(int, console);
    QFETCH(QString, caption);
    const ScreenId who = static_cast<ScreenId>(console);
    ScopedScriptedSeam seam;
    {
        // The constructor's ScreenId decides both the back button's caption and where back leads.
        CExamManagement screen(who);
        screen.show();
        QCOMPARE(Child<QPushButton>(&screen, "backButton")->text(), caption);
        Click(&screen, "backButton");
        QCOMPARE(NextScreenOf(&screen).id, who);
    }
    {
        // Creation hands the console on and back.
        CExamManagement screen(who);
        screen.show();
        // Creating an exam passes the same console on as the return target, so coming back from
        // creation reaches the console that opened this screen.
        Click(&screen, "createExamButton");
        const ScreenRequest next = NextScreenOf(&screen);
        QCOMPARE(next.id, ScreenId::ExamCreation);
        QCOMPARE(ReturnTarget(next.args, ScreenId::None), who);
    }
    CExamManagement screen(who);
    screen.show();
    // Exit ends the whole program with code 0 rather than going back.
    Click(&screen, "exitButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
}

void TestScreenManagement::busyScreenLooksRight() {
    const TempInstallation busy;  // the demo's content and many more exams
    QVERIFY(busy.IsValid());
    // A fixed time keeps the busy scene and its pictures the same from run to run.
    m_now = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
    BusyScene scene;
    QString error;
    QVERIFY2(BuildBusyScene(m_now, &scene, &error), qPrintable(error));
    ScopedScriptedSeam seam;
    CExamManagement screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(ColumnTexts(Exams(&screen), 2), scene.examNames);
    const int expired = scene.examNames.indexOf(scene.expiredExam);
    QCOMPARE(ListCellText(Exams(&screen), expired, 6), QStringLiteral("结束"));
    CheckExam(&screen, scene.takenExam);
    Click(&screen, "viewExamineesButton");
    // The exam chosen for the picture shows at least 4 participants who have taken it.
    QVERIFY(Listed(&screen).filter(QStringLiteral(":已考")).size() >= 4);
    // Checking participant row 5 and choosing the fourth name puts both selection states into the
    // saved pictures.
    SetRowChecked(Participants(&screen), 5, true);
    Choose(&screen, "nameComboBox", ComboTexts(&screen).value(3));
    QVERIFY(seam->shown.empty());
    SaveForViewing(&screen, QStringLiteral("exams_management.png"));
    SaveOnDesktop(&screen, QStringLiteral("exams_management_1366x768.png"), QSize(1366, 768));
    // 40 pixels for the title bar on a 768-pixel desktop that loses 40 to the task bar: a height
    // of 688 passes, while 689 fails because 729 > 728.
    QVERIFY(screen.height() + 40 <= 768 - 40);  // title bar and task bar
    // Any keyboard gap is joined into the failure text, so an empty string means every control can
    // be reached by keyboard.
    QCOMPARE(KeyboardGaps(&screen).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TestScreenManagement)
#include "test_screen_management.moc"
