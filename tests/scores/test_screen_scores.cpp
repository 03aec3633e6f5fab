// The score query and the score sheet, driven through their widgets.

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "data/clock.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/sheet_reader.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "score_fixtures.h"
#include "scores/ccheckscore.h"
#include "scores/cscoremap.h"
#include "scores/results_xlsx.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;
using namespace score_fixtures;

namespace {

// Lives for the whole test program, so whatever ScopedClock sets up with fixtures::TestNow stays
// in place across every test function, including the Now() that sheetSavesTheWholePage uses to
// rebuild the expected sheet image.
const ScopedClock kTestClock(&fixtures::TestNow);

// Finds the result table by its object name "resultTable". Every helper and test below reads rows
// through this lookup rather than keeping a pointer.
QTableView* List(QWidget* screen) {
    return Child<QTableView>(screen, "resultTable");
}

// Collects the text of one column from top to bottom, one entry per row, so the list's order is
// the table's row order. An empty table gives an empty list. The column is one of the
// kResult*Column indexes.
QStringList Column(QWidget* screen, int column) {
    QStringList cells;
    QTableView* list = List(screen);
    for (int row = 0; row < ListRowCount(list); ++row) {
        cells << ListCellText(list, row, column);
    }
    return cells;
}

// Counts the rows whose cell in kResultCheckColumn is checked. The table is looked up again on
// every pass, so the count always reflects the screen's current table.
int CheckedRows(QWidget* screen) {
    int checked = 0;
    for (int row = 0; row < ListRowCount(List(screen)); ++row) {
        checked += IsRowChecked(List(screen), row, kResultCheckColumn) ? 1 : 0;
    }
    return checked;
}

// Builds a sheet of twenty examinees. Every field is a text with one entry per examinee, each
// ending in ';'. The rows vary on purpose: row 3 has a long name, every fourth row a long
// department, every third row the other job, and every fifth row did not pass.
ScoreSheetData TwentyRows() {
    ScoreSheetData data;
    for (int i = 1; i <= 20; ++i) {
        data.names +=
            (i == 3 ? QStringLiteral("欧阳慕容司马长名字") : QStringLiteral("考生%1").arg(i)) +
            QLatin1Char(';');
        data.departments +=
            (i % 4 == 0 ? QStringLiteral("信息技术中心运维部") : QStringLiteral("教务处")) +
            QLatin1Char(';');
        data.jobs += (i % 3 ? QStringLiteral("科员;") : QStringLiteral("副处长;"));
        // Scores rise by 1.5 per row. Row 1 gives "61.5;" and row 20 gives "90.0;", each written
        // with one decimal.
        data.scores += QString::asprintf("%.1f;", 60.0 + i * 1.5);
        data.passed += (i % 5 ? QStringLiteral("是;") : QStringLiteral("否;"));
        // Row 1 gives "00:21:05;" and row 20 gives "00:40:05;", so no duration reaches an hour.
        data.durations += QStringLiteral("00:%1:05;").arg(20 + i);
        data.dates += QStringLiteral("2026/05/02;");
    }
    // These three fields are single values for the whole sheet, not ';'-separated lists like the
    // fields filled in the loop.
    data.examName = QStringLiteral("2026年度安全生产知识考试");
    data.paperName = QStringLiteral("安全试卷");
    data.paperTime = QStringLiteral("2026-03-01 08:15:00");
    return data;
}

}  // namespace

// Qt Test runs initTestCase once, then wraps each private slot below in init and cleanup, in
// declaration order.
class TestScreenScores : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryListsAndRefuses();
    void exportChecksAndHandsOver();
    void brokenSealStopsTheProgram();
    void excelExport();
    void controlsAreReachable();
    void sheetSavesTheWholePage();
    void sheetSaveQuestionsAndFailures();
    void sheetPrints();

private:
    // The five results of two exams.
    ScreenFixture m_fixture;
};

// The scene is prepared once for the whole class, with the standard results added. If this check
// fails, Qt Test skips every test function.
void TestScreenScores::initTestCase() {
    Scene scene;
    scene.more = &AddStandardResults;
    QVERIFY(m_fixture.Prepare(scene));
}

// Each test function starts from a fresh copy of the prepared scene, so changes such as the one in
// brokenSealStopsTheProgram do not carry over to the next test.
void TestScreenScores::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestScreenScores::cleanup() {
    m_fixture.Leave();
}

// The scripted seam records each message the screens show instead of showing it. It also records
// whether the program was ended.
void TestScreenScores::queryListsAndRefuses() {
    ScopedScriptedSeam seam;
    {
        // The screen inside these braces is built while noResults exists. The screen after the
        // braces is built once noResults is gone.
        const TempInstallation noResults;
        QVERIFY(noResults.IsValid());
        CCheckScore empty;
        Click(&empty, "queryButton");
        QCOMPARE(seam->LastText(), QStringLiteral("考生成绩记录为空！"));
        QCOMPARE(seam->Last()->title, kNoticeTitle);
    }
    CCheckScore screen;
    screen.show();
    // Exam names of the results are offered, nothing chosen.
    auto* exams = Child<QComboBox>(&screen, "examNameComboBox");
    // Two exam names are offered, and index -1 means none is chosen yet.
    QCOMPARE(exams->count(), 2);
    QCOMPARE(exams->currentIndex(), -1);

    // With no name and no exam chosen, the query is refused with a reminder rather than a notice.
    Click(&screen, "queryButton");
    QCOMPARE(seam->LastText(), QStringLiteral("查询条件不能为空！"));
    QCOMPARE(seam->Last()->title, kReminderTitle);

    TypeInto(&screen, "nameEdit", QStringLiteral("张三"));
    Click(&screen, "queryButton");
    // Querying by name alone finds three rows. The one 期中 result comes before the two 期末 results,
    // and the scores are 8.0, 6.5 and 2.0.
    QCOMPARE(Column(&screen, kResultExamNameColumn),
             (QStringList{QStringLiteral("期中考试"), QStringLiteral("期末考试"),
                          QStringLiteral("期末考试")}));
    QCOMPARE(Column(&screen, kResultScoreColumn),
             (QStringList{QStringLiteral("8.0"), QStringLiteral("6.5"), QStringLiteral("2.0")}));
    QCOMPARE(Column(&screen, kResultPassedColumn),
             (QStringList{QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("否")}));
    QVERIFY(List(&screen)->isColumnHidden(kResultPaperNameColumn));

    // Adding the exam name to the name query narrows the three rows to one.
    Choose(&screen, "examNameComboBox", QStringLiteral("期中考试"));
    Click(&screen, "queryButton");
    QCOMPARE(ListRowCount(List(&screen)), 1);

    TypeInto(&screen, "nameEdit", QStringLiteral("赵六"));
    // Counting the messages before the click shows that an empty result produces exactly one
    // message. The check below also shows that the list is emptied, not left with the earlier row.
    const int shown = int(seam->shown.size());
    Click(&screen, "queryButton");
    QCOMPARE(seam->LastText(), QStringLiteral("找不到考生成绩记录！"));
    QCOMPARE(int(seam->shown.size()), shown + 1);
    QCOMPARE(ListRowCount(List(&screen)), 0);

    // Clear resets both the name and the exam choice. Show all then lists all five results,
    // whatever the conditions were.
    Click(&screen, "clearButton");
    QCOMPARE(Child<QLineEdit>(&screen, "nameEdit")->text(), QString());
    QCOMPARE(exams->currentIndex(), -1);
    Click(&screen, "showAllButton");
    QCOMPARE(ListRowCount(List(&screen)), 5);
    SaveForViewing(&screen, QStringLiteral("score_query.png"));
    // The query screen must fit within 1366 by 700 pixels.
    QVERIFY(screen.width() <= 1366 && screen.height() <= 700);
    QVERIFY(!seam->ended);
}

void TestScreenScores::exportChecksAndHandsOver() {
    ScopedScriptedSeam seam;
    CCheckScore screen;
    screen.show();

    // Export is refused in two steps: first when the list is empty, then when rows are listed but
    // none is checked.
    Click(&screen, "exportButton");
    QCOMPARE(seam->LastText(), QStringLiteral("考生信息不能为空！"));

    Click(&screen, "showAllButton");
    Click(&screen, "exportButton");
    QCOMPARE(seam->LastText(), QStringLiteral("请选择考生！"));

    // Rows of two exams: refused, and every row unchecked afterwards.
    Click(&screen, "checkAllButton");
    QCOMPARE(CheckedRows(&screen), 5);
    // When the checked rows belong to two exams, export is refused, every check is cleared and no
    // next screen is requested.
    Click(&screen, "exportButton");
    QCOMPARE(seam->LastText(), QStringLiteral("选择的考试名称应相同！"));
    QCOMPARE(CheckedRows(&screen), 0);
    QCOMPARE(NextScreenOf(&screen).id, ScreenId::None);

    Click(&screen, "checkAllButton");
    Click(&screen, "uncheckAllButton");
    QCOMPARE(CheckedRows(&screen), 0);

    // The next export carries only the rows checked then: 王五 and 李四.
    SetRowChecked(List(&screen), 2, true, kResultCheckColumn);
    SetRowChecked(List(&screen), 1, true, kResultCheckColumn);
    Child<QCheckBox>(&screen, "showDurationsCheckBox")->setChecked(true);
    Click(&screen, "exportButton");
    // A successful export requests the score sheet screen. The sheet's data travels in the
    // request's args, and ScoreSheetData::FromArgs reads it back.
    const ScreenRequest next = NextScreenOf(&screen);
    QCOMPARE(next.id, ScreenId::ScoreSheet);
    const ScoreSheetData data = ScoreSheetData::FromArgs(next.args);
    QCOMPARE(data.names, QStringLiteral("李四;王五;"));
    QCOMPARE(data.durations, QStringLiteral("00:12:30;00:12:30;"));
    QCOMPARE(data.dates, QStringLiteral("2026/05/02;2026/05/02;"));
    QCOMPARE(data.examName, QStringLiteral("期中考试"));
    QCOMPARE(data.paperTime, QStringLiteral("2026-03-01 08:15:00"));
}

void TestScreenScores::brokenSealStopsTheProgram() {
    ScopedScriptedSeam seam;
    // Changing a stored duration behind the program's back makes result 4 disagree with its seal.
    Exec(kPersonnelDb, QStringLiteral("update ExamScore set 考试用时='00:00:01' where ID=4"));
    CCheckScore screen;
    // Listing the results finds the broken seal. The program is then ended with exit code 0 after
    // a timed notice of six seconds, and the list is left empty.
    Click(&screen, "showAllButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    // Only the first Timed message is checked. The messages before or after it are not examined.
    const auto timed = std::find_if(seam->shown.begin(), seam->shown.end(), [](const auto& shown) {
        return shown.kind == ScriptedSeam::Kind::Timed;
    });
    QVERIFY(timed != seam->shown.end());
    QCOMPARE(timed->text, kDatabaseTamperedText);
    QCOMPARE(timed->title, kNoticeTitle);
    QCOMPARE(timed->seconds, 6);
    QCOMPARE(ListRowCount(List(&screen)), 0);
}

void TestScreenScores::excelExport() {
    ScopedScriptedSeam seam;
    CCheckScore screen;
    TypeInto(&screen, "nameEdit", QStringLiteral("张三"));
    Click(&screen, "queryButton");

    // The queued file name carries no extension. The workbook is then read at that name plus
    // ".xlsx".
    const QString chosen = m_fixture.FilePath(QStringLiteral("张三的成绩"));
    seam->fileNames.push_back(chosen);
    Click(&screen, "exportExcelButton");
    SheetTable table;
    QVERIFY(ReadSheet(chosen + QStringLiteral(".xlsx"), kResultsSheetName, &table).Ok());
    QCOMPARE(int(table.rows.size()), 3);
    for (int row = 0; row < 3; ++row) {
        // The sheet has no check column, so list column c is read from sheet column c - 1. Only
        // the columns from the number through the exam name are compared.
        for (int column = kResultNumberColumn; column <= kResultExamNameColumn; ++column) {
            const QString listed = ListCellText(List(&screen), row, column);
            const QString read = table.rows[size_t(row)].at(column - 1);
            // The score is a number cell with one decimal shown.
            if (column == kResultScoreColumn) {
                QCOMPARE(read.toDouble(), listed.toDouble());
            } else {
                QCOMPARE(read, listed);
            }
        }
    }

    // A file that cannot be written is named in the message.
    seam->fileNames.push_back(m_fixture.FilePath(QStringLiteral("无此目录/x.xlsx")));
    Click(&screen, "exportExcelButton");
    // The failed write is reported by a message that names the file, and the program keeps
    // running.
    QVERIFY(seam->LastText().contains(QStringLiteral("x.xlsx")));
    QVERIFY(!seam->ended);
}

void TestScreenScores::controlsAreReachable() {
    ScopedScriptedSeam seam;
    CCheckScore query;
    int count = 0;
    // KeyboardGaps returns a list of gaps, so an empty joined text means none was found. It also
    // sets count to the number of controls it reached: at least 15 on the query screen and at
    // least 3 on the sheet.
    QCOMPARE(KeyboardGaps(&query, &count).join(QStringLiteral(", ")), QString());
    QVERIFY(count >= 15);
    CScoreMap sheet(TwentyRows());
    QCOMPARE(KeyboardGaps(&sheet, &count).join(QStringLiteral(", ")), QString());
    QVERIFY(count >= 3);
    auto* save = Child<QWidget>(&sheet, "saveToolButton");
    QCOMPARE(save->toolTip(), QStringLiteral("保存截图文件"));
    QCOMPARE(Child<QWidget>(&sheet, "backToolButton")->toolTip(), QStringLiteral("返回上一窗口"));
}

void TestScreenScores::sheetSavesTheWholePage() {
    ScopedScriptedSeam seam;
    const ScoreSheetData data = TwentyRows();
    CScoreMap sheet(data);
    // At 700 by 500 the window is smaller than the sheet page, so the vertical scroll bar has a
    // range. This is checked below before scrolling to the bottom.
    sheet.resize(700, 500);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto* area = Child<QScrollArea>(&sheet, "sheetScrollArea");
    SaveForViewing(&sheet, QStringLiteral("score_sheet_top.png"));
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    SaveForViewing(&sheet, QStringLiteral("score_sheet_bottom.png"));

    const QString chosen = m_fixture.FilePath(QStringLiteral("成绩统计"));
    seam->fileNames.push_back(chosen);
    Click(&sheet, "saveToolButton");
    // Saving happens while the view is scrolled to the bottom. The file still has kSheetSize and
    // matches SheetImage pixel for pixel, so it holds the whole page rather than the visible part.
    const QString written = chosen + QStringLiteral(".bmp");
    QVERIFY(QFileInfo::exists(written));
    const QImage saved(written, "BMP");
    QCOMPARE(saved.size(), kSheetSize);
    // Both images are converted to RGB32 first, so only the pixels are compared, not the storage
    // format each one was loaded or drawn in.
    QVERIFY(
        saved.convertToFormat(QImage::Format_RGB32) ==
        SheetImage(data, ScoreSheetPictures(), Now().date()).convertToFormat(QImage::Format_RGB32));

    // A wheel notch moves the page by 100 pixels.
    area->verticalScrollBar()->setValue(300);
    // An angle delta of -120 is one notch toward the user in Qt's wheel units. Sent to the
    // viewport, it moves the bar from 300 to 400.
    QWheelEvent wheel(QPointF(100, 100), area->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    QCOMPARE(area->verticalScrollBar()->value(), 400);

    // The back button asks for the query screen as the next screen.
    Click(&sheet, "backToolButton");
    QCOMPARE(NextScreenOf(&sheet).id, ScreenId::ScoreQuery);
}

void TestScreenScores::sheetSaveQuestionsAndFailures() {
    ScopedScriptedSeam seam;
    CScoreMap sheet(TwentyRows());

    // A name that ends in .bmp gets no second one; the question names it.
    const QString chosen = m_fixture.FilePath(QStringLiteral("成绩.BMP"));
    seam->fileNames.push_back(chosen);
    Click(&sheet, "saveToolButton");
    QVERIFY(QFileInfo::exists(chosen));
    QVERIFY(!QFileInfo::exists(chosen + QStringLiteral(".bmp")));
    QVERIFY(std::none_of(seam->shown.begin(), seam->shown.end(), [](const auto& shown) {
        return shown.kind == ScriptedSeam::Kind::Question ||
               shown.kind == ScriptedSeam::Kind::Notice;
    }));

    // The file is shrunk to 10 bytes so that the checks below can tell whether a later save
    // rewrote it.
    QFile::resize(chosen, 10);
    seam->fileNames.push_back(chosen);
    // Answers are consumed in order, as file names are. Here the replace question is answered with
    // no.
    seam->answers.push_back(false);
    Click(&sheet, "saveToolButton");
    QCOMPARE(seam->LastText(), QStringLiteral("成绩.BMP文件已存在，要替换吗?"));
    QCOMPARE(seam->Last()->title, kReminderTitle);
    QCOMPARE(QFileInfo(chosen).size(), 10);  // No leaves it alone

    seam->fileNames.push_back(chosen);
    seam->answers.push_back(true);
    // Answered with yes, the same save rewrites the file, so it grows past 10 bytes.
    Click(&sheet, "saveToolButton");
    QVERIFY(QFileInfo(chosen).size() > 10);

    // PNG and PDF by the chosen name.
    seam->fileNames.push_back(m_fixture.FilePath(QStringLiteral("成绩.png")));
    seam->fileNames.push_back(m_fixture.FilePath(QStringLiteral("成绩.pdf")));
    Click(&sheet, "saveToolButton");
    Click(&sheet, "saveToolButton");
    QVERIFY(!QImage(m_fixture.FilePath(QStringLiteral("成绩.png")), "PNG").isNull());
    QVERIFY(QFileInfo(m_fixture.FilePath(QStringLiteral("成绩.pdf"))).size() > 1000);

    // A file that cannot be written is reported by name; nothing else changes.
    const QString blocked = m_fixture.FilePath(QStringLiteral("成绩.BMP/里面"));
    seam->fileNames.push_back(blocked);
    Click(&sheet, "saveToolButton");
    QVERIFY(seam->LastText().contains(blocked + QStringLiteral(".bmp")));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QVERIFY(!seam->ended);
    QCOMPARE(NextScreenOf(&sheet).id, ScreenId::None);
}

void TestScreenScores::sheetPrints() {
    QTemporaryDir folder;
    // Printing into a PDF file lets the printed sheet be checked by its size, with no printer
    // attached. The date is fixed so the output does not depend on the day the test runs.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    QVERIFY(CScoreMap::PrintSheet(&printer, TwentyRows(), QDate(2026, 12, 15)));
    QVERIFY(QFileInfo(pdf).size() > 10000);
    // When the screenshot directory is set, a copy is kept for viewing. The old copy is removed
    // first because QFile::copy does not overwrite an existing file.
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        QFile::remove(viewing + QStringLiteral("/score_sheet_printed.pdf"));
        QFile::copy(pdf, viewing + QStringLiteral("/score_sheet_printed.pdf"));
    }
}

QTEST_MAIN(TestScreenScores)
#include "test_screen_scores.moc"
