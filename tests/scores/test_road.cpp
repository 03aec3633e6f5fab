// The newcomer's road to a score sheet on the demo content: two examinees sit
// the open demo exam through the examinee's road; the exam administrator then
// lists the results, exports them to a score sheet saved as BMP, PNG and PDF,
// and exports the list to an .xlsx workbook.

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/app_screens.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/sheet_reader.h"
#include "demo.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "scores/ccheckscore.h"
#include "scores/cscoremap.h"
#include "scores/results_xlsx.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "widgets.h"

using namespace fixtures;

namespace {

const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
const QStringList kExaminees = {QStringLiteral("王芳"), QStringLiteral("孙悦")};

}  // namespace

class TestScoresRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoExamineesToASheetAndAWorkbook();

private:
    // One examinee sits the open demo exam, taking `minutes`.
    void SitTheOpenExam(const QString& name, int minutes);

    ScreenFixture m_fixture;  // the demo content
    const QDateTime m_start = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
    QDateTime m_now;
    QString m_exam;
};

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

void TestScoresRoad::SitTheOpenExam(const QString& name, int minutes) {
    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
    std::vector<ScreenStep> steps;
    steps.push_back([](QDialog* login) { Click(login, "takeExamButton"); });
    steps.push_back([&](QDialog* entry) {
        Child<QLineEdit>(entry, "examineeNameEdit")->setText(name);
        Choose(entry, "departmentComboBox", kDepartment);
        Choose(entry, "jobComboBox", kJob);
        Click(entry, "queryButton");
        auto* exams = Child<QTableView>(entry, "examTable");
        const int row = ColumnTexts(exams, 2).indexOf(m_exam);
        QVERIFY(row >= 0);
        SetRowChecked(exams, row, true);
        Click(entry, "enterButton");
    });
    steps.push_back([&](QDialog* dialog) {
        auto* exam = ExpectScreen<CKelvoDlg>(dialog);
        QVERIFY(exam);
        exam->SetTickInterval(3600 * 1000);
        Click(dialog, "startButton");
        m_now = m_now.addSecs(minutes * 60);
        Click(dialog, "submitButton");  // the seam answers Yes
    });
    steps.push_back([](QDialog* report) { Click(report, "exitButton"); });
    ScreenDriver driver(std::move(steps));
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 4);
    QCOMPARE(driver.StepsDone(), size_t(4));
}

void TestScoresRoad::twoExamineesToASheetAndAWorkbook() {
    SitTheOpenExam(kExaminees[0], 7);
    SitTheOpenExam(kExaminees[1], 12);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 2);

    ScopedScriptedSeam seam;
    const ScopedClock clock([this] { return m_now; });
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
        listed = ColumnTexts(list, kResultNameColumn);
        Click(dialog, "checkAllButton");
        Click(dialog, "exportButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CScoreMap>(dialog));
        seam->fileNames = {bmp, png, pdf};
        for (int save = 0; save < 3; ++save) {
            Click(dialog, "saveToolButton");
        }
        Click(dialog, "backToolButton");
    });
    steps.push_back([&](QDialog* dialog) {
        QVERIFY(ExpectScreen<CCheckScore>(dialog));
        Click(dialog, "showAllButton");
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
    QVERIFY(ReadSheet(workbook, kResultsSheetName, &table).Ok());
    QCOMPARE(int(table.rows.size()), 2);
    QStringList names;
    for (const auto& row : table.rows) {
        names << row.at(kResultNameColumn - 1);
    }
    QCOMPARE(names, kExaminees);
    QVERIFY(seam->ended);
}

QTEST_MAIN(TestScoresRoad)
#include "test_road.moc"
