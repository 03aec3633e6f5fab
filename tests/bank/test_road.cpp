// The system administrator's road through the bank on the demo content, in
// the screen loop: login, console, the bank (search, pages, a question with a
// picture added, found and deleted), the settings (a subject and an object),
// and back to the bank, whose combos offer them.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/app_screens.h"
#include "bank/cexampaper.h"
#include "bank/question_search.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "demo.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/vocabulary.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// The keyword 消防标志 searched later occurs in this stem, so the search finds exactly the added row.
const QString kStem = QStringLiteral("如图所示的消防标志表示什么含义？");
const QString kNewSubject = QStringLiteral("环保知识");
const QString kNewObject = QStringLiteral("实习生");

// Returns the combo's item texts in display order, so first() and last() name its first and last
// entries.
QStringList Items(QWidget* screen, const char* combo) {
    QStringList texts;
    auto* box = Child<QComboBox>(screen, combo);
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

}  // namespace

// One test walks a single run of the screen loop. Each screen is handled by the next handler in
// the ScreenDriver list.
class TestRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }
    void administratorKeepsTheDemoBank();

private:
    ScreenFixture m_fixture;  // the demo content
};

// Registering every screen lets RunScreenLoop open them by ScreenId. The scene's extra step adds
// the demo content to the current folder and reports the error text if that fails.
void TestRoad::initTestCase() {
    ApplyApplicationLook();
    RegisterAllScreens();
    Scene scene;
    scene.more = [] {
        QString error;
        QVERIFY2(AddDemoContent(QDir::currentPath(), QDateTime(QDate(2030, 5, 1), QTime(10, 0)),
                                nullptr, &error),
                 qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestRoad::administratorKeepsTheDemoBank() {
    const qint64 demoQuestions =
        Count(kQuestionsDb, QStringLiteral("select count(*) from question"));
    // The demo bank must fill more than one page, so that paging in the bank screen has a second
    // page to show.
    QVERIFY(demoQuestions > kPageSize);
    QTemporaryDir pictures;
    QImage sign(120, 120, QImage::Format_RGB888);
    sign.fill(Qt::red);
    const QString picturePath = pictures.filePath(QStringLiteral("标志.jpg"));
    // The picture is saved as JPG in a temporary folder, so the bank screen accepts its extension.
    QVERIFY(sign.save(picturePath, "JPG"));

    // The seam answers the file and question dialogs from scripted values and records every
    // message shown.
    ScopedScriptedSeam seam;
    QStringList titles;
    bool added = false;
    bool deleted = false;
    // The handlers run in the order the loop opens screens: login, console, bank, settings, then
    // the bank again. titles records that order for the check after the loop.
    ScreenDriver driver({
        [&](QDialog* login) {
            titles << login->windowTitle();
            TypeInto(login, "sysUserEdit", QStringLiteral("admin"));
            TypeInto(login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
            Click(login, "sysLoginButton");
        },
        [&](QDialog* console) {
            titles << console->windowTitle();
            Click(console, "questionBankButton");
        },
        [&](QDialog* bank) {
            titles << bank->windowTitle();
            for (const char* box : {"singleCheckBox", "judgeCheckBox", "multiCheckBox"}) {
                Child<QCheckBox>(bank, box)->setChecked(true);
            }
            Click(bank, "searchButton");
            auto* list = Child<QTableView>(bank, "questionTable");
            QCOMPARE(ListRowCount(list), kPageSize);
            Click(bank, "nextPageButton");
            // The second page holds the rest of the demo bank; the label expects exactly two
            // pages.
            QCOMPARE(ListRowCount(list), static_cast<int>(demoQuestions - kPageSize));
            QCOMPARE(Child<QLabel>(bank, "pageLabel")->text(), QStringLiteral("第 2 页  共 2 页"));

            // The queued file name is what the picture dialog returns, so the viewer opens on this
            // picture.
            seam->fileNames.push_back(picturePath);
            Click(bank, "choosePictureButton");
            Choose(bank, "addSubjectComboBox", Items(bank, "addSubjectComboBox").first());
            Choose(bank, "typeComboBox", kTrueFalse);
            Choose(bank, "difficultyComboBox", kMedium);
            Choose(bank, "objectComboBox", Items(bank, "objectComboBox").first());
            Choose(bank, "judgeAnswerComboBox", QStringLiteral("B"));
            TypeInto(bank, "stemEdit", kStem);
            // Answers yes to the question of whether to store the picture with the question.
            seam->answers.push_back(true);
            Click(bank, "addButton");
            // Results are kept in flags rather than verified here. A failing check inside a
            // handler only leaves that handler, so the flags are verified once the loop has ended.
            added = seam->LastText() == QStringLiteral("添加成功!");

            // A new search finds it, with its picture; a double-click deletes it.
            Click(bank, "clearSearchButton");
            TypeInto(bank, "keywordEdit", QStringLiteral("消防标志"));
            Click(bank, "searchButton");
            QCOMPARE(ListRowCount(list), 1);
            QCOMPARE(ListCellText(list, 0, kStemColumn), kStem);
            // Reads the new row's picture number by its stem, so the file can be checked before
            // and after the deletion.
            const qint64 picture = Count(
                kQuestionsDb, QStringLiteral("select 图片 from question where 题干=?"), {kStem});
            QVERIFY(QFile::exists(PicturePath(QString::number(picture))));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, kStemColumn)).center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               list->visualRect(list->model()->index(0, kStemColumn)).center());
            // The deletion counts only when the row has left the list and its picture file is
            // gone.
            deleted =
                ListRowCount(list) == 0 && !QFile::exists(PicturePath(QString::number(picture)));
            Click(bank, "settingsButton");
        },
        [&](QDialog* settings) {
            titles << settings->windowTitle();
            TypeInto(settings, "subjectNameEdit", kNewSubject);
            Click(settings, "addSubjectButton");
            // The new object is saved through the settings screen; back in the bank, it is
            // expected as the last entry of objectComboBox.
            TypeInto(settings, "object4Edit", kNewObject);
            Click(settings, "saveObjectsButton");
            Click(settings, "backToBankButton");
        },
        [&](QDialog* bank) {
            titles << bank->windowTitle();
            QVERIFY(Items(bank, "searchSubjectComboBox").contains(kNewSubject));
            QVERIFY(Items(bank, "addSubjectComboBox").contains(kNewSubject));
            QCOMPARE(Items(bank, "objectComboBox").last(), kNewObject);
            Click(bank, "exitButton");
        },
    });
    // The loop starts at the login screen and runs until the bank's exit button ends it.
    RunScreenLoop({ScreenId::Login, {}});

    QCOMPARE(titles, (QStringList{"奥凡—登录Login", "奥凡—系统管理员管理", "奥凡—题库管理",
                                  "奥凡—各种设置", "奥凡—题库管理"}));
    QVERIFY(added);
    QVERIFY(deleted);
    QVERIFY(seam->ended);
    // One question was added and the same one deleted, so the count is back to the demo count.
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), demoQuestions);
    // 编号 still run 1 … N.
    QCOMPARE(Count(kQuestionsDb,
                   QStringLiteral(
                       "select count(distinct 编号) from question where 编号 between 1 and ?"),
                   {demoQuestions}),
             demoQuestions);
}

QTEST_MAIN(TestRoad)
#include "test_road.moc"
