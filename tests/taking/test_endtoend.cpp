// The examinee's whole road through the screen loop, on the demo content:
// exam entry, the rules, every question answered, submission, the report, the
// review, back to the report and out; then what the databases hold.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <vector>

#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "demo.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/exam_questions.h"
#include "scoped_clock.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/cexamlogin.h"
#include "taking/ckelvodlg.h"
#include "taking/creport.h"
#include "taking/cseeachievement.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "taking/question_grid.h"
#include "taking/taking_screens.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Gives "<missing>" when the label is not found, so the comparison fails with a readable value;
// Child has already failed the test by then.
QString LabelText(QWidget* root, const char* name) {
    const QLabel* label = Child<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

void ClickOption(QAbstractButton* button) {
    // Clicks 8 pixels in from the left edge at half the height rather than at the centre of the
    // button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// One answer as the examinee gives it on the exam-taking screen.
struct Answer {
    int number = 0;
    QString type;
    QString standard;
    QString given;  // what the examinee ticks
    double points = 0;
    // Follows Plan: a multiple-choice answer of fewer than two letters counts as not stored.
    bool stored = false;  // stored at all (a single tick of a multiple choice is not)
    bool right = false;
};

// The examinee's plan for a question: every single choice right, every
// true/false wrong, the first multiple choice right and the others with one
// tick only.
Answer Plan(const ExamQuestion& question, bool firstMulti) {
    // The standard answer comes from decoding the question's code, as the grading expects it.
    Answer answer;
    answer.number = question.number;
    answer.type = question.type;
    answer.standard = DecodeAnswer(question.code);
    answer.points = question.points;
    if (question.type == kSingleChoice) {
        answer.given = answer.standard;
    } else if (question.type == kTrueFalse) {
        // The true/false answer is flipped: a standard A gives B, anything else gives A, so every
        // true/false is wrong.
        answer.given =
            answer.standard == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
    } else {
        // After the first multiple choice, each one is given the single letter C; for a standard
        // "AC" the given "C" is one letter, so stored and right are both false.
        answer.given = firstMulti ? answer.standard : QStringLiteral("C");
    }
    answer.stored = question.type != kMultipleChoice || answer.given.size() >= 2;
    // Right needs the answer stored and equal to the standard letter for letter, so only right
    // answers add to expectedScore.
    answer.right = answer.stored && answer.given == answer.standard;
    return answer;
}

// Maps each given letter to a widget name: option<letter>Radio for a single choice, trueRadio for
// A and falseRadio otherwise on a true/false, and option<letter>CheckBox for each letter of a
// multiple choice, ticked in order.
void Give(QDialog* screen, const Answer& answer) {
    if (answer.type == kSingleChoice) {
        ClickOption(Child<QRadioButton>(
            screen, qPrintable(QStringLiteral("option%1Radio").arg(answer.given))));
    } else if (answer.type == kTrueFalse) {
        ClickOption(Child<QRadioButton>(
            screen, answer.given == QLatin1String("A") ? "trueRadio" : "falseRadio"));
    } else {
        for (const QChar letter : answer.given) {
            ClickOption(Child<QCheckBox>(
                screen, qPrintable(QStringLiteral("option%1CheckBox").arg(letter))));
        }
    }
}

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }
    void examineeSitsTheDemoExam();

private:
    // Both the instant the demo content is built for and the clock of the whole screen run.
    const QDateTime m_now = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
    ScreenFixture m_fixture;  // the demo content
    DemoExaminee m_examinee;
};

void TestEndToEnd::initTestCase() {
    // The application look and the taking screens are set up once for the test case, before the
    // fixture is prepared and before any screen loop runs.
    ApplyApplicationLook();
    RegisterTakingScreens();
    Scene scene;
    scene.more = [this] {
        QString error;
        QVERIFY2(AddDemoContent(QDir::currentPath(), m_now, &m_examinee, &error),
                 qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestEndToEnd::examineeSitsTheDemoExam() {
    // Local copies captured by reference in the step lambdas and the clock; the clock returns now
    // throughout this scope.
    const QDateTime now = m_now;
    const DemoExaminee& examinee = m_examinee;
    ScopedScriptedSeam seam;
    const ScopedClock clock([&] { return now; });

    QString examName;
    double passMark = 0;
    std::vector<Answer> answers;
    double expectedScore = 0;
    bool pictureSeen = false;

    // Each step handles one screen in the order the loop shows them; the loop and the driver must
    // both count five below.
    std::vector<std::function<void(QDialog*)>> steps;
    // Exam entry: name, department and job, the query, one exam checked.
    steps.push_back([&](QDialog* screen) {
        auto* entry = qobject_cast<CExamLogin*>(screen);
        QVERIFY(entry);
        // A Chinese name arrives from the input method, committed as a whole.
        auto* nameEdit = Child<QLineEdit>(screen, "examineeNameEdit");
        nameEdit->setFocus();
        // The whole name arrives in one commit event, and the edit must then hold exactly that
        // name.
        QInputMethodEvent typed;
        typed.setCommitString(examinee.name);
        QApplication::sendEvent(nameEdit, &typed);
        QCOMPARE(nameEdit->text(), examinee.name);
        auto* departments = Child<QComboBox>(screen, "departmentComboBox");
        departments->setCurrentIndex(departments->findText(examinee.department));
        auto* jobs = Child<QComboBox>(screen, "jobComboBox");
        jobs->setCurrentIndex(jobs->findText(examinee.job));
        Click(screen, "queryButton");
        auto* list = Child<QTableView>(screen, "examTable");
        // Exactly one open exam; column 2 of its row holds the exam name, used for the pass mark
        // and checked on later screens.
        QCOMPARE(ListRowCount(list), 1);
        examName = ListCellText(list, 0, 2);
        // The pass mark is read as text from ExamArrange and converted, then compared with
        // expectedScore for the 是/否 verdict and the pass code.
        passMark =
            Read(kPersonnelDb, QStringLiteral("select 合格分数 from ExamArrange where 考试名称=?"),
                 {examName})
                .GetString(QStringLiteral("合格分数"))
                .toDouble();
        SetRowChecked(list, 0, true);
        SaveForViewing(screen, QStringLiteral("endtoend_entry.png"));
        Click(screen, "enterButton");
    });
    // The exam: the rules, then every question in turn, then submission.
    steps.push_back([&](QDialog* screen) {
        auto* exam = qobject_cast<CKelvoDlg*>(screen);
        QVERIFY(exam);
        // A one-hour tick interval keeps timer ticks out of the run; the countdown moves only
        // through the OnCountdownTick calls below.
        exam->SetTickInterval(3600 * 1000);
        QVERIFY(Child<QWidget>(screen, "rulesLabel")->isVisible());
        QCOMPARE(LabelText(screen, "examNameLabel"), examName);
        SaveForViewing(screen, QStringLiteral("endtoend_rules.png"));
        Click(screen, "startButton");

        const int count =
            CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total();
        // The grid must hold one number for each drawn question.
        QVERIFY(count >= 3);
        QCOMPARE(Child<QuestionGrid>(screen, "questionGrid")->Count(), count);
        bool firstMulti = true;
        for (int number = 1; number <= count; ++number) {
            // Next moves one question at a time, so the screen must stand on question number here.
            QCOMPARE(exam->CurrentNumber(), number);
            ExamQuestion question;
            QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), number, &question));
            const Answer answer = Plan(question, firstMulti);
            // firstMulti stays true until the first multiple-choice question has been planned,
            // then false for the rest.
            firstMulti = firstMulti && question.type != kMultipleChoice;
            Give(screen, answer);
            // Only the first picture shown is saved.
            if (exam->PictureView() && !pictureSeen) {
                pictureSeen = true;
                SaveForViewing(screen, QStringLiteral("endtoend_picture.png"), exam->PictureView());
            }
            answers.push_back(answer);
            if (answer.right) {
                expectedScore += answer.points;
            }
            // Twenty seconds on each question.
            for (int tick = 0; tick < 20; ++tick) {
                exam->OnCountdownTick();
            }
            // Next is not clicked on the last question; submission follows instead.
            if (number < count) {
                Click(screen, "nextButton");
            }
        }
        SaveForViewing(screen, QStringLiteral("endtoend_last_question.png"));
        Click(screen, "submitButton");  // the seam answers Yes
    });
    // The report, then the review, back to a new report, and out.
    steps.push_back([&](QDialog* screen) {
        QVERIFY(qobject_cast<CReport*>(screen));
        // The score is shown with one decimal: an expectedScore of 42 reads "42.0".
        QCOMPARE(LabelText(screen, "scoreLabel"), QString::asprintf("%.1f", expectedScore));
        QCOMPARE(LabelText(screen, "passLabel"),
                 passMark <= expectedScore ? QStringLiteral("是") : QStringLiteral("否"));
        SaveForViewing(screen, QStringLiteral("endtoend_report.png"));
        Click(screen, "viewButton");
    });
    steps.push_back([&](QDialog* screen) {
        QVERIFY(qobject_cast<CSeeAchievement*>(screen));
        QuestionGrid* grid = Child<QuestionGrid>(screen, "questionGrid");
        for (const Answer& answer : answers) {
            // Each number on the review grid must carry the right-mark picture exactly when the
            // plan made that answer right.
            QCOMPARE(grid->NumberLabel(answer.number)->Mark(),
                     answer.right ? int(kRightMarkPicture) : int(kWrongMarkPicture));
        }
        QCOMPARE(LabelText(screen, "examNameLabel"), examName);
        SaveForViewing(screen, QStringLiteral("endtoend_review.png"));
        // Back returns to a new report, the fifth step, which exits.
        Click(screen, "backButton");
    });
    steps.push_back([&](QDialog* screen) {
        QVERIFY(qobject_cast<CReport*>(screen));
        QCOMPARE(LabelText(screen, "scoreLabel"), QString::asprintf("%.1f", expectedScore));
        Click(screen, "exitButton");
    });

    ScreenDriver driver(std::move(steps));
    // The loop starts at exam entry; its result and the steps done must both be 5, and leaving
    // must end the seam.
    QCOMPARE(RunScreenLoop({ScreenId::ExamEntry, {}}), 5);
    QCOMPARE(driver.StepsDone(), size_t(5));
    QVERIFY(seam->ended);

    // Leaving the report emptied the exam's tables.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), 0);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), 0);

    // The participant row: taken, with a seal over the taken mark.
    const CRecordset participant = Read(
        kPersonnelDb,
        QStringLiteral("select * from JoinExam where 姓名=? and 部门=? and 职务=? order by ID"),
        {examinee.name, examinee.department, examinee.job});
    // The examinee's JoinExam rows in ID order; the first one is checked.
    QVERIFY(participant.GetRecordCount() >= 1);
    const qint64 participantId = participant.GetInt(QStringLiteral("ID"));
    const qint64 examNo = participant.GetInt(QStringLiteral("考试号"));
    QVERIFY(!participant.IsNull(QStringLiteral("辅助码")));
    // 辅助码 holds the taken mark derived from the row's ID, and 备注 seals the name, exam number, 数字码
    // and that 辅助码 text.
    QCOMPARE(participant.GetInt(QStringLiteral("辅助码")), expected::TakenMark(participantId));
    QCOMPARE(participant.GetString(QStringLiteral("备注")),
             expected::ParticipantSeal(examinee.name, examNo,
                                       participant.GetInt(QStringLiteral("数字码")),
                                       participant.GetString(QStringLiteral("辅助码"))));

    // The result row: score, verdict and seal all verify.
    const CRecordset result =
        Read(kPersonnelDb, QStringLiteral("select * from ExamScore order by ID"));
    // Exactly one result row, numbered 1, for the exam just sat.
    QCOMPARE(result.GetRecordCount(), 1);
    const qint64 resultId = result.GetInt(QStringLiteral("ID"));
    QCOMPARE(result.GetInt(QStringLiteral("编号")), qint64(1));
    QCOMPARE(result.GetString(QStringLiteral("考试名称")), examName);
    QCOMPARE(result.GetString(QStringLiteral("判断码")), expected::CodedScore(expectedScore));
    QCOMPARE(result.GetInt(QStringLiteral("数字码")),
             expected::PassCode(resultId, passMark <= expectedScore));
    // Twenty seconds per answered question: ten questions give 200 seconds, written as
    // TimeUsedText makes it.
    const int usedSeconds = 20 * static_cast<int>(answers.size());
    QCOMPARE(result.GetString(QStringLiteral("考试用时")), TimeUsedText(usedSeconds));
    // The result seal is computed over the whole row as read back.
    QCOMPARE(result.GetString(QStringLiteral("32位码")), expected::ResultSeal(result));
    QCOMPARE(result.GetString(QStringLiteral("姓名")), examinee.name);

    // The paper sat: its sealed rows (the row of a one-subject paper, the
    // sections of a multi-subject one) hold the formula's seals.
    const QString paper = result.GetString(QStringLiteral("试卷名"));
    int paperRows = 0;
    // Rows from both tables are counted together; the total must be above zero, so at least one
    // seal was checked.
    for (const QString& sql :
         {QStringLiteral("select * from exampaper where 名称=? and 科目选项<>'多科'"),
          QStringLiteral("select * from testpaper where 名称=?")}) {
        CRecordset rows = Read(kQuestionsDb, sql, {paper});
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext(), ++paperRows) {
            QCOMPARE(rows.GetString(QStringLiteral("备注")), expected::PaperSeal(rows));
        }
    }
    QVERIFY(paperRows > 0);

    // The exam's count code follows its one taken participant.
    const CRecordset arrangement =
        Read(kPersonnelDb, QStringLiteral("select * from ExamArrange where 考试号=%1").arg(examNo));
    // The count code of the exam reflects one taken participant.
    QCOMPARE(arrangement.GetString(QStringLiteral("保存码")), expected::CountCode(examName, 1));

    // Exam entry no longer offers the exam to him.
    QVERIFY(QueryOpenExams(examinee.name, examinee.department, examinee.job, now).exams.empty());
}

QTEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
