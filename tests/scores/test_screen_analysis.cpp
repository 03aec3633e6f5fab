// 试题分析 and the examinee's answer sheet, driven through their widgets over
// an exam two hundred and forty examinees sat: the figures shown against the
// scene's own answers, the question everybody got wrong flagged and found
// from its chart point, the exports read back, the bank opened only with the
// system administrator's password, and a changed kept answer stopping the
// program.

#include <QFile>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QtCharts/QScatterSeries>
#include <QtTest>
#include <algorithm>

#include "analysis_scene.h"
#include "data/passwords.h"
#include "data/sheet_reader.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "scores/answer_sheet.h"
#include "scores/canswersheet.h"
#include "scores/cbankpassword.h"
#include "scores/ccheckscore.h"
#include "scores/citemanalysis.h"
#include "scores/item_analysis_xlsx.h"
#include "scores/item_table_model.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

using namespace analysis_scene;

namespace {

// A namespace-scope object, so it lives for the whole run of every test in this file.
const ScopedClock kTestClock(&fixtures::TestNow);
const QString kExamName = QStringLiteral("2030年度安全生产知识考试");
// The number of examinees the scene sits; counts shown by the screens are compared against it.
constexpr int kTakers = 240;

// The text of the summary row with this name.
QString SummaryValue(QWidget* screen, const QString& name) {
    // Column 0 holds the figure's name and column 1 its text; a name not found returns
    // "(missing)", which no expected value equals, so the comparison fails showing it.
    const QAbstractItemModel* model = Child<QTableView>(screen, "summaryTable")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            return model->index(row, 1).data().toString();
        }
    }
    return QStringLiteral("(missing)");
}

// The row of the item table (as shown) whose bank ID is this one, or -1.
int ShownRowOf(QWidget* screen, qint64 bankId) {
    // Reads the view's own model, so the row is counted as the table shows it.
    const QAbstractItemModel* model = Child<QTableView>(screen, "itemTable")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, ItemTableModel::kBankId).data().toLongLong() == bankId) {
            return row;
        }
    }
    return -1;
}

bool IsPdf(const QString& path) {
    QFile file(path);
    // A failed open short-circuits to false; otherwise the file must begin "%PDF-" and exceed
    // 10000 bytes.
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 10000;
}

bool WaitForAnalysis(CItemAnalysis* screen) {
    // Generous for the sanitizer build; the screen reports its own time.
    return QTest::qWaitFor([screen] { return !screen->IsAnalysing(); }, 60000);
}

}  // namespace

// initTestCase builds the scene once for all tests; init and cleanup run around each test.
class TestScreenAnalysis : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void figuresFlagsAndCharts();
    void exportsReadBack();
    void fromTheScoreQueryToTheBank();
    void answerSheetForAnAppeal();
    void changedAnswerStopsTheProgram();
    void controlsAreReachable();

private:
    ScreenFixture m_fixture;
    SceneExam m_scene;
};

void TestScreenAnalysis::initTestCase() {
    Scene scene;
    scene.bankAndPapers = true;
    // The callback runs inside Prepare and fills m_scene with the exam number, questions, totals,
    // answers and the index of the question every taker got wrong.
    scene.more = [this] { m_scene = SitManyExaminees(kExamName, BankQuestions(8), kTakers, 2); };
    QVERIFY(m_fixture.Prepare(scene));
    QCOMPARE(m_scene.questions.size(), size_t(24));
    QCOMPARE(m_scene.totals.size(), size_t(kTakers));
}

void TestScreenAnalysis::init() {
    // Runs before every test; a failing Fresh fails that test before it starts.
    QVERIFY(m_fixture.Fresh());
}

void TestScreenAnalysis::cleanup() {
    m_fixture.Leave();
}

void TestScreenAnalysis::figuresFlagsAndCharts() {
    // Messages the screens give are read back through the seam, and file names pushed into its
    // queue answer their save prompts.
    ScopedScriptedSeam seam;
    CItemAnalysis screen(m_scene.examNo);
    screen.resize(1366, 708);
    screen.show();
    QVERIFY(WaitForAnalysis(&screen));
    qInfo("analysis of %d results × %zu questions shown after %.0f ms", kTakers,
          m_scene.questions.size(), screen.LastShowMs());
    QCOMPARE(screen.Analysis().status, AnalysisStatus::Done);
    // The analysis finished without any message shown.
    QVERIFY(seam->shown.empty());

    // The exam's figures, from the scene's own totals.
    double sum = 0;
    for (double t : m_scene.totals) {
        sum += t;
    }
    const double mean = sum / kTakers;
    double squares = 0;
    for (double t : m_scene.totals) {
        squares += (t - mean) * (t - mean);
    }
    const auto [low, high] = std::minmax_element(m_scene.totals.begin(), m_scene.totals.end());
    QCOMPARE(SummaryValue(&screen, QStringLiteral("考试名称")), kExamName);
    QCOMPARE(SummaryValue(&screen, QStringLiteral("成绩份数")), QString::number(kTakers));
    QCOMPARE(SummaryValue(&screen, QStringLiteral("保留作答的成绩")), QString::number(kTakers));
    QCOMPARE(SummaryValue(&screen, QStringLiteral("平均分")), QString::number(mean, 'f', 1));
    QCOMPARE(SummaryValue(&screen, QStringLiteral("标准差")),
             QString::number(std::sqrt(squares / (kTakers - 1)), 'f', 2));
    QCOMPARE(SummaryValue(&screen, QStringLiteral("最高分")), QString::number(*high, 'f', 1));
    QCOMPARE(SummaryValue(&screen, QStringLiteral("最低分")), QString::number(*low, 'f', 1));
    QVERIFY(Child<QLabel>(&screen, "coverageLabel")
                ->text()
                .startsWith(QStringLiteral("%1份成绩").arg(kTakers)));

    // Every question is listed; the one everybody got wrong is flagged as too
    // hard, with its facility shown as 0.
    auto* table = Child<QTableView>(&screen, "itemTable");
    // One row per question, 24 in all.
    QCOMPARE(table->model()->rowCount(), int(m_scene.questions.size()));
    const SceneQuestion& wrong = m_scene.questions[size_t(m_scene.alwaysWrong)];
    const int row = ShownRowOf(&screen, wrong.id);
    QVERIFY(row >= 0);
    // Nobody answered it right, so its facility reads 0.00 and its flags mention 答对率.
    QCOMPARE(table->model()->index(row, ItemTableModel::kFacility).data().toString(),
             QStringLiteral("0.00"));
    QVERIFY(table->model()
                ->index(row, ItemTableModel::kFlags)
                .data()
                .toString()
                .contains(QStringLiteral("答对率")));

    // The scatter point of that question opens its row, with its stem and
    // its bank row beside.
    const ScatterChart& scatter = screen.Scatter();
    // The flagged series holds one point per flagged item in the same order as flaggedItems, so
    // the position found there picks this question's point.
    const int index = screen.Analysis().IndexOf(wrong.id);
    const auto at = std::find(scatter.flaggedItems.begin(), scatter.flaggedItems.end(), index);
    QVERIFY(at != scatter.flaggedItems.end());
    const QPointF point = scatter.flagged->at(int(at - scatter.flaggedItems.begin()));
    // The point's x is the facility, 0 for this question.
    QCOMPARE(point.x(), 0.0);
    // Another item is selected first, so finding index selected afterwards can only come from the
    // click.
    screen.SelectItem(0 == index ? 1 : 0);
    auto* tabs = Child<QTabWidget>(&screen, "tabWidget");
    tabs->setCurrentWidget(Child<QWidget>(&screen, "scatterTab"));
    SaveOnDesktop(&screen, QStringLiteral("item_analysis_scatter.png"), QSize(1366, 768));
    // Emitting the series' clicked signal acts as a click on the point; it must select the
    // question and switch to the items tab.
    emit scatter.flagged->clicked(point);
    QCOMPARE(screen.SelectedItem(), index);
    QCOMPARE(tabs->currentWidget(), Child<QWidget>(&screen, "itemsTab"));
    // The stem is read straight from the questions database and must appear in the shown question.
    const QString stem =
        fixtures::Read(kQuestionsDb, QStringLiteral("select 题干 from question where ID=?"),
                       {wrong.id})
            .GetString(QStringLiteral("题干"));
    QVERIFY(Child<QTextBrowser>(&screen, "questionBrowser")->toPlainText().contains(stem));
    QCOMPARE(Child<QLabel>(&screen, "bankIdValueLabel")->text(), QString::number(wrong.id));
    QVERIFY(Child<QWidget>(&screen, "openBankButton")->isEnabled());
    SaveOnDesktop(&screen, QStringLiteral("item_analysis_items.png"), QSize(1366, 768));
    tabs->setCurrentWidget(Child<QWidget>(&screen, "examTab"));
    SaveOnDesktop(&screen, QStringLiteral("item_analysis_exam.png"), QSize(1366, 768));
    QVERIFY(screen.width() <= 1366 && screen.height() <= 740);
}

void TestScreenAnalysis::exportsReadBack() {
    ScopedScriptedSeam seam;
    CItemAnalysis screen(m_scene.examNo);
    QVERIFY(WaitForAnalysis(&screen));

    // The suffix is added when the user leaves it out.
    const QString workbook = m_fixture.FilePath(QStringLiteral("试题分析"));
    seam->fileNames.push_back(workbook);
    Click(&screen, "exportExcelButton");
    QCOMPARE(seam->LastText(), QStringLiteral("已导出试题分析到试题分析.xlsx"));
    SheetTable items;
    QVERIFY(ReadSheet(workbook + QStringLiteral(".xlsx"), kItemsSheetName, &items).Ok());
    QCOMPARE(int(items.rows.size()), int(m_scene.questions.size()));
    // Each question's takers and facility, from the scene's answers.
    for (const QStringList& row : items.rows) {
        const qint64 id = row.at(items.ColumnIndex(QStringLiteral("试题ID"))).toLongLong();
        const auto q = std::find_if(m_scene.questions.begin(), m_scene.questions.end(),
                                    [id](const SceneQuestion& s) { return s.id == id; });
        QVERIFY(q != m_scene.questions.end());
        const int column = int(q - m_scene.questions.begin());
        int right = 0;
        for (const QStringList& given : m_scene.answers) {
            // A taker counts as right only when the given answer equals the standard answer
            // exactly.
            right += given.at(column) == q->standard ? 1 : 0;
        }
        QCOMPARE(row.at(items.ColumnIndex(QStringLiteral("作答人数"))), QString::number(kTakers));
        // Compared as doubles, so the written facility must read back to exactly right / 240.
        QCOMPARE(row.at(items.ColumnIndex(QStringLiteral("答对率"))).toDouble(),
                 double(right) / kTakers);
    }
    SheetTable distribution;
    QVERIFY(
        ReadSheet(workbook + QStringLiteral(".xlsx"), kDistributionSheetName, &distribution).Ok());
    int counted = 0;
    for (const QStringList& row : distribution.rows) {
        // Column 3 holds a count per row; summed it must equal the takers, so each taker lands in
        // exactly one row.
        counted += row.at(3).toInt();
    }
    QCOMPARE(counted, kTakers);

    const QString pdf = m_fixture.FilePath(QStringLiteral("试题分析.pdf"));
    seam->fileNames.push_back(pdf);
    Click(&screen, "exportPdfButton");
    QCOMPARE(seam->LastText(), QStringLiteral("已导出试题分析到试题分析.pdf"));
    QVERIFY(IsPdf(pdf));
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so older copies are removed first.
        QFile::remove(viewing + QStringLiteral("/item_analysis.pdf"));
        QFile::remove(viewing + QStringLiteral("/item_analysis.xlsx"));
        QFile::copy(pdf, viewing + QStringLiteral("/item_analysis.pdf"));
        QFile::copy(workbook + QStringLiteral(".xlsx"),
                    viewing + QStringLiteral("/item_analysis.xlsx"));
    }

    // A file that cannot be written is said, naming it.
    seam->fileNames.push_back(m_fixture.FilePath(QStringLiteral("无此目录/坏.pdf")));
    Click(&screen, "exportPdfButton");
    QVERIFY(seam->LastText().contains(QStringLiteral("坏.pdf")));
    // A failed export is reported but the program keeps running.
    QVERIFY(!seam->ended);
}

void TestScreenAnalysis::fromTheScoreQueryToTheBank() {
    ScopedScriptedSeam seam;
    CCheckScore query;
    query.show();
    // Lists all results, one per taker.
    Click(&query, "showAllButton");
    auto* list = Child<QTableView>(&query, "resultTable");
    QCOMPARE(list->model()->rowCount(), kTakers);
    list->setCurrentIndex(list->model()->index(5, kResultNameColumn));

    const SceneQuestion& wrong = m_scene.questions[size_t(m_scene.alwaysWrong)];
    QString wrongPasswordSaid;
    // The driver hands each dialog that opens to the next step, in order.
    std::vector<ScreenStep> steps;
    steps.push_back([&](QDialog* dialog) {
        auto* analysis = ExpectScreen<CItemAnalysis>(dialog);
        QVERIFY(analysis && WaitForAnalysis(analysis));
        QCOMPARE(analysis->Analysis().exam.examName, kExamName);
        analysis->SelectItem(analysis->Analysis().IndexOf(wrong.id));
        // Clicked from the screen's own loop, so the password box it opens
        // comes to the next step.
        QTimer::singleShot(0, analysis, [analysis] { Click(analysis, "openBankButton"); });
    });
    steps.push_back([&](QDialog* dialog) {
        auto* password = ExpectScreen<CBankPassword>(dialog);
        QVERIFY(password);
        SaveForViewing(password, QStringLiteral("bank_password.png"));
        // A wrong password first: it must be refused with a message while the box stays open for
        // the right one.
        TypeInto(password, "passwordEdit", QStringLiteral("不是这个"));
        Click(password, "okButton");
        wrongPasswordSaid = seam->LastText();
        // The system administrator's initial password opens the bank.
        TypeInto(password, "passwordEdit", InitialPassword(AdminRole::SystemAdmin));
        Click(password, "okButton");
    });
    ScreenDriver driver(std::move(steps));
    Click(&query, "analysisButton");
    // Both dialogs must have come up and been handled.
    QCOMPARE(driver.StepsDone(), size_t(2));
    QCOMPARE(wrongPasswordSaid, QStringLiteral("系统管理员密码不正确！"));
    // The query screen then asks for the question bank, opened at the question everybody got
    // wrong.
    const ScreenRequest next = NextScreenOf(&query);
    QCOMPARE(next.id, ScreenId::QuestionBank);
    QCOMPARE(next.args.value(kQuestionIdArg).toLongLong(), wrong.id);
}

void TestScreenAnalysis::answerSheetForAnAppeal() {
    ScopedScriptedSeam seam;
    CCheckScore query;
    query.show();
    Click(&query, "answerSheetButton");
    // With no result selected, the button only gives this message.
    QCOMPARE(seam->LastText(), QStringLiteral("请选择一条成绩！"));

    Click(&query, "showAllButton");
    auto* list = Child<QTableView>(&query, "resultTable");
    const int row = 17;
    const QString name = list->model()->index(row, kResultNameColumn).data().toString();
    // The name shown in row 17 is looked up among the scene's examinees, whose answers share its
    // index.
    const auto examinee = std::find(m_scene.examinees.begin(), m_scene.examinees.end(), name);
    QVERIFY(examinee != m_scene.examinees.end());
    const QStringList given = m_scene.answers[size_t(examinee - m_scene.examinees.begin())];
    list->setCurrentIndex(list->model()->index(row, kResultNameColumn));

    const QString pdf = m_fixture.FilePath(QStringLiteral("答卷.pdf"));
    seam->fileNames.push_back(pdf);
    std::vector<ScreenStep> steps;
    steps.push_back([&](QDialog* dialog) {
        auto* sheet = ExpectScreen<CAnswerSheet>(dialog);
        QVERIFY(sheet);
        QVERIFY(sheet->windowTitle().contains(name));
        const QString text = Child<QTextBrowser>(sheet, "sheetBrowser")->toPlainText();
        QVERIFY(text.contains(name));
        // Each of his answers stands in the sheet, in order, with the standard
        // answer beside it.
        int from = 0;
        // Each answer is searched from just past the previous hit, so they must appear in question
        // order; an empty answer is shown as （未作答）, and the standard answer must follow it.
        for (size_t q = 0; q < m_scene.questions.size(); ++q) {
            const QString answer =
                given.at(int(q)).isEmpty() ? QStringLiteral("（未作答）") : given.at(int(q));
            const int at = text.indexOf(QStringLiteral("您的答案：") + answer, from);
            QVERIFY2(at >= 0, qPrintable(QString::number(q)));
            QVERIFY(text.indexOf(QStringLiteral("标准答案：") + m_scene.questions[q].standard,
                                 at) >= 0);
            from = at + 1;
        }
        sheet->resize(1100, 700);
        SaveOnDesktop(sheet, QStringLiteral("answer_sheet.png"), QSize(1366, 768));
        // The export uses the queued PDF path; reject() then closes the dialog, ending the step.
        Click(sheet, "exportPdfButton");
        sheet->reject();
    });
    ScreenDriver driver(std::move(steps));
    Click(&query, "answerSheetButton");
    QCOMPARE(driver.StepsDone(), size_t(1));
    QVERIFY(IsPdf(pdf));
    QCOMPARE(seam->LastText(), QStringLiteral("已导出答卷到答卷.pdf"));
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        QFile::remove(viewing + QStringLiteral("/answer_sheet.pdf"));
        QFile::copy(pdf, viewing + QStringLiteral("/answer_sheet.pdf"));
    }
}

void TestScreenAnalysis::changedAnswerStopsTheProgram() {
    ScopedScriptedSeam seam;
    // Turns the first wrong kept answer into a right one at full marks directly in the database,
    // outside the program.
    QVERIFY(fixtures::Exec(
        kPersonnelDb, QStringLiteral("update ExamAnswer set 答题='A', 正误=1, 得分=分值 "
                                     "where ID=(select min(ID) from ExamAnswer where 正误=0)")));
    CItemAnalysis screen(m_scene.examNo);
    QVERIFY(WaitForAnalysis(&screen));
    // Finding the change, the screen ends the program with exit code 0 after showing
    // kDatabaseTamperedText, and lists no items.
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    QVERIFY(seam->Texts().contains(kDatabaseTamperedText));
    QCOMPARE(Child<QTableView>(&screen, "itemTable")->model()->rowCount(), 0);
}

void TestScreenAnalysis::controlsAreReachable() {
    ScopedScriptedSeam seam;
    CItemAnalysis analysis(m_scene.examNo);
    QVERIFY(WaitForAnalysis(&analysis));
    int count = 0;
    // An empty list from KeyboardGaps passes; count receives the number of controls it went
    // through, at least 8 here.
    QCOMPARE(KeyboardGaps(&analysis, &count).join(QStringLiteral(", ")), QString());
    QVERIFY(count >= 8);
    CADOConn personnel;
    CADOConn questions;
    QVERIFY(personnel.Connect(kPersonnelDb) && questions.Connect(kQuestionsDb));
    // The first result in ExamScore supplies the answer sheet that is checked next.
    const qint64 resultId =
        fixtures::Read(kPersonnelDb, QStringLiteral("select min(ID) from ExamScore"))
            .At(0, 0)
            .toLongLong();
    CAnswerSheet sheet(ReadAnswerSheet(personnel, &questions, resultId));
    QCOMPARE(KeyboardGaps(&sheet, &count).join(QStringLiteral(", ")), QString());
    QCOMPARE(count, 2);  // the two buttons
    CBankPassword password;
    QCOMPARE(KeyboardGaps(&password, &count).join(QStringLiteral(", ")), QString());
    // The password box has at least three controls, all reachable.
    QVERIFY(count >= 3);
}

QTEST_MAIN(TestScreenAnalysis)
#include "test_screen_analysis.moc"
