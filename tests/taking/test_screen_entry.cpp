// The exam entry screen, driven through its widgets.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "data/schema.h"
#include "data/settings_file.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/cexamlogin.h"
#include "taking/exam_ticket.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;
using scene::kMidterm;
using scene::kResit;

namespace {

// 李明 and 王芳 of 教务处/科员 sit 期中考试; 李明 sits 安全补考 too.
const QString kName = QStringLiteral("李明");
// 王芳 shares 李明's department and job, so only the name tells their JoinExam rows apart.
const QString kOtherName = QStringLiteral("王芳");
const QString kDepartment = scene::kAcademic;
const QString kJob = scene::kClerk;

// The department is chosen before the job, since choosing a department refills the job list.
void FillIn(QWidget* screen, const QString& name, const QString& department, const QString& job) {
    Child<QLineEdit>(screen, "examineeNameEdit")->setText(name);
    Choose(screen, "departmentComboBox", department);
    Choose(screen, "jobComboBox", job);
}

QTableWidget* List(QWidget* screen) {
    return Child<QTableWidget>(screen, "examTable");
}

// Reads the text of every column; the check column gives an empty text in the expected rows.
QStringList Row(QTableWidget* list, int row) {
    QStringList cells;
    for (int column = 0; column < list->columnCount(); ++column) {
        cells << list->item(row, column)->text();
    }
    return cells;
}

// Only column 0 carries the check state.
QList<int> CheckedRows(QTableWidget* list) {
    QList<int> rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 0)->checkState() == Qt::Checked) {
            rows << row;
        }
    }
    return rows;
}

// Sets the state on the item directly rather than clicking, so the rule of one checked row has to
// come from the screen reacting to item changes.
void Check(QTableWidget* list, int row, bool on) {
    list->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The exams and participant rows of the standard scene.
struct EntryScene {
    // Exam numbers of the two arranged exams, and participant ids that tell which examinee a
    // ticket was made for.
    qint64 midterm = 0;
    qint64 resit = 0;
    qint64 myRow = 0;     // 李明's participant row of the midterm
    qint64 otherRow = 0;  // 王芳's
};

// Count serves here for any query that yields one number: the exam number by name, and the
// participant ID by name, department, job and exam.
EntryScene MakeScene() {
    const auto examNo = [](const QString& name) {
        return Count(kPersonnelDb,
                     QStringLiteral("select 考试号 from ExamArrange where 考试名称=?"), {name});
    };
    EntryScene scene;
    scene.midterm = examNo(kMidterm);
    scene.resit = examNo(kResit);
    // Both lookups are for the midterm only, so myRow and otherRow are the two midterm entries.
    const auto rowOf = [&](const QString& name) {
        return Count(kPersonnelDb,
                     QStringLiteral("select ID from JoinExam where 姓名=? and 部门=? and 职务=? "
                                    "and 考试号=?"),
                     {name, kDepartment, kJob, scene.midterm});
    };
    scene.myRow = rowOf(kName);
    scene.otherRow = rowOf(kOtherName);
    return scene;
}

// The screen compares start and end times with the test's clock.
const ScopedClock kTestClock(&fixtures::TestNow);

// Each test gets a new entry screen, destroyed by the unique_ptr when the test ends.
std::unique_ptr<CExamLogin> MakeScreen() {
    return std::make_unique<CExamLogin>();
}

}  // namespace

// initTestCase applies the look and prepares the standard scene once; each test then works on a
// fresh copy and leaves it in cleanup.
class TestScreenEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryListsTheOpenExams();
    void emptyInputIsRefused_data();
    void emptyInputIsRefused();
    void departmentBringsItsJobsAndClearingKeepsTheList();
    void atMostOneExamIsChecked();
    void enteringNeedsACheckedExam();
    void enteringLeadsToTheExam_data();
    void enteringLeadsToTheExam();
    void brokenSealEndsTheProgram();
    void backAndExit_data();
    void backAndExit();
    void enterAndEscapeChangeNothing();

private:
    ScreenFixture m_fixture;
};

void TestScreenEntry::initTestCase() {
    // The column widths and screenshot checked later are taken with this look applied.
    ApplyApplicationLook();
    QVERIFY(m_fixture.Prepare(Scene::Standard()));
}

void TestScreenEntry::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestScreenEntry::cleanup() {
    m_fixture.Leave();
}

// A filled-in query must show no message and list both open exams, unchecked but checkable. The
// first four column widths are fixed, and only a lower bound is checked for the last.
void TestScreenEntry::queryListsTheOpenExams() {
    ScopedScriptedSeam seam;
    const EntryScene scene = MakeScene();
    auto screen = MakeScreen();
    QCOMPARE(screen->windowTitle(), QStringLiteral("奥凡—考试登录"));

    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    QVERIFY(seam->shown.empty());

    QTableWidget* list = List(screen.get());
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < list->columnCount(); ++column) {
        headers << list->horizontalHeaderItem(column)->text();
        widths << list->horizontalHeader()->sectionSize(column);
    }
    QCOMPARE(headers, (QStringList{"选择", "考试号", "考试名称", "开始时间", "结束时间"}));
    QCOMPARE(widths.mid(0, 4), (QList<int>{45, 60, 255, 168}));
    QVERIFY(widths.at(4) >= 168);

    // Row 0 is the midterm and row 1 the resit, with TimeText giving their start and end texts.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(Row(list, 0), (QStringList{QString(), QString::number(scene.midterm), kMidterm,
                                        TimeText(-30), TimeText(90)}));
    QCOMPARE(Row(list, 1), (QStringList{QString(), QString::number(scene.resit), kResit,
                                        TimeText(-10), TimeText(120)}));
    QVERIFY(CheckedRows(list).isEmpty());
    QVERIFY(list->item(0, 0)->flags() & Qt::ItemIsUserCheckable);

    // The screen is shown before saving so that the image has a rendered window.
    screen->show();
    SaveForViewing(screen.get(), QStringLiteral("entry-listed.png"));
}

// Each row empties one input; an empty department leaves the job empty too, since the job list
// depends on it.
void TestScreenEntry::emptyInputIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::newRow("no name") << QString() << kDepartment << kJob;
    QTest::newRow("no department") << kName << QString() << QString();
    QTest::newRow("no job") << kName << kDepartment << QString();
}

void TestScreenEntry::emptyInputIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    ScopedScriptedSeam seam;
    auto screen = MakeScreen();
    // A valid query first fills the list, so the refusal can be seen clearing it back to zero
    // rows.
    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    QCOMPARE(List(screen.get())->rowCount(), 2);

    FillIn(screen.get(), name, department, job);
    Click(screen.get(), "queryButton");
    // Exactly one notice with the reminder title is expected, and the program is not ended.
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(seam->Last()->text, QStringLiteral("查询信息不能有空格！"));
    QCOMPARE(seam->Last()->title, kReminderTitle);
    QCOMPARE(List(screen.get())->rowCount(), 0);
    QVERIFY(!seam->ended);
}

// At first there are two departments, none chosen, and no jobs. Each department brings its own two
// jobs, and clearButton resets the inputs but keeps the list.
void TestScreenEntry::departmentBringsItsJobsAndClearingKeepsTheList() {
    ScopedScriptedSeam seam;
    auto screen = MakeScreen();
    auto* departments = Child<QComboBox>(screen.get(), "departmentComboBox");
    auto* jobs = Child<QComboBox>(screen.get(), "jobComboBox");
    QCOMPARE(departments->count(), 2);
    QCOMPARE(departments->currentIndex(), -1);
    QCOMPARE(jobs->count(), 0);

    // 信息中心 lists 工程师 then 技术员.
    Choose(screen.get(), "departmentComboBox", QStringLiteral("信息中心"));
    QCOMPARE(jobs->itemText(0), QStringLiteral("工程师"));
    QCOMPARE(jobs->itemText(1), QStringLiteral("技术员"));
    QCOMPARE(jobs->count(), 2);

    FillIn(screen.get(), kName, kDepartment, kJob);
    // 教务处 also has two jobs, and the second is 科长.
    QCOMPARE(jobs->count(), 2);
    QCOMPARE(jobs->itemText(1), QStringLiteral("科长"));
    Click(screen.get(), "queryButton");
    // clearButton empties the name, department and job but leaves the two listed rows.
    Click(screen.get(), "clearButton");
    QCOMPARE(Child<QLineEdit>(screen.get(), "examineeNameEdit")->text(), QString());
    QCOMPARE(departments->currentIndex(), -1);
    QCOMPARE(jobs->currentIndex(), -1);
    QCOMPARE(List(screen.get())->rowCount(), 2);
    QVERIFY(seam->shown.empty());
}

// Checking a row unchecks any other, in either direction, and unchecking the only checked row
// leaves none.
void TestScreenEntry::atMostOneExamIsChecked() {
    ScopedScriptedSeam seam;
    auto screen = MakeScreen();
    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    QTableWidget* list = List(screen.get());

    Check(list, 0, true);
    QCOMPARE(CheckedRows(list), QList<int>{0});
    Check(list, 1, true);
    QCOMPARE(CheckedRows(list), QList<int>{1});
    Check(list, 0, true);
    QCOMPARE(CheckedRows(list), QList<int>{0});
    Check(list, 0, false);
    QVERIFY(CheckedRows(list).isEmpty());
}

// There are two cases. With no exams, entering does nothing; with a queried list and nothing
// checked, it asks for a choice and draws nothing.
void TestScreenEntry::enteringNeedsACheckedExam() {
    ScopedScriptedSeam seam;
    {
        // With no exam arranged at all, the button does nothing.
        const TempInstallation empty;
        // The temporary installation lives only in this block, which ends before the second screen
        // is made.
        QVERIFY(empty.IsValid());
        auto screen = MakeScreen();
        Click(screen.get(), "enterButton");
        QVERIFY(seam->shown.empty());
        QCOMPARE(NextScreenOf(screen.get()).id, ScreenId::None);
    }
    auto screen = MakeScreen();
    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    Click(screen.get(), "enterButton");
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(seam->Last()->text, QStringLiteral("请选择考试！"));
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(NextScreenOf(screen.get()).id, ScreenId::None);
    // No question was drawn into the exam file.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), qint64(0));
}

// An empty typed name means nothing is changed after the query.
void TestScreenEntry::enteringLeadsToTheExam_data() {
    QTest::addColumn<QString>("typedAfterQuery");
    QTest::newRow("as queried") << QString();
    // The list belongs to the examinee it was queried for: another name typed
    // afterwards does not enter as that person.
    QTest::newRow("another name typed after the query") << kOtherName;
}

// The ticket must carry 李明's name, department, job and participant row for the checked midterm,
// whatever was typed after the query. It must also have the paper's 30-minute limit and a pass
// mark of 6, with six questions drawn.
void TestScreenEntry::enteringLeadsToTheExam() {
    QFETCH(QString, typedAfterQuery);
    ScopedScriptedSeam seam;
    const EntryScene scene = MakeScene();
    auto screen = MakeScreen();
    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    // The other name comes with a different department and job, so all three inputs differ from
    // the queried ones.
    if (!typedAfterQuery.isEmpty()) {
        FillIn(screen.get(), typedAfterQuery, QStringLiteral("信息中心"), QStringLiteral("工程师"));
    }
    Check(List(screen.get()), 0, true);
    Click(screen.get(), "enterButton");
    QVERIFY(seam->shown.empty());
    QVERIFY(!seam->ended);

    const ScreenRequest next = NextScreenOf(screen.get());
    QCOMPARE(next.id, ScreenId::ExamTaking);
    const ExamTicket ticket = ExamTicket::FromArgs(next.args);
    QCOMPARE(ticket.examineeName, kName);
    QCOMPARE(ticket.department, kDepartment);
    QCOMPARE(ticket.job, kJob);
    QCOMPARE(ticket.examNo, scene.midterm);
    QCOMPARE(ticket.examName, kMidterm);
    QCOMPARE(ticket.paperName, QStringLiteral("安全试卷"));
    QCOMPARE(ticket.timeLimit, QStringLiteral("30"));
    QCOMPARE(ticket.passMark, 6.0);
    QCOMPARE(ticket.participantId, scene.myRow);
    QVERIFY(ticket.participantId != scene.otherRow);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), qint64(6));
}

// Raising 数字码 on 李明's midterm row breaks its seal. The query must then end the program with exit
// code 0 after one timed message and list nothing.
void TestScreenEntry::brokenSealEndsTheProgram() {
    ScopedScriptedSeam seam;
    const EntryScene scene = MakeScene();
    QVERIFY(
        Exec(kPersonnelDb,
             QStringLiteral("update JoinExam set 数字码=数字码+1 where ID=%1").arg(scene.myRow)));
    auto screen = MakeScreen();
    FillIn(screen.get(), kName, kDepartment, kJob);
    Click(screen.get(), "queryButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Timed);
    QCOMPARE(List(screen.get())->rowCount(), 0);
}

void TestScreenEntry::backAndExit_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ends");
    QTest::newRow("返回 leads to the login") << QStringLiteral("backButton") << false;
    QTest::newRow("退出 ends the program") << QStringLiteral("exitButton") << true;
}

// 返回 leads back to the login screen without ending the program; 退出 ends it with exit code 0.
void TestScreenEntry::backAndExit() {
    QFETCH(QString, button);
    QFETCH(bool, ends);
    ScopedScriptedSeam seam;
    auto screen = MakeScreen();
    Click(screen.get(), qPrintable(button));
    QCOMPARE(seam->ended, ends);
    if (ends) {
        QCOMPARE(seam->exitCode, 0);
    } else {
        QCOMPARE(NextScreenOf(screen.get()).id, ScreenId::Login);
    }
}

// Return, Enter and Escape, sent to both the name box and the screen, must neither query nor
// close. A plain QDialog closes on Escape, yet here the screen stays visible, with its result
// still Rejected and the list empty.
void TestScreenEntry::enterAndEscapeChangeNothing() {
    ScopedScriptedSeam seam;
    auto screen = MakeScreen();
    screen->show();
    // Keys are sent only after the window is exposed, so focus and key handling behave as for a
    // real window.
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    auto* edit = Child<QLineEdit>(screen.get(), "examineeNameEdit");
    edit->setFocus();
    FillIn(screen.get(), kName, kDepartment, kJob);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(edit, key);
        QTest::keyClick(screen.get(), key);
    }
    QVERIFY(screen->isVisible());
    QCOMPARE(screen->result(), int(QDialog::Rejected));
    QCOMPARE(List(screen.get())->rowCount(), 0);
    QVERIFY(seam->shown.empty());
}

QTEST_MAIN(TestScreenEntry)
#include "test_screen_entry.moc"
