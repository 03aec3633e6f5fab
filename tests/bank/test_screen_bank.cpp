// The question bank screen, driven through its widgets: searching and paging,
// adding with a picture from the viewer, deleting rows and the whole bank,
// the cell box, keyboard and names, and where it leads.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>

#include "bank/cexampaper.h"
#include "bank/question_pictures.h"
#include "bank/question_rows.h"
#include "bank/question_search.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/list_model.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/vocabulary.h"
#include "screen_fixture.h"
#include "screen_import.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

using namespace fixtures;

namespace {

const QString kSafety = QStringLiteral("安全");
const QString kFire = QStringLiteral("消防");
const QString kStaff = QStringLiteral("职工");

// Returns the bank screen's question table.
QTableView* List(QWidget* screen) {
    return Child<QTableView>(screen, "questionTable");
}

// Collects one column's cell texts, top row first.
QStringList Column(QTableView* list, int column) {
    QStringList cells;
    for (int row = 0; row < ListRowCount(list); ++row) {
        cells << ListCellText(list, row, column);
    }
    return cells;
}

QString PageText(QWidget* screen) {
    return Child<QLabel>(screen, "pageLabel")->text();
}

// Sets the three type check boxes. At least one ticked type, a keyword or a subject is needed for
// a search to run.
void Check(QWidget* screen, bool single, bool judge, bool multi) {
    Child<QCheckBox>(screen, "singleCheckBox")->setChecked(single);
    Child<QCheckBox>(screen, "judgeCheckBox")->setChecked(judge);
    Child<QCheckBox>(screen, "multiCheckBox")->setChecked(multi);
}

// Builds "编号 stem" strings in the same form as BankNumbersAndStems, so the list can be compared
// with the bank directly.
QStringList ListedRows(QTableView* list) {
    QStringList rows;
    for (int row = 0; row < ListRowCount(list); ++row) {
        rows << ListCellText(list, row, kNumberColumn) + QLatin1Char(' ') +
                    ListCellText(list, row, kStemColumn);
    }
    return rows;
}

// Press and release, then the second press that the system reports as a
// double-click.
void DoubleClickAt(QTableView* list, const QPoint& at) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Aims at the centre of the row's stem cell.
void DoubleClickRow(QTableView* list, int row) {
    DoubleClickAt(list, list->visualRect(list->model()->index(row, kStemColumn)).center());
}

// Sends a mouse context-menu event straight to the viewport, with both the local and the global
// position.
void RightClick(QTableView* list, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

// A picture with a red left half, a blue right half and a green square.
QString MakePictureFile(const QString& folder, const QString& name) {
    QImage image(160, 90, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int y = 0; y < 90; ++y) {
        for (int x = 80; x < 160; ++x) {
            image.setPixelColor(x, y, Qt::blue);
        }
    }
    for (int y = 30; y < 50; ++y) {
        for (int x = 20; x < 40; ++x) {
            image.setPixelColor(x, y, Qt::green);
        }
    }
    const QString path = QDir(folder).filePath(name);
    image.save(path, "BMP");
    return path;
}

void FillChoiceForm(QWidget* screen, const QString& stem) {
    Choose(screen, "addSubjectComboBox", kFire);
    Choose(screen, "typeComboBox", kSingleChoice);
    Choose(screen, "difficultyComboBox", kEasy);
    Choose(screen, "objectComboBox", kStaff);
    TypeInto(screen, "stemEdit", stem);
    TypeInto(screen, "optionAEdit", QStringLiteral("清水灭火器"));
    TypeInto(screen, "optionBEdit", QStringLiteral("二氧化碳灭火器"));
    TypeInto(screen, "optionCEdit", QStringLiteral("泡沫灭火器"));
    TypeInto(screen, "optionDEdit", QStringLiteral("以上都可以"));
    TypeInto(screen, "answerEdit", QStringLiteral("B"));
}

// Realistic long Chinese questions of every type for looking at the screen.
void AddReadableBank(int count) {
    const QStringList stems = {
        QStringLiteral("在有限空间作业前，必须先进行通风、检测，确认氧气含量和有毒有害气体浓度符合"
                       "要求后方可进入，下列做法中正确的是哪一项？"),
        QStringLiteral("发生电气火灾时，应首先切断电源，再使用合适的灭火器材扑救。"),
        QStringLiteral("下列关于会计凭证保管的说法中，哪些符合《会计档案管理办法》的规定？"),
    };
    auto conn = Open(kQuestionsDb);
    CTransaction transaction(*conn);
    for (int i = 0; i < count; ++i) {
        // type indexes kQuestionTypes and the stems, so both lists must keep the same order.
        const int type = i % 3;
        const bool judge = type == 1;
        conn->Execute(
            QStringLiteral("insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, "
                           "对象) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {i + 1, i % 2 ? kSafety : kFire, kQuestionTypes[type], stems[type],
             judge       ? QStringLiteral("A")
             : type == 0 ? QStringLiteral("C")
                         : QStringLiteral("ABD"),
             judge ? QStringLiteral("Y") : QStringLiteral("佩戴正压式空气呼吸器后直接进入"),
             judge ? QStringLiteral("N") : QStringLiteral("由监护人员在外持续监护"),
             judge ? QVariant() : QVariant(QStringLiteral("先通风、检测，合格后再进入")),
             judge ? QVariant() : QVariant(QStringLiteral("以上做法均可")),
             kBankDifficulties[i % 3], i % 4 ? kStaff : QStringLiteral("新员工")});
    }
    // Nothing is visible to the screen until the commit succeeds.
    QVERIFY(transaction.Commit());
}

// Notes the largest value any progress window showed while it was on screen.
class ProgressWatch : public QObject {
public:
    // Installed on construction and removed on destruction, so only the events within its scope
    // are watched.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int shownMaximum = -1;
    int shownValue = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* progress = qobject_cast<QProgressDialog*>(watched);
        if (progress && progress->isVisible() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Paint)) {
            shownMaximum = progress->maximum();
            shownValue = std::max(shownValue, progress->value());
        }
        return false;
    }
};

}  // namespace

class TestScreenBank : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithSubjectsAndAllFourObjects();
    void searchRefusals();
    void pagingThroughTheButtons();
    void aNarrowerSearchOnPageThree();
    void openedAtOneQuestion();
    void addingAQuestion();
    void trueFalseInputs();
    void addingWithThePictureTheViewerShows();
    void aViewerClosedByItsCloseBoxStoresNoPicture();
    void wrongPictureExtensionOpensNoViewer();
    void deletingRowsKeepsTheListInStep();
    void doubleClickBelowTheRowsDoesNothing();
    void deletingAQuestionTakesItsPicture();
    void deletingTheWholeBank();
    void aCellShowsWholeInItsBox();
    void everyControlHasANameAndTakesTheKeyboard();
    void importEmptiesTheList();
    void leavesForTheSettingsAndTheConsole();
    void renderedWithAFullPage();

private:
    // Four objects and three subjects; the bank is empty.
    ScreenFixture m_fixture;
};

// Writes four objects and inserts three subjects with 编号 1 to 3. init starts each test from this
// prepared scene, and cleanup leaves it.
void TestScreenBank::initTestCase() {
    ApplyApplicationLook();
    Scene scene;
    scene.more = [] {
        WriteObjects(
            {kStaff, QStringLiteral("干部"), QStringLiteral("学生"), QStringLiteral("新员工")});
        auto conn = Open(kQuestionsDb);
        int number = 1;
        for (const QString& subject : {kSafety, kFire, QStringLiteral("财务")}) {
            QVERIFY(conn->Execute(QStringLiteral("insert into Subject (编号, 科目) values (?, ?)"),
                                  {number++, subject}));
        }
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenBank::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestScreenBank::cleanup() {
    m_fixture.Leave();
}

void TestScreenBank::opensWithSubjectsAndAllFourObjects() {
    CExamPaper screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("奥凡—题库管理"));
    const auto items = [&](const char* name) {
        QStringList texts;
        auto* box = Child<QComboBox>(&screen, name);
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    };
    // The combos show the subjects in 编号 order and the objects in the order they were written.
    QCOMPARE(items("searchSubjectComboBox"), (QStringList{"安全", "消防", "财务"}));
    QCOMPARE(items("addSubjectComboBox"), (QStringList{"安全", "消防", "财务"}));
    QCOMPARE(items("objectComboBox"), (QStringList{"职工", "干部", "学生", "新员工"}));
    QCOMPARE(items("typeComboBox"), (QStringList{"单选题", "判断题", "多选题"}));
    QCOMPARE(items("difficultyComboBox"), (QStringList{"简单", "中等", "较难"}));
    // No object is preselected, so a form left untouched stays incomplete.
    QCOMPARE(Child<QComboBox>(&screen, "objectComboBox")->currentIndex(), -1);

    QTableView* list = List(&screen);
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        headers << list->model()->headerData(column, Qt::Horizontal).toString();
        widths << list->horizontalHeader()->sectionSize(column);
    }
    QCOMPARE(headers, (QStringList{"序号", "科目", "题型", "题干", "答案", "A", "B", "C", "D",
                                   "难度", "对象"}));
    // The header texts and the fixed column widths, in column order.
    QCOMPARE(widths, (QList<int>{45, 60, 60, 350, 80, 100, 100, 100, 100, 50, 80}));

    screen.show();
    // The page controls, the judge answer controls and the cell box stay hidden until a search, a
    // true/false type or a right-click brings them up.
    for (const char* hidden :
         {"firstPageButton", "prevPageButton", "nextPageButton", "lastPageButton", "pageLabel",
          "judgeAnswerComboBox", "judgeHintLabel", "cellBox"}) {
        QVERIFY2(!Child<QWidget>(&screen, hidden)->isVisible(), hidden);
    }
}

void TestScreenBank::searchRefusals() {
    ScopedScriptedSeam seam;
    CExamPaper screen;
    screen.show();
    Check(&screen, true, false, false);
    Click(&screen, "searchButton");
    // An empty bank is reported even though a type is ticked.
    QCOMPARE(seam->Texts(), QStringList{"题库为空！"});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));

    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 3, {}});
    seam->Clear();
    Click(&screen, "searchButton");
    // With rows in the bank, the same search shows all three rows and no message.
    QVERIFY(seam->shown.empty());
    QCOMPARE(ListRowCount(List(&screen)), 3);

    // No criteria: the list keeps what it shows.
    Click(&screen, "clearSearchButton");
    Click(&screen, "searchButton");
    QCOMPARE(seam->Texts(), QStringList{"查询条件不能为空！"});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提醒"));
    // The refusal leaves the earlier three rows on the list.
    QCOMPARE(ListRowCount(List(&screen)), 3);

    // A keyword and a subject alone search every type.
    AddBank({kFire, kTrueFalse, kStaff, kEasy, 2, {}});
    AddBank({kFire, kMultipleChoice, QStringLiteral("干部"), kEasy, 2, {}});
    seam->Clear();
    // The keyword 职工 matches the object field. Among the fire rows only the true/false ones have
    // that object; the multiple-choice ones have 干部, so only the two 判断题 rows are listed.
    TypeInto(&screen, "keywordEdit", kStaff);
    Choose(&screen, "searchSubjectComboBox", kFire);
    Click(&screen, "searchButton");
    QVERIFY(seam->shown.empty());
    QCOMPARE(Column(List(&screen), kTypeColumn), (QStringList{"判断题", "判断题"}));
}

// 120 rows at 50 per page make three pages: 1 to 50, 51 to 100, and 101 to 120.
void TestScreenBank::pagingThroughTheButtons() {
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 120, {}});
    CExamPaper screen;
    screen.show();
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    QTableView* list = List(&screen);
    QCOMPARE(ListRowCount(list), 50);
    QCOMPARE(PageText(&screen), QStringLiteral("第 1 页  共 3 页"));
    QVERIFY(Child<QWidget>(&screen, "nextPageButton")->isVisible());

    // Both ends do nothing at their end.
    Click(&screen, "prevPageButton");
    Click(&screen, "firstPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 1 页  共 3 页"));
    Click(&screen, "nextPageButton");
    QCOMPARE(ListCellText(list, 0, kNumberColumn), QStringLiteral("51"));
    Click(&screen, "nextPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 3 页  共 3 页"));
    QCOMPARE(ListRowCount(list), 20);
    QCOMPARE(Column(list, kNumberColumn).first(), QStringLiteral("101"));
    QCOMPARE(Column(list, kNumberColumn).last(), QStringLiteral("120"));

    // ">>" on the last page stays there but shows the bank as it is now.
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 1, {}});
    // 121 rows still make three pages, and the last now holds 21 rows.
    Click(&screen, "nextPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 3 页  共 3 页"));
    QCOMPARE(ListRowCount(list), 21);
    Click(&screen, "firstPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 1 页  共 3 页"));
    Click(&screen, "lastPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 3 页  共 3 页"));
    Click(&screen, "prevPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 2 页  共 3 页"));
    QVERIFY(seam->shown.empty());

    // Emptying the list also hides the page label and the page buttons.
    Click(&screen, "clearListButton");
    QCOMPARE(ListRowCount(list), 0);
    QVERIFY(!Child<QWidget>(&screen, "pageLabel")->isVisible());
    QVERIFY(!Child<QWidget>(&screen, "lastPageButton")->isVisible());
}

// The bank opened from a question of the item analysis: the search of its
// type alone, on its page, with its row selected.
void TestScreenBank::openedAtOneQuestion() {
    // 40 single-choice rows, then 70 true/false rows from ID judge, then 5 more. judge + 63 is the
    // 64th true/false row, so with 50 per page it is on page 2 of 2, which holds the last 20.
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 40, {}});
    const qint64 judge = AddBank({kSafety, kTrueFalse, kStaff, kEasy, 70, {}});
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 5, {}});
    const qint64 wanted = judge + 63;  // the 64th true/false question: page 2
    CExamPaper screen(wanted);
    screen.show();
    QVERIFY(seam->shown.empty());
    // Only the type of the requested question is ticked.
    QVERIFY(!Child<QCheckBox>(&screen, "singleCheckBox")->isChecked());
    QVERIFY(Child<QCheckBox>(&screen, "judgeCheckBox")->isChecked());
    QVERIFY(!Child<QCheckBox>(&screen, "multiCheckBox")->isChecked());
    QCOMPARE(PageText(&screen), QStringLiteral("第 2 页  共 2 页"));
    QTableView* list = List(&screen);
    QCOMPARE(ListRowCount(list), 20);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    const auto* model = qobject_cast<const CListModel*>(list->model());
    QVERIFY(model);
    // RowId maps the selected list row back to its ID, which must be the requested one. The
    // current index is on the same row.
    QCOMPARE(model->RowId(selected.first().row()), wanted);
    QCOMPARE(list->currentIndex().row(), selected.first().row());

    // A question gone from the bank is said, and the list stays empty.
    CExamPaper gone(wanted + 1000);
    // An ID 1000 past the requested one matches no row.
    QCOMPARE(seam->LastText(), QStringLiteral("题库中已无此题！"));
    QCOMPARE(ListRowCount(List(&gone)), 0);
}

void TestScreenBank::aNarrowerSearchOnPageThree() {
    ScopedScriptedSeam seam;
    // 110 single-choice and 20 true/false rows make 130, three pages.
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 110, {}});
    AddBank({kSafety, kTrueFalse, kStaff, kEasy, 20, {}});
    CExamPaper screen;
    screen.show();
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    Click(&screen, "lastPageButton");
    QCOMPARE(PageText(&screen), QStringLiteral("第 3 页  共 3 页"));

    Check(&screen, false, true, false);
    Click(&screen, "searchButton");
    // A new search starts again at page 1, although the list was on page 3.
    QCOMPARE(PageText(&screen), QStringLiteral("第 1 页  共 1 页"));
    QCOMPARE(ListRowCount(List(&screen)), 20);
    QCOMPARE(Column(List(&screen), kTypeColumn), QStringList(20, kTrueFalse));

    TypeInto(&screen, "keywordEdit", QStringLiteral("没有这样的题"));
    Click(&screen, "searchButton");
    // With no match, the label shows page 1 of 0.
    QCOMPARE(PageText(&screen), QStringLiteral("第 1 页  共 0 页"));
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QVERIFY(seam->shown.empty());
}

void TestScreenBank::addingAQuestion() {
    ScopedScriptedSeam seam;
    CExamPaper screen;
    screen.show();
    // The type is still empty, so the form counts as a choice question and gets the choice
    // message.
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{"添加数据不能为空！"});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提醒"));

    seam->Clear();
    FillChoiceForm(&screen, QStringLiteral("电器着火时应使用哪种灭火器？"));
    Choose(&screen, "objectComboBox", QStringLiteral("新员工"));
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{"添加成功!"});
    // The first row in the bank gets ID 1 and 编号 1, with the chosen object and no picture.
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("question")}),
             QStringList{"question|1|1|消防|单选题|电器着火时应使用哪种灭火器？|B|清水灭火器|"
                         "二氧化碳灭火器|泡沫灭火器|以上都可以|简单|新员工|<null>"});
    // The inputs stay, so the same question again is a duplicate, also for
    // another difficulty.
    seam->Clear();
    Choose(&screen, "difficultyComboBox", kBankHard);
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{"题目已存在，不能重复添加！"});
    // The duplicate leaves one row.
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 1);

    // Clearing the form empties the edits and returns every combo, the judge answer included, to
    // no selection.
    Click(&screen, "clearFormButton");
    for (const char* edit : {"stemEdit", "optionAEdit", "answerEdit"}) {
        QVERIFY(Child<QLineEdit>(&screen, edit)->text().isEmpty());
    }
    for (const char* box : {"addSubjectComboBox", "typeComboBox", "objectComboBox",
                            "difficultyComboBox", "judgeAnswerComboBox"}) {
        QCOMPARE(Child<QComboBox>(&screen, box)->currentIndex(), -1);
    }
}

void TestScreenBank::trueFalseInputs() {
    ScopedScriptedSeam seam;
    CExamPaper screen;
    screen.show();
    // Choosing true/false shows the judge answer combo and its hint, and hides the options and the
    // typed answer.
    Choose(&screen, "typeComboBox", kTrueFalse);
    for (const char* shown : {"judgeAnswerComboBox", "judgeAnswerLabel", "judgeHintLabel"}) {
        QVERIFY2(Child<QWidget>(&screen, shown)->isVisible(), shown);
    }
    for (const char* hidden :
         {"optionAEdit", "optionDEdit", "answerEdit", "optionALabel", "answerLabel"}) {
        QVERIFY2(!Child<QWidget>(&screen, hidden)->isVisible(), hidden);
    }
    QVERIFY(Child<QWidget>(&screen, "stemEdit")->isVisible());
    SaveForViewing(&screen, QStringLiteral("bank-true-false.png"));

    Choose(&screen, "addSubjectComboBox", kSafety);
    Choose(&screen, "difficultyComboBox", kMedium);
    Choose(&screen, "objectComboBox", kStaff);
    TypeInto(&screen, "stemEdit", QStringLiteral("进入施工现场必须佩戴安全帽。"));
    Click(&screen, "addButton");
    // Without a judge answer the true/false message appears, not the choice one.
    QCOMPARE(seam->Texts(), QStringList{"数据选择不能为空！"});
    seam->Clear();
    Choose(&screen, "judgeAnswerComboBox", QStringLiteral("B"));
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{"添加成功!"});
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("question")}),
             QStringList{"question|1|1|安全|判断题|进入施工现场必须佩戴安全帽。|B|Y|N|<null>|"
                         "<null>|中等|职工|<null>"});
    seam->Clear();
    Choose(&screen, "difficultyComboBox", kEasy);
    Click(&screen, "addButton");
    // Only the difficulty changed, so the row is a duplicate.
    QCOMPARE(seam->Texts(), QStringList{"题目已存在，不能重复添加！"});

    // Switching to multiple choice brings the options back and hides the judge answer.
    Choose(&screen, "typeComboBox", kMultipleChoice);
    QVERIFY(Child<QWidget>(&screen, "optionAEdit")->isVisible());
    QVERIFY(!Child<QWidget>(&screen, "judgeAnswerComboBox")->isVisible());
}

void TestScreenBank::addingWithThePictureTheViewerShows() {
    ScopedScriptedSeam seam;
    // The last row was deleted, so the new row's ID is not the last ID + 1.
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 3, {}});
    {
        auto conn = Open(kQuestionsDb);
        QVERIFY(DeleteQuestion(*conn, 3).deleted);
    }
    QTemporaryDir pictures;
    const QString path = MakePictureFile(pictures.path(), QStringLiteral("电路图.bmp"));

    CExamPaper screen;
    screen.show();
    // The queued path is what the picture dialog returns.
    seam->fileNames.push_back(path);
    Click(&screen, "choosePictureButton");
    CShowMap* viewer = screen.PictureView();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->m_strPicturePath, path);
    SaveForViewing(&screen, QStringLiteral("bank-with-viewer.png"), viewer);
    // The viewer's size is taken now, because the viewer is gone once the question has been added.
    const QSize client = viewer->size();
    QVERIFY(client.width() >= 160 && client.height() >= 90);

    FillChoiceForm(&screen, QStringLiteral("图中开关闭合后哪盏灯亮？"));
    seam->Clear();
    // Answers yes to the question about storing the picture.
    seam->answers.push_back(true);
    Click(&screen, "addButton");
    // The question comes before the success message, and a successful add closes the viewer.
    QCOMPARE(seam->Texts(), (QStringList{"确认要导入图片文件?", "添加成功!"}));
    QCOMPARE(seam->shown.front().kind, ScriptedSeam::Kind::Question);
    QCOMPARE(seam->shown.front().title, QStringLiteral("Kelvo提示"));
    QVERIFY(!screen.PictureView());

    const CRecordset row =
        Read(kQuestionsDb, QStringLiteral("select ID, 编号, 图片 from question "
                                          "where 题干='图中开关闭合后哪盏灯亮？'"));
    const qint64 id = row.GetInt(QStringLiteral("ID"));
    QCOMPARE(id, 4);
    QCOMPARE(row.GetInt(QStringLiteral("编号")), 3);
    // The picture number equals the row's ID, 4, not its 编号.
    QCOMPARE(row.GetInt(QStringLiteral("图片")), id);
    const QImage stored(PicturePath(QString::number(id)), "BMP");
    QVERIFY(!stored.isNull());
    // What the viewer showed: the picture at its natural size from the
    // corner, in the viewer's client area.
    QCOMPARE(stored.size(), client);
    QCOMPARE(stored.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(stored.pixelColor(30, 40), QColor(Qt::green));
    QCOMPARE(stored.pixelColor(150, 80), QColor(Qt::blue));
    QCOMPARE(BankPictureFiles().size(), 1);

    // Answering No stores the question without its picture.
    seam->Clear();
    seam->fileNames.push_back(path);
    Click(&screen, "choosePictureButton");
    FillChoiceForm(&screen, QStringLiteral("第二道图题"));
    seam->Clear();
    // A No answer still adds the row, but with a null 图片 and no new file.
    seam->answers.push_back(false);
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), (QStringList{"确认要导入图片文件?", "添加成功!"}));
    QVERIFY(!screen.PictureView());
    QVERIFY(Read(kQuestionsDb, QStringLiteral("select 图片 from question where 题干='第二道图题'"))
                .IsNull(QStringLiteral("图片")));
    QCOMPARE(BankPictureFiles().size(), 1);
}

// Closing the viewer hides it without destroying it. A hidden viewer is not asked about, and its
// picture is not stored.
void TestScreenBank::aViewerClosedByItsCloseBoxStoresNoPicture() {
    ScopedScriptedSeam seam;
    QTemporaryDir pictures;
    CExamPaper screen;
    screen.show();
    seam->fileNames.push_back(MakePictureFile(pictures.path(), QStringLiteral("a.bmp")));
    Click(&screen, "choosePictureButton");
    QVERIFY(screen.PictureView()->isVisible());
    screen.PictureView()->close();
    QVERIFY(screen.PictureView());
    QVERIFY(!screen.PictureView()->isVisible());

    seam->Clear();
    FillChoiceForm(&screen, QStringLiteral("没有图片的题"));
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{"添加成功!"});
    QVERIFY(Read(kQuestionsDb, QStringLiteral("select 图片 from question")).IsNull("图片"));
    QVERIFY(BankPictureFiles().isEmpty());
}

void TestScreenBank::wrongPictureExtensionOpensNoViewer() {
    ScopedScriptedSeam seam;
    QTemporaryDir pictures;
    CExamPaper screen;
    screen.show();
    // The uppercase suffix is refused, so no viewer opens.
    seam->fileNames.push_back(MakePictureFile(pictures.path(), QStringLiteral("A.JPG")));
    Click(&screen, "choosePictureButton");
    QCOMPARE(seam->LastText(), QStringLiteral("请选择jpg或jpeg或bmp文件"));
    QVERIFY(!screen.PictureView());

    // A cancelled dialog does nothing at all.
    seam->Clear();
    Click(&screen, "choosePictureButton");
    // With no queued file name the dialog returns nothing: exactly one entry is recorded and no
    // viewer opens.
    QCOMPARE(seam->shown.size(), size_t{1});
    QVERIFY(!screen.PictureView());
}

// Ten single-choice rows. The list must match the bank after every deletion, so the screen shows
// the renumbered rows each time.
void TestScreenBank::deletingRowsKeepsTheListInStep() {
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 10, {}});
    CExamPaper screen;
    screen.show();
    // The window has to be active for the Delete key to reach the table.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    Check(&screen, true, false, false);
    Click(&screen, "searchButton");
    QTableView* list = List(&screen);
    QCOMPARE(ListedRows(list), BankNumbersAndStems());

    // 编号 5, then the row now shown as 5 (the former 6), then the last one by
    // the keyboard.
    DoubleClickRow(list, 4);
    QCOMPARE(ListedRows(list), BankNumbersAndStems());
    QCOMPARE(ListRowCount(list), 9);
    QVERIFY(ListCellText(list, 4, kStemColumn).endsWith(QStringLiteral("第6题")));
    DoubleClickRow(list, 4);
    QCOMPARE(ListedRows(list), BankNumbersAndStems());
    list->setFocus();
    // Index 7 is the last of the eight rows still listed.
    list->setCurrentIndex(list->model()->index(7, kStemColumn));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(ListedRows(list), BankNumbersAndStems());
    QCOMPARE(Column(list, kNumberColumn), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    QVERIFY(seam->shown.empty());
}

void TestScreenBank::doubleClickBelowTheRowsDoesNothing() {
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 3, {}});
    CExamPaper screen;
    screen.show();
    Check(&screen, true, false, false);
    Click(&screen, "searchButton");
    QTableView* list = List(&screen);
    const QRect last = list->visualRect(list->model()->index(2, kStemColumn));
    // 60 pixels below the centre of the last row hits no row, so nothing is deleted and no message
    // appears.
    DoubleClickAt(list, last.center() + QPoint(0, 60));
    QCOMPARE(ListRowCount(list), 3);
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 3);
    QVERIFY(seam->shown.empty());
}

// The pictured question is added after two bank rows, so with all types ticked it is listed third,
// at index 2.
void TestScreenBank::deletingAQuestionTakesItsPicture() {
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 2, {}});
    NewQuestion pictured;
    pictured.subject = kFire;
    pictured.type = kTrueFalse;
    pictured.stem = QStringLiteral("有图的判断题");
    pictured.judgeAnswer = QStringLiteral("A");
    pictured.difficulty = kEasy;
    pictured.object = kStaff;
    AddResult added;
    {
        auto conn = Open(kQuestionsDb);
        // AddQuestion writes the given bytes as the picture file without decoding them.
        added = AddQuestion(*conn, pictured, QByteArray("BM picture bytes"));
    }
    QCOMPARE(added.outcome, AddOutcome::Added);
    QVERIFY(QFile::exists(PicturePath(QString::number(added.picture))));

    CExamPaper screen;
    screen.show();
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    DoubleClickRow(List(&screen), 2);
    // Deleting the row removes its file and shows a notice saying so.
    QCOMPARE(seam->Texts(), QStringList{"有图片文件被删除"});
    QVERIFY(!QFile::exists(PicturePath(QString::number(added.picture))));
    QCOMPARE(ListedRows(List(&screen)), BankNumbersAndStems());
}

void TestScreenBank::deletingTheWholeBank() {
    ScopedScriptedSeam seam;
    CExamPaper screen;
    screen.show();
    // An empty bank gets a notice and no question.
    Click(&screen, "deleteBankButton");
    QCOMPARE(seam->Texts(), QStringList{"题库已为空"});

    // Enough pictures for the progress window.
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 300, {}});
    for (int number = 1; number <= 260; ++number) {
        QVERIFY(WritePictureFile(number, QByteArray("BM")));
    }
    Check(&screen, true, false, false);
    Click(&screen, "searchButton");
    seam->Clear();
    // A No answer leaves all 300 rows and the first page of 50 on the list.
    seam->answers = {false};
    Click(&screen, "deleteBankButton");
    QCOMPARE(seam->Texts(),
             QStringList{"您确定要删除系统保存的所有题库码?\r\n一旦删除将无法恢复!"});
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Question);
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提醒"));
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 300);
    QCOMPARE(ListRowCount(List(&screen)), 50);

    seam->answers = {true};
    {
        // Many pictures: a progress window counts them off as they go.
        ProgressWatch watch;
        Click(&screen, "deleteBankButton");
        QCOMPARE(watch.shownMaximum, 260);
        QVERIFY(watch.shownValue > 0);
    }
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 0);
    QVERIFY(BankPictureFiles().isEmpty());
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QVERIFY(!Child<QWidget>(&screen, "pageLabel")->isVisible());
    // The progress window is gone or hidden once the deletion ends.
    QVERIFY(!screen.findChild<QProgressDialog*>() ||
            !screen.findChild<QProgressDialog*>()->isVisible());
}

void TestScreenBank::aCellShowsWholeInItsBox() {
    ScopedScriptedSeam seam;
    AddReadableBank(3);
    CExamPaper screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    QTableView* list = List(&screen);
    auto* box = Child<QTextEdit>(&screen, "cellBox");

    // The 序号 column shows nothing.
    RightClick(list, list->visualRect(list->model()->index(0, kNumberColumn)).center());
    QVERIFY(!box->isVisible());

    const QModelIndex stem = list->model()->index(0, kStemColumn);
    RightClick(list, list->visualRect(stem).center());
    QVERIFY(box->isVisible());
    QCOMPARE(box->toPlainText(), stem.data().toString());
    // The box is 100 pixels high and opens at the cell's top-left corner, holding the cell's whole
    // text.
    QCOMPARE(box->height(), 100);
    QCOMPARE(box->geometry().topLeft(), list->visualRect(stem).topLeft());
    SaveForViewing(&screen, QStringLiteral("bank-cell-box.png"));

    // The menu key opens the current cell; moving the focus on closes it.
    box->hide();
    list->setCurrentIndex(list->model()->index(1, kOptionCColumn));
    list->setFocus();
    // A keyboard context-menu event opens the box for the current cell, C of row 1, whatever the
    // event's position.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          list->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(list, &key);
    QVERIFY(box->isVisible());
    QCOMPARE(box->toPlainText(), ListCellText(list, 1, kOptionCColumn));
    Child<QLineEdit>(&screen, "keywordEdit")->setFocus();
    // The box is hidden after the focus change, so the check retries until it is hidden.
    QTRY_VERIFY(!box->isVisible());
    QVERIFY(seam->shown.empty());
}

void TestScreenBank::everyControlHasANameAndTakesTheKeyboard() {
    CExamPaper screen;
    int controls = 0;
    // KeyboardGaps lists the controls lacking a name or keyboard access; the joined list must be
    // empty. At least 30 controls must have been looked at.
    QCOMPARE(KeyboardGaps(&screen, &controls).join(QStringLiteral(", ")), QString());
    QVERIFY(controls >= 30);
}

void TestScreenBank::importEmptiesTheList() {
    ScopedScriptedSeam seam;
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 3, {}});
    CExamPaper screen;
    screen.show();
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    QCOMPARE(ListRowCount(List(&screen)), 3);

    // A file of another name opens no import and keeps the list.
    const auto importButton = [&] { Click(&screen, "importButton"); };
    // The first argument names the file the import reads, and the second is the name the file
    // dialog returns. Only the exact name questions.xls is accepted.
    ScreenImportSeen seen = ImportThroughScreen(*seam, QStringLiteral("q_complete.xls"),
                                                QStringLiteral("question.xls"), importButton);
    QVERIFY(!seen.dialogShown);
    QCOMPARE(seen.notices, QStringList{"请选择'questions.xls'文件"});
    QCOMPARE(ListRowCount(List(&screen)), 3);

    // questions.xls: the import dialog over the bank, then an empty list.
    seen = ImportThroughScreen(*seam, QStringLiteral("q_complete.xls"),
                               QStringLiteral("questions.xls"), importButton);
    QVERIFY(seen.dialogShown);
    QCOMPARE(seen.dialogTitle, QStringLiteral("奥凡—题库导入提示"));
    QCOMPARE(seen.opener.data(), static_cast<QWidget*>(&screen));
    // The three imported rows join the three already there, making six. The list is then emptied,
    // with its page label hidden, and the bank screen stays open.
    QCOMPARE(seen.notices, QStringList{"导入数据3条，已删除0条重复数据！"});
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 6);
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QVERIFY(!Child<QWidget>(&screen, "pageLabel")->isVisible());
    QVERIFY(screen.isVisible());
}

void TestScreenBank::leavesForTheSettingsAndTheConsole() {
    ScopedScriptedSeam seam;
    {
        CExamPaper screen;
        screen.show();
        Click(&screen, "settingsButton");
        // Each button sets the screen the loop opens next: settings leads to Settings, back leads
        // to Admin.
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::Settings);
    }
    {
        CExamPaper screen;
        screen.show();
        Click(&screen, "backButton");
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::Admin);
    }
    {
        CExamPaper screen;
        screen.show();
        // The template button opens questions.xls from the current folder through the shell, by
        // its absolute path, without ending the application.
        Click(&screen, "templateButton");
        QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Shell);
        QCOMPARE(seam->LastText(),
                 QDir::current().absoluteFilePath(QStringLiteral("questions.xls")));
        QVERIFY(!seam->ended);
        Click(&screen, "exitButton");
        // Exit ends the application with code 0.
        QVERIFY(seam->ended);
        QCOMPARE(seam->exitCode, 0);
    }
}

void TestScreenBank::renderedWithAFullPage() {
    ScopedScriptedSeam seam;
    // 130 rows fill the first page of 50, and the stems are long, so the screenshot shows a full
    // list.
    AddReadableBank(130);
    CExamPaper screen;
    // Fits a 1366 x 768 screen with its frame and a task bar.
    QVERIFY(screen.width() <= 1366 - 20);
    QVERIFY(screen.height() <= 768 - 80);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Check(&screen, true, true, true);
    Click(&screen, "searchButton");
    QCOMPARE(ListRowCount(List(&screen)), 50);
    // A filled form is shown alongside the full list in the saved picture.
    FillChoiceForm(&screen, QStringLiteral("使用灭火器扑救初起火灾时，应对准火焰的哪个部位喷射？"));
    SaveForViewing(&screen, QStringLiteral("bank-full-page.png"));
    QVERIFY(seam->shown.empty());
}

QTEST_MAIN(TestScreenBank)
#include "test_screen_bank.moc"
