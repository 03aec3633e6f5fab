// The road of a paper: composed on the composition screen from the demo bank
// (one subject, all subjects, three subjects), it is entered and drawn by the
// examinee's road's own functions, and its questions stand in the exam.

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "composition_driver.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "look/look.h"
#include "demo.h"
#include "fixtures.h"
#include "papers/csetpaper.h"
#include "papers/ctestmanage.h"
#include "papers/paper_composition.h"
#include "papers/paper_management.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Points typed for groups 0, 1 and 2 (single choice, true/false, multiple choice) the first time a
// group's points edit accepts input.
const char* const kPoints[] = {"2", "1.5", "3"};

// Up to two questions of every type and every object the bank has for the
// chosen subject (or any subject), at 简单; the number of questions taken.
int ComposeEntries(QWidget* screen) {
    // Counts every question the loop accepts, so the caller can compare it with the questions an
    // exam on the saved paper holds.
    int taken = 0;
    auto* objects = Child<QComboBox>(screen, "objectComboBox");
    for (int object = 0; object < objects->count(); ++object) {
        Pick(screen, "objectComboBox", objects->itemText(object));
        for (int group = 0; group < 3; ++group) {
            Pick(screen, Name(group, "DifficultyComboBox"), kEasy);
            const int available =
                Child<QLineEdit>(screen, Name(group, "AvailableEdit"))->text().toInt();
            // A group with nothing at 简单 for this object is skipped, so no empty entry is
            // accepted.
            if (available == 0) {
                continue;
            }
            // Once a group holds an entry its points edit is read-only, so points are typed only
            // for a group's first entry.
            if (!Child<QLineEdit>(screen, Name(group, "PointsEdit"))->isReadOnly()) {
                TypeKeys(screen, Name(group, "PointsEdit"), QString::fromLatin1(kPoints[group]));
            }
            // At most two per group and object: 6 available gives 2, 1 available gives 1.
            const int count = qMin(available, 2);
            TypeKeys(screen, Name(group, "CountEdit"), QString::number(count));
            Click(screen, Name(group, "AcceptButton").constData());
            taken += count;
        }
    }
    return taken;
}

}  // namespace

class TestRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Every test starts from a fresh copy of the content prepared once in initTestCase.
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }
    void composedPapersCanBeSat();

private:
    ScreenFixture m_fixture;  // the demo content
    DemoExaminee m_examinee;
};

void TestRoad::initTestCase() {
    Scene scene;
    // Runs inside Prepare, adding the demo papers and bank and filling m_examinee with the
    // examinee the demo creates.
    scene.more = [this] {
        QString error;
        QVERIFY2(AddDemoContent(QDir::currentPath(), TestNow(), &m_examinee, &error),
                 qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestRoad::composedPapersCanBeSat() {
    const DemoExaminee& examinee = m_examinee;
    ScopedScriptedSeam seam;
    // Times written and checked during the test come from the fixed test clock.
    const ScopedClock clock([] { return TestNow(); });

    CSetPaper screen;
    screen.show();
    auto* subjects = Child<QComboBox>(&screen, "subjectComboBox");
    // At least three subjects are needed for the three-subject paper below.
    QVERIFY(subjects->count() >= 3);

    // One subject.
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("单科月考"));
    Pick(&screen, "subjectComboBox", subjects->itemText(0));
    const int single = ComposeEntries(&screen);
    QVERIFY(single > 0);
    Click(&screen, "saveButton");
    QCOMPARE(seam->LastText(), kPaperSavedText);

    // All subjects.
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("全科月考"));
    Click(&screen, "modeAllRadioButton");
    // All subjects draw on at least the bank the first subject had, hence all >= single.
    const int all = ComposeEntries(&screen);
    QVERIFY(all >= single);
    Click(&screen, "saveButton");
    QCOMPARE(seam->LastText(), kPaperSavedText);

    // Three subjects, one section each.
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("三科月考"));
    Click(&screen, "modeMultiRadioButton");
    int multi = 0;
    // In multi-subject mode each subject is composed and saved as one section, and multi sums the
    // entries of all three.
    for (int subject = 0; subject < 3; ++subject) {
        Pick(&screen, "subjectComboBox", subjects->itemText(subject));
        multi += ComposeEntries(&screen);
        Click(&screen, "saveButton");
    }
    Click(&screen, "finishMultiButton");
    QCOMPARE(seam->LastText(), kMultiFinishedText);

    // Paper management lists them after the demo's two papers; one of the
    // demo's goes.
    {
        CTestManage management;
        auto* list = Child<QTableView>(&management, "paperTable");
        // Five rows: the demo's two papers and the three just saved, the three-subject paper last.
        QCOMPARE(ListRowCount(list), 5);
        QCOMPARE(ListCellText(list, 4, 1), QStringLiteral("三科月考"));
        auto questions = Open(kQuestionsDb);
        const PaperDetails details = ReadPaperDetails(*questions, 5);
        // Paper 5's single-choice text summarises three subjects at kPoints[0], 2 points each.
        QVERIFY(details.texts[0].startsWith(QStringLiteral("每题2.0分。单选题包含3个科目,")));
        // Removing one demo paper leaves four rows in exampaper, with the three composed papers
        // kept.
        QVERIFY(DeletePaper(*questions, 1));
        QCOMPARE(Count(kQuestionsDb, "select count(*) from exampaper"), qint64(4));
    }

    CADOConn personnel;
    QVERIFY(personnel.Connect(kPersonnelDb));
    // The examinee's ID is looked up by name, department and job so the exams can list them as a
    // participant.
    const CRecordset who = personnel.Query(
        QStringLiteral("select ID from examinee where 姓名=? and 部门=? and 职务=?"),
        {examinee.name, examinee.department, examinee.job});
    QCOMPARE(who.GetRecordCount(), 1);
    const Participant participant{examinee.name, examinee.department, examinee.job,
                                  who.GetInt(QStringLiteral("ID"))};

    const struct {
        QString paper;
        int questions;
    } papers[] = {{QStringLiteral("单科月考"), single},
                  {QStringLiteral("全科月考"), all},
                  {QStringLiteral("三科月考"), multi}};
    for (const auto& paper : papers) {
        const QString examName = paper.paper + QStringLiteral("考试");
        // The exam window is set around the test clock's current time so EnterExam admits the
        // examinee.
        const qint64 examNo =
            AddExam(examName, paper.paper, TimeText(-10), TimeText(120), {participant});
        ExamTicket ticket;
        QCOMPARE(EnterExam(examNo, examName, examinee.name, examinee.department, examinee.job,
                           TestNow(), &ticket),
                 EnterResult::Entered);
        // Entering fills the exam database's question table with exactly the questions
        // ComposeEntries counted for that paper.
        QCOMPARE(Count(kExamDb, "select count(*) from question"), qint64(paper.questions));
        // Numbered from 1 with the types in their order.
        const CRecordset rs = Read(kExamDb, "select 编号, 题型 from question order by 编号");
        // Question numbers run 1, 2, 3 … without gaps, and QuestionTypeIndex never decreases along
        // them, so all questions of one type stand together in the type order.
        int lastType = 0;
        for (int row = 0; row < rs.GetRecordCount(); ++row) {
            QCOMPARE(rs.At(row, 0).toInt(), row + 1);
            const int type = QuestionTypeIndex(rs.At(row, 1).toString());
            QVERIFY(type >= lastType);
            lastType = type;
        }
    }
    QVERIFY(!seam->ended);
}

QTEST_MAIN(TestRoad)
#include "test_road.moc"
