// The exam administrator's road through the screen loop, on the demo content:
// log in, register a newcomer, create an exam for three examinees on a demo
// paper; one of them sits it through the examinee's road; exam management
// then lists him as "已考", refuses to remove him, and deleting the exam
// takes its participants and results with it.

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/app_screens.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "demo.h"
#include "exams/ccreateexam.h"
#include "exams/cexammanagement.h"
#include "exams/cexammanager.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "widgets.h"

using namespace fixtures;

namespace {

const QString kNewcomer = QStringLiteral("欧阳晓峰");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
const QString kPaper = QStringLiteral("安全生产知识测验卷");
const QString kExam = QStringLiteral("新人安全知识考试");

// Sets the text directly rather than typing it key by key.
void Type(QWidget* root, const char* edit, const QString& text) {
    Child<QLineEdit>(root, edit)->setText(text);
}

// Returns a step for the login screen. It enters the exam administrator account "manager" with
// that role's initial password, then presses the exam login button.
ScreenStep LogInAsExamAdministrator() {
    return [](QDialog* login) {
        Type(login, "examUserEdit", QStringLiteral("manager"));
        Type(login, "examPasswordEdit", InitialPassword(AdminRole::ExamAdmin));
        Click(login, "examLoginButton");
    };
}

// Row of the first cell in column equal to text, or -1 when there is none.
int RowOf(QTableView* list, int column, const QString& text) {
    return ColumnTexts(list, column).indexOf(text);
}

}  // namespace

class TestRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void examAdministratorArrangesAndManagesAnExam();
    void systemAdministratorReturnsToHisConsole();

private:
    ScreenFixture m_fixture;  // the demo content
    // A fixed start time: the demo content is built at it, and every test's clock starts from it.
    const QDateTime m_start = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
    // The time the application sees through ScopedClock; steps move it forward by hand.
    QDateTime m_now;
};

void TestRoad::initTestCase() {
    ApplyApplicationLook();
    RegisterAllScreens();
    Scene scene;
    // The demo content is written while the scene is prepared, dated at m_start.
    scene.more = [this] {
        QString error;
        QVERIFY2(AddDemoContent(QDir::currentPath(), m_start, nullptr, &error), qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestRoad::init() {
    QVERIFY(m_fixture.Fresh());
    // Resets the clock so a test that moved it forward does not shift the next one.
    m_now = m_start;
}

void TestRoad::cleanup() {
    m_fixture.Leave();
}

void TestRoad::examAdministratorArrangesAndManagesAnExam() {
    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    QStringList participants;

    // One step per screen, in the order the loop shows them; the driver hands each dialog to the
    // next step.
    std::vector<ScreenStep> steps;
    steps.push_back(LogInAsExamAdministrator());
    // The console: a newcomer joins the register.
    steps.push_back([&](QDialog* dialog) {
        auto* console = ExpectScreen<CExamManager>(dialog);
        QVERIFY(console);
        Choose(console, "addDepartmentComboBox", kDepartment);
        Choose(console, "addJobComboBox", kJob);
        Type(console, "addNameEdit", kNewcomer);
        Click(console, "addButton");
        // LastText is the text of the latest message the seam recorded.
        QCOMPARE(seam->LastText(), QStringLiteral("添加成功!"));
        Click(console, "examManagementButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CExamManagement>(dialog));
        Click(dialog, "createExamButton");
    });
    // Creation: the demo paper, three examinees of 教务处/科员, a day long.
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCreateExam>(dialog));
        auto* papers = Child<QTableView>(dialog, "paperTable");
        // The demo paper is found by its name in column 1, so the demo's paper order does not
        // matter.
        SetRowChecked(papers, RowOf(papers, 1, kPaper), true);
        Choose(dialog, "departmentComboBox", kDepartment);
        Choose(dialog, "jobComboBox", kJob);
        Click(dialog, "showButton");
        auto* candidates = Child<QTableView>(dialog, "candidateTable");
        // Checks three rows of the 教务处/科员 listing by name, including the newcomer just registered.
        for (const QString& name : {QStringLiteral("王芳"), QStringLiteral("孙悦"), kNewcomer}) {
            SetRowChecked(candidates, RowOf(candidates, 1, name), true);
        }
        Click(dialog, "moveButton");
        // Captured while the creation screen is still open, for comparison after the loop ends.
        participants = ColumnTexts(Child<QTableView>(dialog, "chosenTable"), 1);
        // The exam ends one day after the fixed clock, so it is still listed when the newcomer
        // looks for it.
        Child<QDateEdit>(dialog, "endDateEdit")->setDate(m_now.date().addDays(1));
        Type(dialog, "examNameEdit", kExam);
        Type(dialog, "timeLimitEdit", QStringLiteral("30"));
        Type(dialog, "passMarkEdit", QStringLiteral("18"));
        Click(dialog, "saveButton");
        QCOMPARE(seam->LastText(), QStringLiteral("考试创建成功!"));
        Click(dialog, "backButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CExamManagement>(dialog));
        QVERIFY(ColumnTexts(Child<QTableView>(dialog, "examTable"), 2).contains(kExam));
        Click(dialog, "backButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CExamManager>(dialog));
        Click(dialog, "backButton");
    });
    // The newcomer sits the exam through the examinee's road.
    steps.push_back([&](QDialog* login) { Click(login, "takeExamButton"); });
    steps.push_back([&](QDialog* entry) {
        Type(entry, "examineeNameEdit", kNewcomer);
        Choose(entry, "departmentComboBox", kDepartment);
        Choose(entry, "jobComboBox", kJob);
        Click(entry, "queryButton");
        auto* exams = Child<QTableView>(entry, "examTable");
        // Only the new exam is listed for the newcomer, so it is row 0.
        QCOMPARE(ColumnTexts(exams, 2), QStringList{kExam});
        SetRowChecked(exams, 0, true);
        Click(entry, "enterButton");
    });
    steps.push_back([&](QDialog* dialog) {
        auto* exam = ExpectScreen<CKelvoDlg>(dialog);
        QVERIFY(exam);
        // The exam ticks every 3 600 000 ms, one hour. The clock is moved forward 300 s by hand
        // before submitting.
        exam->SetTickInterval(3600 * 1000);
        Click(dialog, "startButton");
        m_now = m_now.addSecs(300);
        Click(dialog, "submitButton");  // the seam answers Yes
    });
    steps.push_back([&](QDialog* report) { Click(report, "exitButton"); });
    {
        ScreenDriver driver(std::move(steps));
        // The loop's result and the driver's count are both expected to be 10, the number of steps
        // pushed above. The seam must also record that the program ended.
        QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 10);
        QCOMPARE(driver.StepsDone(), size_t(10));
        QVERIFY(seam->ended);
    }
    QCOMPARE(participants,
             (QStringList{QStringLiteral("王芳"), QStringLiteral("孙悦"), kNewcomer}));
    // Exactly one score row exists for the new exam, the newcomer's.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore where 考试名称=?"),
                   {kExam}),
             1);

    // Later the exam administrator looks at the exam, then deletes it.
    seam->Clear();
    QStringList listed;
    QStringList listedAfterRefusal;
    qint64 rowsAfterRefusal = -1;
    QStringList refusals;
    std::vector<ScreenStep> later;
    later.push_back(LogInAsExamAdministrator());
    later.push_back([&](QDialog* console) { Click(console, "examManagementButton"); });
    later.push_back([&](QDialog* dialog) {
        auto* exams = Child<QTableView>(dialog, "examTable");
        SetRowChecked(exams, RowOf(exams, 2, kExam), true);
        Click(dialog, "viewExamineesButton");
        auto* people = Child<QTableView>(dialog, "participantTable");
        // Shows each participant row as name:status from columns 2 and 5. Only the newcomer is
        // expected to show 已考.
        const auto shown = [people] {
            QStringList rows;
            for (int row = 0; row < ListRowCount(people); ++row) {
                rows << ListCellText(people, row, 2) + QLatin1Char(':') +
                            ListCellText(people, row, 5);
            }
            return rows;
        };
        listed = shown();
        for (int row = 0; row < ListRowCount(people); ++row) {
            // Checks the newcomer alone and unchecks everyone else.
            SetRowChecked(people, row, ListCellText(people, row, 2) == kNewcomer);
        }
        Click(dialog, "deleteExamineeButton");
        refusals = seam->Texts();
        // Refused: the row stays, in the list and in the database.
        listedAfterRefusal = shown();
        // Counted inside the step, between the refused removal and the exam deletion, because
        // after the loop the exam and its participants are gone.
        rowsAfterRefusal =
            Count(kPersonnelDb, QStringLiteral("select count(*) from JoinExam where 姓名=?"),
                  {kNewcomer});
        Click(dialog, "deleteExamButton");
        QVERIFY(!ColumnTexts(exams, 2).contains(kExam));
        Click(dialog, "exitButton");
    });
    ScreenDriver laterDriver(std::move(later));
    // Three steps: login, console, and the management screen, whose exit button ends the program.
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 3);
    QCOMPARE(laterDriver.StepsDone(), size_t(3));
    QCOMPARE(listed, (QStringList{QStringLiteral("王芳:"), QStringLiteral("孙悦:"),
                                  kNewcomer + QStringLiteral(":已考")}));
    QCOMPARE(refusals, QStringList{QStringLiteral("'%1'已完成考试，不能删除！").arg(kNewcomer)});
    QCOMPARE(listedAfterRefusal, listed);
    QCOMPARE(rowsAfterRefusal, qint64(1));
    QCOMPARE(Count(kPersonnelDb,
                   QStringLiteral("select count(*) from ExamArrange where 考试名称=?"), {kExam}),
             0);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from JoinExam where 姓名=?"),
                   {kNewcomer}),
             0);
    // The count covers the whole table: with the exam deleted, no score rows remain.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 0);
    // The demo's own participants keep their numbers 1 … n.
    const CRecordset numbers =
        Read(kPersonnelDb, QStringLiteral("select 编号 from JoinExam order by ID"));
    // 24 rows remain, and the loop checks that row r holds number r + 1.
    QCOMPARE(numbers.GetRecordCount(), 24);
    for (int r = 0; r < numbers.GetRecordCount(); ++r) {
        QCOMPARE(numbers.At(r, 0).toInt(), r + 1);
    }
}

// A system administrator who reaches exam creation through his own console must come back to that
// console. The titles along the way and the management screen's back caption are recorded in the
// steps and compared after the loop.
void TestRoad::systemAdministratorReturnsToHisConsole() {
    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    QStringList titles;
    QString backCaption;
    ScreenDriver driver({
        [&](QDialog* login) {
            Type(login, "sysUserEdit", QStringLiteral("admin"));
            Type(login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
            Click(login, "sysLoginButton");
        },
        [&](QDialog* console) {
            titles << console->windowTitle();
            Click(console, "examManagementButton");
        },
        [&](QDialog* management) {
            titles << management->windowTitle();
            Click(management, "createExamButton");
        },
        [&](QDialog* creation) {
            titles << creation->windowTitle();
            Click(creation, "backButton");
        },
        [&](QDialog* management) {
            backCaption = Child<QPushButton>(management, "backButton")->text();
            Click(management, "backButton");
        },
        [&](QDialog* console) {
            titles << console->windowTitle();
            Click(console, "exitButton");
        },
    });
    // Expected 6, the number of steps given.
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 6);
    QCOMPARE(titles,
             (QStringList{QStringLiteral("奥凡—系统管理员管理"), QStringLiteral("奥凡—考试管理"),
                          QStringLiteral("奥凡—创建考试"), QStringLiteral("奥凡—系统管理员管理")}));
    QCOMPARE(backCaption, QStringLiteral("返回系统管理员管理"));
    QVERIFY(seam->ended);
}

QTEST_MAIN(TestRoad)
#include "test_road.moc"
