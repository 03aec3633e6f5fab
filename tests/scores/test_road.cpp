// The newcomer's road to a score sheet on the demo content: two examinees sit
// the open demo exam through the examinee's road; the exam administrator then
// lists the results, exports them to a score sheet saved as BMP, PNG and PDF,
// and exports the list to an .xlsx workbook. On another road three examinees
// answer the demo exam's questions, one question wrongly whoever draws it,
// and the administrator finds it flagged in 试题分析 and exports the analysis.

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/app_screens.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/sheet_reader.h"
#include "demo.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "records/exam_questions.h"
#include "records/vocabulary.h"
#include "scoped_clock.h"
#include "scores/ccheckscore.h"
#include "scores/citemanalysis.h"
#include "scores/cscoremap.h"
#include "scores/item_analysis_xlsx.h"
#include "scores/item_table_model.h"
#include "scores/results_xlsx.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Each examinee picks this department and job by their text in the entry screen's combo boxes, so
// both must be among the entries the demo content offers.
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
// The examinees in the order they sit; the sheet test expects the result list and the workbook to
// name them in this same order.
const QStringList kExaminees = {QStringLiteral("王芳"), QStringLiteral("孙悦")};

// What an examinee ticks for a question of the exam (empty: nothing).
using AnswerPlan = std::function<QString(const ExamQuestion&)>;

// A wrong answer of the question's type.
QString WrongAnswer(const ExamQuestion& question) {
    // The answer differs from the standard one for every standard answer. A multiple choice
    // standing at "AB" gets "CD" and any other gets "AB"; any other type standing at "A" gets "B"
    // and anything else gets "A". So a single choice whose answer is "C" is given "A", and a true
    // question ("A") is given "B".
    const QString standard = DecodeAnswer(question.code);
    if (question.type == kMultipleChoice) {
        return standard == QStringLiteral("AB") ? QStringLiteral("CD") : QStringLiteral("AB");
    }
    return standard == QStringLiteral("A") ? QStringLiteral("B") : QStringLiteral("A");
}

// Ticks `given` by clicking the answer widgets by object name: option<letter>Radio for a single
// choice, trueRadio for a true/false "A" and falseRadio for any other value, and one
// option<letter>CheckBox per letter otherwise. A widget that is not found is skipped.
void Tick(QDialog* screen, const QString& type, const QString& given) {
    const auto click = [](QAbstractButton* button) {
        if (button) {
            // Clicks 8 pixels in from the left at mid-height, near where a radio button or check
            // box draws its indicator, rather than at QTest's default centre point.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        }
    };
    if (type == kSingleChoice) {
        click(Child<QRadioButton>(screen, qPrintable(QStringLiteral("option%1Radio").arg(given))));
    } else if (type == kTrueFalse) {
        click(
            Child<QRadioButton>(screen, given == QLatin1String("A") ? "trueRadio" : "falseRadio"));
    } else {
        // Each click toggles its own box, so a letter given twice would untick it again.
        for (const QChar letter : given) {
            click(Child<QCheckBox>(screen,
                                   qPrintable(QStringLiteral("option%1CheckBox").arg(letter))));
        }
    }
}

}  // namespace

// Drives the whole application through scripted screens on the demo content: examinees sit the
// open exam, then the exam administrator works the score query, the score sheet and the item
// analysis, and the saved files are read back and checked.
class TestScoresRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoExamineesToASheetAndAWorkbook();
    void threeExamineesToTheItemAnalysis();

private:
    // One examinee sits the open demo exam, taking `minutes`, answering as
    // planned (nothing without a plan).
    void SitTheOpenExam(const QString& name, int minutes, const AnswerPlan& plan = {});

    // Prepared once with the demo content in initTestCase and made fresh before each test, so the
    // result counts checked after the sittings start from none.
    ScreenFixture m_fixture;  // the demo content
    // The scripted clock starts here, and the demo content is added as of this same moment.
    const QDateTime m_start = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
    // Advanced by each sitting and reset in init, so a later examinee starts when the previous one
    // submitted.
    QDateTime m_now;
    // Looked up by its text in column 2 of the entry screen's exam table.
    QString m_exam;
};

// The look and the screen registry are set up before the fixture is prepared. The scene adds the
// demo content in the current directory and fails the preparation with the reported error.
void TestScoresRoad::initTestCase() {
    ApplyApplicationLook();
    RegisterAllScreens();
    Scene scene;
    scene.more = [this] {
        QString error;
        QVERIFY2(AddDemoContent(QDir::currentPath(), m_start, nullptr, &error), qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScoresRoad::init() {
    QVERIFY(m_fixture.Fresh());
    m_now = m_start;
    m_exam = QStringLiteral("2030年安全生产知识测验");
}

void TestScoresRoad::cleanup() {
    m_fixture.Leave();
}

// Runs four screens in turn (login, examinee entry, the exam, the report) under a scripted seam
// and a clock that reads m_now. Without a plan, nothing is ticked before submitting.
void TestScoresRoad::SitTheOpenExam(const QString& name, int minutes, const AnswerPlan& plan) {
    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    std::vector<ScreenStep> steps;
    // The login screen's exam entry leads to the examinee entry screen.
    steps.push_back([](QDialog* login) { Click(login, "takeExamButton"); });
    steps.push_back([&](QDialog* entry) {
        Child<QLineEdit>(entry, "examineeNameEdit")->setText(name);
        Choose(entry, "departmentComboBox", kDepartment);
        Choose(entry, "jobComboBox", kJob);
        Click(entry, "queryButton");
        auto* exams = Child<QTableView>(entry, "examTable");
        // A QVERIFY inside a step returns only from that step's lambda, so a missing exam skips
        // the rest of this step and the step counts below fail instead.
        const int row = ColumnTexts(exams, 2).indexOf(m_exam);
        QVERIFY(row >= 0);
        SetRowChecked(exams, row, true);
        Click(entry, "enterButton");
    });
    steps.push_back([&](QDialog* dialog) {
        auto* exam = ExpectScreen<CKelvoDlg>(dialog);
        QVERIFY(exam);
        // Stretches the exam screen's tick to one hour, in milliseconds, so no tick falls within
        // the scripted answering.
        exam->SetTickInterval(3600 * 1000);
        Click(dialog, "startButton");
        if (plan) {
            // The question count comes from the exam database; if counting fails, the default
            // counts are used instead.
            const int count =
                CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total();
            for (int number = 1; number <= count; ++number) {
                // Questions are walked in order, and next is pressed only between questions, so
                // the screen's current number must match the loop index every time.
                QCOMPARE(exam->CurrentNumber(), number);
                ExamQuestion question;
                QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), number, &question));
                Tick(dialog, question.type, plan(question));
                if (number < count) {
                    Click(dialog, "nextButton");
                }
            }
        }
        // Submission happens `minutes` later on the scripted clock. With the start at 10:00:30,
        // the first examinee of the sheet test submits at 10:07:30 and the second, sitting 12
        // minutes, at 10:19:30.
        m_now = m_now.addSecs(minutes * 60);
        Click(dialog, "submitButton");  // the seam answers Yes
    });
    steps.push_back([](QDialog* report) { Click(report, "exitButton"); });
    ScreenDriver driver(std::move(steps));
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 4);
    QCOMPARE(driver.StepsDone(), size_t(4));
}

// Both examinees sit without a plan, so nothing is ticked; the test is about listing and
// exporting, not scores.
void TestScoresRoad::twoExamineesToASheetAndAWorkbook() {
    SitTheOpenExam(kExaminees[0], 7);
    SitTheOpenExam(kExaminees[1], 12);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 2);

    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    // Given without an extension; the picture check below expects ".bmp" to have been added to it.
    const QString bmp = m_fixture.FilePath(QStringLiteral("成绩统计"));
    const QString png = m_fixture.FilePath(QStringLiteral("成绩统计.png"));
    const QString pdf = m_fixture.FilePath(QStringLiteral("成绩统计.pdf"));
    const QString workbook = m_fixture.FilePath(QStringLiteral("考生成绩.xlsx"));
    QStringList listed;
    std::vector<ScreenStep> steps;
    steps.push_back([](QDialog* login) {
        Child<QLineEdit>(login, "examUserEdit")->setText(QStringLiteral("manager"));
        Child<QLineEdit>(login, "examPasswordEdit")->setText(InitialPassword(AdminRole::ExamAdmin));
        Click(login, "examLoginButton");
    });
    steps.push_back([](QDialog* console) { Click(console, "scoreQueryButton"); });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCheckScore>(dialog));
        Click(dialog, "showAllButton");
        auto* list = Child<QTableView>(dialog, "resultTable");
        // Captured before the export and compared to kExaminees once the loop has ended.
        listed = ColumnTexts(list, kResultNameColumn);
        Click(dialog, "checkAllButton");
        Click(dialog, "exportButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CScoreMap>(dialog));
        // The seam hands out these names to the save dialogs in turn, so the three saves write the
        // BMP, PNG and PDF files in that order.
        seam->fileNames = {bmp, png, pdf};
        for (int save = 0; save < 3; ++save) {
            Click(dialog, "saveToolButton");
        }
        // Going back returns to the score query screen, which is the next step.
        Click(dialog, "backToolButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCheckScore>(dialog));
        Click(dialog, "showAllButton");
        // The one file name for the workbook's save dialog.
        seam->fileNames = {workbook};
        Click(dialog, "exportExcelButton");
        Click(dialog, "exitButton");
    });
    ScreenDriver driver(std::move(steps));
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 5);
    QCOMPARE(driver.StepsDone(), size_t(5));
    QCOMPARE(listed, kExaminees);

    // ".bmp" was added to the name chosen; every picture is the whole page.
    for (const QString& picture : {bmp + QStringLiteral(".bmp"), png}) {
        const QImage page(picture);
        QVERIFY2(!page.isNull(), qPrintable(picture));
        QCOMPARE(page.size(), QSize(656, 928));
    }
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");

    SheetTable table;
    // The workbook's rows hold their name one column to the left of the list's name column, hence
    // the minus one.
    QVERIFY(ReadSheet(workbook, kResultsSheetName, &table).Ok());
    QCOMPARE(int(table.rows.size()), 2);
    QStringList names;
    for (const auto& row : table.rows) {
        names << row.at(kResultNameColumn - 1);
    }
    QCOMPARE(names, kExaminees);
    QVERIFY(seam->ended);
}

void TestScoresRoad::threeExamineesToTheItemAnalysis() {
    // Each examinee draws his own questions. The first examinee's first
    // question is answered wrongly by whoever draws it; the others rightly by
    // the first examinee, every other one by the second, none by the third.
    const QStringList names = {QStringLiteral("王芳"), QStringLiteral("孙悦"),
                               QStringLiteral("周杰")};
    // Zero until the first examinee's first question is answered. It is set before the comparison
    // below, so that question counts as taken and is answered wrongly.
    qint64 firstBankId = 0;
    // Counts every examinee who drew the first examinee's first bank question, at least one; the
    // analysis must report the same number of takers.
    int firstTakers = 0;
    for (int e = 0; e < names.size(); ++e) {
        // `e` is copied so each plan keeps its own examinee, while the counters are shared by
        // reference. The sittings take 10, 11 and 12 minutes.
        SitTheOpenExam(names.at(e), 10 + e, [&, e](const ExamQuestion& question) {
            // Maps the exam number to its bank question ID through the question table of the
            // examinee now sitting, since each draws his own questions.
            const qint64 bankId =
                fixtures::Read(kExamDb, QStringLiteral("select 试题ID from question where 编号=?"),
                               {question.number})
                    .At(0, 0)
                    .toLongLong();
            if (e == 0 && question.number == 1) {
                firstBankId = bankId;
            }
            if (bankId == firstBankId) {
                ++firstTakers;
                return WrongAnswer(question);
            }
            // For example, the second examinee answers question 2 rightly and question 3 wrongly,
            // and the third answers every question wrongly.
            const bool right = e == 0 || (e == 1 && question.number % 2 == 0);
            return right ? DecodeAnswer(question.code) : WrongAnswer(question);
        });
    }
    QVERIFY(firstBankId > 0);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 3);

    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    const QString workbook = m_fixture.FilePath(QStringLiteral("试题分析.xlsx"));
    const QString pdf = m_fixture.FilePath(QStringLiteral("试题分析.pdf"));
    QString flags;
    QString firstFacility;
    std::vector<ScreenStep> steps;
    steps.push_back([](QDialog* login) {
        Child<QLineEdit>(login, "examUserEdit")->setText(QStringLiteral("manager"));
        Child<QLineEdit>(login, "examPasswordEdit")->setText(InitialPassword(AdminRole::ExamAdmin));
        Click(login, "examLoginButton");
    });
    steps.push_back([](QDialog* console) { Click(console, "scoreQueryButton"); });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCheckScore>(dialog));
        Click(dialog, "showAllButton");
        auto* list = Child<QTableView>(dialog, "resultTable");
        // Makes the first listed row current before the analysis is asked for.
        list->setCurrentIndex(list->model()->index(0, kResultNameColumn));
        // From the screen's own loop, so the analysis comes to the next step.
        QTimer::singleShot(0, dialog, [dialog] { Click(dialog, "analysisButton"); });
    });
    steps.push_back([&](QDialog* dialog) {
        auto* analysis = ExpectScreen<CItemAnalysis>(dialog);
        QVERIFY(analysis);
        // The analysis runs while the screen is open; this waits up to 60 seconds for it to finish
        // before reading any figure.
        QVERIFY(QTest::qWaitFor([analysis] { return !analysis->IsAnalysing(); }, 60000));
        const ItemAnalysis& figures = analysis->Analysis();
        QCOMPARE(figures.status, AnalysisStatus::Done);
        QCOMPARE(figures.exam.examName, m_exam);
        // All three results are covered.
        QCOMPARE(figures.exam.covered, 3);
        const int first = figures.IndexOf(firstBankId);
        QVERIFY(first >= 0);
        QCOMPARE(figures.items[size_t(first)].takers, firstTakers);
        // The figures are read through the item table's current index after selecting, not by
        // assuming the table row equals the item index.
        analysis->SelectItem(first);
        auto* table = Child<QTableView>(analysis, "itemTable");
        const QModelIndex current = table->currentIndex();
        firstFacility =
            table->model()->index(current.row(), ItemTableModel::kFacility).data().toString();
        flags = table->model()->index(current.row(), ItemTableModel::kFlags).data().toString();
        // Handed out in turn: the workbook to the Excel export, then the PDF.
        seam->fileNames = {workbook, pdf};
        Click(analysis, "exportExcelButton");
        Click(analysis, "exportPdfButton");
        Click(analysis, "closeButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCheckScore>(dialog));
        Click(dialog, "exitButton");
    });
    ScreenDriver driver(std::move(steps));
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 3);
    QCOMPARE(driver.StepsDone(), size_t(5));
    // Everyone who drew the item answered it wrongly, so the table shows a facility of 0.00 and
    // flags the item as too hard.
    QCOMPARE(firstFacility, QStringLiteral("0.00"));
    QVERIFY2(flags.contains(QStringLiteral("偏难")), qPrintable(flags));

    SheetTable items;
    QVERIFY(ReadSheet(workbook, kItemsSheetName, &items).Ok());
    // Columns are found by their header text rather than by position.
    const int idColumn = items.ColumnIndex(QStringLiteral("试题ID"));
    const int facilityColumn = items.ColumnIndex(QStringLiteral("答对率"));
    bool found = false;
    for (const QStringList& row : items.rows) {
        if (row.at(idColumn).toLongLong() == firstBankId) {
            found = true;
            // The workbook writes "0" for the same facility the table shows as "0.00".
            QCOMPARE(row.at(facilityColumn), QStringLiteral("0"));
        }
    }
    QVERIFY(found);
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
}

QTEST_MAIN(TestScoresRoad)
#include "test_road.moc"
