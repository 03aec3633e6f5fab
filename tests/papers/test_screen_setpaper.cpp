// The composition screen driven as a user would: entries into the display
// areas, the edit rules on the screen, saving each kind of paper, and a
// multi-subject paper from its first section to completion or abandonment.

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

#include "composition_driver.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/navigation.h"
#include "papers/csetpaper.h"
#include "papers/paper_composition.h"
#include "papers/paper_display.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

// Lets ScreenId travel through QVariant, as the test machinery needs for values it stores.
Q_DECLARE_METATYPE(ScreenId)

using namespace fixtures;

namespace {

const QString kSafety = QStringLiteral("安全");
const QString kFire = QStringLiteral("消防");
const QString kElectric = QStringLiteral("电工");
const QString kWorker = QStringLiteral("职工");
const QString kNewWorker = QStringLiteral("新职工");
const QString kStudent = QStringLiteral("学生");
// A missing display yields "<missing>", so a comparison fails readably instead of dereferencing
// null.
QString DisplayOf(QWidget* screen, int group) {
    auto* display = Child<QPlainTextEdit>(screen, Name(group, "DisplayEdit"));
    return display ? display->toPlainText() : QStringLiteral("<missing>");
}

// An absent widget counts as not shown.
bool Shown(QWidget* screen, const char* name) {
    auto* widget = Child<QWidget>(screen, name);
    return widget && widget->isVisible();
}

}  // namespace

class TestScreenSetPaper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening();
    void entriesOnTheScreen();
    void editRulesOnTheScreen();
    void saveEachMode_data();
    void saveEachMode();
    void multiSubjectToCompletion();
    void disagreeingPointsAtCompletion();
    void abandonment_data();
    void abandonment();
    void clearOptionsAndNameEdit();
    void keyboardAndNames();
    void screenshots();

private:
    // Valid only between init and cleanup, while m_seam holds a ScopedScriptedSeam.
    ScriptedSeam& seam() { return **m_seam; }
    // Three objects, three subjects and a bank for each; no paper yet.
    ScreenFixture m_fixture;
    // Made afresh in init and released in cleanup, so each test sees only its own messages and the
    // fixed clock.
    std::unique_ptr<ScopedScriptedSeam> m_seam;
    std::unique_ptr<ScopedClock> m_clock;
};

// Every subject and type gets the same bank sizes: 职工 简单 6, 职工 中等 3, 新职工 简单 2, 学生 简单 4; the fourth
// object slot is left empty on purpose.
void TestScreenSetPaper::initTestCase() {
    Scene scene;
    scene.more = [] {
        WriteObjects({kWorker, kNewWorker, kStudent, QString()});
        int number = 1;
        for (const QString& subject : {kSafety, kFire, kElectric}) {
            QVERIFY(Exec(kQuestionsDb, "insert into Subject (编号, 科目) values (?, ?)",
                         {number++, subject}));
            for (const QString& type : kQuestionTypes) {
                AddBank({subject, type, kWorker, kEasy, 6, QString()});
                AddBank({subject, type, kWorker, kMedium, 3, QString()});
                AddBank({subject, type, kNewWorker, kEasy, 2, QString()});
                AddBank({subject, type, kStudent, kEasy, 4, QString()});
            }
        }
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenSetPaper::init() {
    QVERIFY(m_fixture.Fresh());
    m_seam = std::make_unique<ScopedScriptedSeam>();
    m_clock = std::make_unique<ScopedClock>([] { return TestNow(); });
}

void TestScreenSetPaper::cleanup() {
    // Clock and seam are released before the fixture leaves, in reverse order of creation.
    m_clock.reset();
    m_seam.reset();
    m_fixture.Leave();
}

void TestScreenSetPaper::opening() {
    CSetPaper screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("奥凡—组卷"));
    QVERIFY(Child<QRadioButton>(&screen, "modeSingleRadioButton")->isChecked());
    auto* subjects = Child<QComboBox>(&screen, "subjectComboBox");
    QCOMPARE(subjects->count(), 3);
    // No subject is preselected; one has to be picked.
    QCOMPARE(subjects->currentIndex(), -1);
    auto* objects = Child<QComboBox>(&screen, "objectComboBox");
    QCOMPARE(objects->count(), 3);  // the empty fourth slot is left out
    QCOMPARE(objects->itemText(1), kNewWorker);
    // Group totals and the clear button stay hidden until a group holds an entry.
    for (int group = 0; group < 3; ++group) {
        QVERIFY(!Shown(&screen, Name(group, "GroupCountEdit")));
        QVERIFY(!Shown(&screen, Name(group, "GroupCountLabel")));
        QVERIFY(!Shown(&screen, Name(group, "ClearDisplayButton")));
    }
    QVERIFY(!Shown(&screen, "finishMultiButton"));
}

void TestScreenSetPaper::entriesOnTheScreen() {
    CSetPaper screen;
    screen.show();
    Pick(&screen, "subjectComboBox", kSafety);
    Pick(&screen, "objectComboBox", kWorker);
    Pick(&screen, "singleDifficultyComboBox", kEasy);
    // The available count follows the bank and the current object: 6 for 职工 at 简单, 2 for 新职工.
    QCOMPARE(TextOf(&screen, "singleAvailableEdit"), QStringLiteral("6"));
    Pick(&screen, "objectComboBox", kNewWorker);
    QCOMPARE(TextOf(&screen, "singleAvailableEdit"), QStringLiteral("2"));

    // The first accepted entry locks the subject and the group's points and brings up the group's
    // totals and clear button.
    Entry(&screen, 0, kWorker, kEasy, "2", "5");
    QVERIFY(seam().Texts().isEmpty());
    QVERIFY(!Child<QComboBox>(&screen, "subjectComboBox")->isEnabled());
    QVERIFY(Child<QLineEdit>(&screen, "singlePointsEdit")->isReadOnly());
    QVERIFY(Shown(&screen, "singleGroupCountEdit") && Shown(&screen, "singleClearDisplayButton"));
    // Empty points keep the value that the first entry locked.
    Entry(&screen, 0, kWorker, kMedium, QString(), "3");
    Entry(&screen, 0, kStudent, kEasy, QString(), "2");
    Entry(&screen, 0, kNewWorker, kEasy, QString(), "1");
    // Each object keeps one line, with 中等 listed before 简单 although 简单 was entered first; the
    // group totals 5 + 3 + 2 + 1 = 11 questions, 11 × 2 = 22.0 points.
    QCOMPARE(
        DisplayOf(&screen, 0),
        QStringLiteral("<安全>\n每题2.0分。\n职工:中等=3,简单=5;\n学生:简单=2;\n新职工:简单=1;"));
    QCOMPARE(TextOf(&screen, "singleGroupCountEdit"), QStringLiteral("11"));
    QCOMPARE(TextOf(&screen, "singleGroupPointsEdit"), QStringLiteral("22.0"));

    // The same object and difficulty again: said, and nothing changes.
    const QString before = DisplayOf(&screen, 0);
    Entry(&screen, 0, kWorker, kEasy, QString(), "4");
    QCOMPARE(seam().Texts(), QStringList{kSameDifficultyText});
    QCOMPARE(DisplayOf(&screen, 0), before);
    QCOMPARE(TextOf(&screen, "singleGroupCountEdit"), QStringLiteral("11"));
    // The refused count is still cleared from its edit.
    QCOMPARE(TextOf(&screen, "singleCountEdit"), QString());

    Entry(&screen, 2, kWorker, kEasy, "1.5", "2");
    Click(&screen, "showTotalsButton");
    // Totals add the true/false group: 11 + 2 = 13 questions and 22.0 + 2 × 1.5 = 25.0 points.
    QCOMPARE(TextOf(&screen, "totalCountEdit"), QStringLiteral("13"));
    QCOMPARE(TextOf(&screen, "fullScoreEdit"), QStringLiteral("25.0"));

    // Clearing a display frees its points again.
    Click(&screen, "singleClearDisplayButton");
    QCOMPARE(DisplayOf(&screen, 0), QString());
    QVERIFY(!Child<QLineEdit>(&screen, "singlePointsEdit")->isReadOnly());
    QVERIFY(!Shown(&screen, "singleGroupCountEdit"));
}

void TestScreenSetPaper::editRulesOnTheScreen() {
    CSetPaper screen;
    screen.show();
    Pick(&screen, "subjectComboBox", kFire);
    Pick(&screen, "objectComboBox", kWorker);
    Pick(&screen, "judgeDifficultyComboBox", kMedium);
    QCOMPARE(TextOf(&screen, "judgeAvailableEdit"), QStringLiteral("3"));

    TypeKeys(&screen, "judgePointsEdit", "2.55");
    // Only one decimal is kept: the second 5 of "2.55" is dropped.
    QCOMPARE(TextOf(&screen, "judgePointsEdit"), QStringLiteral("2.5"));
    TypeKeys(&screen, "judgePointsEdit", "2.5.");  // the second "." is not taken
    QCOMPARE(TextOf(&screen, "judgePointsEdit"), QStringLiteral("2.5"));
    TypeKeys(&screen, "judgePointsEdit", "05");
    // A leading zero is dropped.
    QCOMPARE(TextOf(&screen, "judgePointsEdit"), QStringLiteral("5"));
    // A "." put in front of what stands there.
    TypeKeys(&screen, "judgePointsEdit", "5");
    QTest::keyClick(Child<QLineEdit>(&screen, "judgePointsEdit"), Qt::Key_Home);
    Keys(Child<QLineEdit>(&screen, "judgePointsEdit"), ".");
    // The leading "." is refused and the edit ends up empty.
    QCOMPARE(TextOf(&screen, "judgePointsEdit"), QString());
    TypeKeys(&screen, "judgePointsEdit", "1.5");

    // A count above what the bank holds warns and is still taken.
    TypeKeys(&screen, "judgeCountEdit", "4");
    QCOMPARE(seam().Texts().last(), kCountAboveAvailableText);
    // Entry points are count × points: 4 × 1.5 = 6.0.
    QCOMPARE(TextOf(&screen, "judgeEntryPointsEdit"), QStringLiteral("6.0"));
    seam().Clear();
    TypeKeys(&screen, "judgeCountEdit", QString());  // cleared by hand
    // Emptying the count warns about a zero count.
    QCOMPARE(seam().Texts(), QStringList{kZeroCountText});
    TypeKeys(&screen, "judgeCountEdit", "4");
    Click(&screen, "judgeAcceptButton");
    // The display takes the count of 4 even though the bank holds 3.
    QCOMPARE(DisplayOf(&screen, 1), QStringLiteral("<消防>\n每题1.5分。\n职工:中等=4;"));

    // Without a difficulty nothing is counted or taken.
    seam().Clear();
    TypeKeys(&screen, "multiPointsEdit", "2");
    TypeKeys(&screen, "multiCountEdit", "1");
    // Without a chosen difficulty the available count cannot be known, so typing a count warns.
    QCOMPARE(seam().Texts(), QStringList{kNoAvailableText});
    Click(&screen, "multiAcceptButton");
    // Accepting then fails for lack of data, and nothing reaches the display.
    QCOMPARE(seam().Texts().last(), kDataMissingText);
    QCOMPARE(DisplayOf(&screen, 2), QString());
}

// Each row names the mode button, the subject to pick (none for all subjects) and the subject
// stored in exampaper.
void TestScreenSetPaper::saveEachMode_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("storedSubject");

    QTest::newRow("one subject") << QByteArray("modeSingleRadioButton") << kFire << kFire;
    QTest::newRow("all subjects") << QByteArray("modeAllRadioButton") << QString() << kNoSubject;
}

void TestScreenSetPaper::saveEachMode() {
    QFETCH(QByteArray, mode);
    QFETCH(QString, subject);
    QFETCH(QString, storedSubject);
    CSetPaper screen;
    screen.show();
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("月考"));
    Click(&screen, mode);
    auto* subjects = Child<QComboBox>(&screen, "subjectComboBox");
    if (subject.isEmpty()) {
        // In all-subjects mode the subject box is disabled and cleared.
        QVERIFY(!subjects->isEnabled());
        QCOMPARE(subjects->currentIndex(), -1);
    } else {
        Pick(&screen, "subjectComboBox", subject);
    }
    Entry(&screen, 1, kWorker, kEasy, "1", "10");  // above the 6 there: warned, kept
    Entry(&screen, 1, kStudent, kEasy, QString(), "2");
    seam().Clear();
    Click(&screen, "saveButton");
    // After the Clear only the saved message remains, so the over-count warning came before the
    // save.
    QCOMPARE(seam().Texts(), QStringList{kPaperSavedText});
    // A saved paper leaves an empty name and display; the subject box is enabled again only in
    // single-subject mode.
    QCOMPARE(TextOf(&screen, "paperNameEdit"), QString());
    QCOMPARE(DisplayOf(&screen, 1), QString());
    QVERIFY(subjects->isEnabled() == !subject.isEmpty());

    const CRecordset rs = Read(kQuestionsDb, "select * from exampaper");
    QCOMPARE(rs.GetRecordCount(), 1);
    QCOMPARE(rs.GetString(QStringLiteral("科目")), storedSubject);
    // The stored group text lists object:difficulty=count pairs; the full score is 12 questions ×
    // 1.0 = 12.0.
    QCOMPARE(rs.GetString(QStringLiteral("判断题")), QStringLiteral("职工:简单=10;学生:简单=2;"));
    QCOMPARE(rs.GetString(QStringLiteral("判断分值")), QStringLiteral("1.0"));
    QCOMPARE(rs.GetString(QStringLiteral("单选题")), QString());
    QCOMPARE(rs.GetString(QStringLiteral("满分")), QStringLiteral("12.0"));
    // The creation time comes from the scoped test clock.
    QCOMPARE(rs.GetString(QStringLiteral("创建时间")), QStringLiteral("2030/05/01 10:00:00"));
    // The seal is checked against the value expected::PaperSeal computes from the same row.
    QCOMPARE(rs.GetString(QStringLiteral("备注")), expected::PaperSeal(rs));
    // The screen stays for the next paper.
    QVERIFY(screen.isVisible());
}

void TestScreenSetPaper::multiSubjectToCompletion() {
    CSetPaper screen;
    screen.show();
    const QString name = QStringLiteral("三科卷");
    TypeKeys(&screen, "paperNameEdit", name);
    Click(&screen, "modeMultiRadioButton");
    Pick(&screen, "subjectComboBox", kSafety);
    Entry(&screen, 0, kWorker, kEasy, "2", "2");
    Entry(&screen, 2, kWorker, kMedium, "3", "1");
    // The first section of a multi-subject paper already writes a testpaper row and asks whether
    // to go on, then locks the name.
    Click(&screen, "saveButton");
    QCOMPARE(seam().Texts(), QStringList{kFirstSectionQuestion});
    QCOMPARE(Count(kQuestionsDb, "select count(*) from testpaper where 名称=?", {name}), qint64(1));
    QVERIFY(!Child<QLineEdit>(&screen, "paperNameEdit")->isEnabled());
    QVERIFY(!Shown(&screen, "clearOptionsButton"));
    QVERIFY(!Shown(&screen, "finishMultiButton"));

    // Leaving is refused while the paper is under way, by button and close box.
    seam().Clear();
    Click(&screen, "backButton");
    screen.close();
    QCOMPARE(seam().Texts(), (QStringList{kMultiUnfinishedText, kMultiUnfinishedText}));
    QVERIFY(screen.isVisible());

    // The next subject takes the points of the first section, locked.
    seam().Clear();
    Pick(&screen, "subjectComboBox", kFire);
    QCOMPARE(TextOf(&screen, "singlePointsEdit"), QStringLiteral("2.0"));
    QVERIFY(Child<QLineEdit>(&screen, "singlePointsEdit")->isReadOnly());
    QCOMPARE(TextOf(&screen, "multiPointsEdit"), QStringLiteral("3.0"));
    // True/false had no entry in the first section, so its points stay free.
    QVERIFY(!Child<QLineEdit>(&screen, "judgePointsEdit")->isReadOnly());
    QVERIFY(seam().Texts().isEmpty());
    Pick(&screen, "subjectComboBox", kSafety);
    // Picking a subject that already has a section is refused with a message.
    QCOMPARE(seam().Texts(), QStringList{kSubjectComposedText});
    Pick(&screen, "subjectComboBox", kFire);
    Entry(&screen, 0, kWorker, kEasy, QString(), "1");
    Entry(&screen, 1, kStudent, kEasy, "1", "4");
    QCOMPARE(DisplayOf(&screen, 0), QStringLiteral("<消防>\n每题2.0分。\n职工:简单=1;"));
    seam().Clear();
    Click(&screen, "saveButton");
    // The question after saving names the number of the section just saved.
    QCOMPARE(seam().Texts(), QStringList{LaterSectionQuestion(2)});
    QVERIFY(Shown(&screen, "finishMultiButton"));

    Pick(&screen, "subjectComboBox", kElectric);
    Entry(&screen, 0, kNewWorker, kEasy, QString(), "2");
    seam().Clear();
    Click(&screen, "saveButton");
    QCOMPARE(seam().Texts(), QStringList{LaterSectionQuestion(3)});

    seam().Clear();
    Click(&screen, "finishMultiButton");
    QCOMPARE(seam().Texts(), QStringList{kMultiFinishedText});
    QVERIFY(Child<QLineEdit>(&screen, "paperNameEdit")->isEnabled());
    QCOMPARE(TextOf(&screen, "paperNameEdit"), QString());
    QVERIFY(!Shown(&screen, "finishMultiButton"));
    QVERIFY(Shown(&screen, "clearOptionsButton"));

    const CRecordset summary = Read(kQuestionsDb, "select * from exampaper where 名称=?", {name});
    QCOMPARE(summary.GetRecordCount(), 1);
    // The summary counts 3 subjects and 2 + 1 + 2 = 5 single-choice questions; the full score is 5
    // × 2 + 1 × 3 + 4 × 1 = 17.0.
    QCOMPARE(summary.GetString(QStringLiteral("单选题")),
             QStringLiteral("单选题包含3个科目,5个题目"));
    QCOMPARE(summary.GetString(QStringLiteral("单选分值")), QStringLiteral("2.0"));
    QCOMPARE(summary.GetString(QStringLiteral("判断分值")), QStringLiteral("1.0"));
    QCOMPARE(summary.GetString(QStringLiteral("满分")), QStringLiteral("17.0"));
    auto conn = Open(kQuestionsDb);
    // The finished paper's draw jobs read back with status Ok.
    QCOMPARE(ReadPaperDrawJobs(*conn, name).status, PaperDrawJobs::Status::Ok);

    // Now the screen may be left for paper management.
    Click(&screen, "backButton");
    QVERIFY(!screen.isVisible());
    QCOMPARE(NextScreenOf(&screen).id, ScreenId::PaperManagement);
}

void TestScreenSetPaper::disagreeingPointsAtCompletion() {
    CSetPaper screen;
    screen.show();
    const QString name = QStringLiteral("两科卷");
    TypeKeys(&screen, "paperNameEdit", name);
    Click(&screen, "modeMultiRadioButton");
    Pick(&screen, "subjectComboBox", kSafety);
    Entry(&screen, 0, kWorker, kEasy, "2", "2");
    Click(&screen, "saveButton");
    // Clearing the display frees the locked points: this section differs.
    Pick(&screen, "subjectComboBox", kFire);
    Entry(&screen, 0, kWorker, kEasy, QString(), "1");
    Click(&screen, "singleClearDisplayButton");
    // This section's single-choice points become 3 instead of the first section's 2.
    Entry(&screen, 0, kWorker, kEasy, "3", "1");
    Click(&screen, "saveButton");
    seam().Clear();
    Click(&screen, "finishMultiButton");
    // Disagreeing points are reported, the paper is still finished, the shared points stay empty
    // and the full score is 2 × 2 + 1 × 3 = 7.0.
    QCOMPARE(seam().Texts(), (QStringList{QStringLiteral("单选分值不统一！"), kMultiFinishedText}));
    const CRecordset summary = Read(kQuestionsDb, "select * from exampaper where 名称=?", {name});
    QCOMPARE(summary.GetString(QStringLiteral("单选分值")), QString());
    QCOMPARE(summary.GetString(QStringLiteral("满分")), QStringLiteral("7.0"));
}

void TestScreenSetPaper::abandonment_data() {
    // How many sections are saved and continued before the save whose question is declined.
    QTest::addColumn<int>("sectionsBefore");
    QTest::newRow("before the first section") << 0;
    QTest::newRow("after the second section") << 1;
}

void TestScreenSetPaper::abandonment() {
    QFETCH(int, sectionsBefore);
    // Another multi-subject paper already stored must come through the abandonment untouched.
    AddPaper(Paper(QStringLiteral("别的卷"), kModeMultiSubject, kSafety,
                   Group(kWorker, kEasy, 1, 1), {}, {}),
             kSectionTable);
    const QStringList before = Dump(kQuestionsDb, {kPaperTable, kSectionTable});
    CSetPaper screen;
    screen.show();
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("半途卷"));
    Click(&screen, "modeMultiRadioButton");
    const QString subjects[] = {kSafety, kFire};
    for (int section = 0; section <= sectionsBefore; ++section) {
        Pick(&screen, "subjectComboBox", subjects[section]);
        Entry(&screen, 0, kWorker, kEasy, "2", "1");
        // The seam answers yes for each earlier section and no at the last save, which abandons
        // the paper.
        seam().answers = {section < sectionsBefore};
        Click(&screen, "saveButton");
    }
    // The paper and section tables match their earlier dump, so nothing of the abandoned paper
    // remains.
    QCOMPARE(Dump(kQuestionsDb, {kPaperTable, kSectionTable}), before);
    QCOMPARE(TextOf(&screen, "paperNameEdit"), QString());
    QVERIFY(Child<QLineEdit>(&screen, "paperNameEdit")->isEnabled());
    QVERIFY(Shown(&screen, "clearOptionsButton"));
    QVERIFY(!Shown(&screen, "finishMultiButton"));
    QCOMPARE(DisplayOf(&screen, 0), QString());
    seam().Clear();
    Click(&screen, "backButton");
    // With no paper under way, leaving gives no warning.
    QVERIFY(seam().Texts().isEmpty());
    QCOMPARE(NextScreenOf(&screen).id, ScreenId::PaperManagement);
}

void TestScreenSetPaper::clearOptionsAndNameEdit() {
    CSetPaper screen;
    screen.show();
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("卷"));
    Click(&screen, "modeAllRadioButton");
    Entry(&screen, 0, kWorker, kEasy, "2", "1");
    // In all-subjects mode the display has no <subject> heading line.
    QCOMPARE(DisplayOf(&screen, 0), QStringLiteral("每题2.0分。\n职工:简单=1;"));
    Click(&screen, "showTotalsButton");
    // Editing the name starts over.
    Keys(Child<QLineEdit>(&screen, "paperNameEdit"), QStringLiteral("二"));
    // The display, totals and points of the earlier entry are all cleared.
    QCOMPARE(DisplayOf(&screen, 0), QString());
    QCOMPARE(TextOf(&screen, "totalCountEdit"), QString());
    QCOMPARE(TextOf(&screen, "singlePointsEdit"), QString());
    Entry(&screen, 0, kWorker, kEasy, "2", "1");
    // Clearing options also resets the name, the mode back to single subject and the subject box.
    Click(&screen, "clearOptionsButton");
    QCOMPARE(TextOf(&screen, "paperNameEdit"), QString());
    QVERIFY(Child<QRadioButton>(&screen, "modeSingleRadioButton")->isChecked());
    QVERIFY(Child<QComboBox>(&screen, "subjectComboBox")->isEnabled());
    QCOMPARE(DisplayOf(&screen, 0), QString());
}

void TestScreenSetPaper::keyboardAndNames() {
    CSetPaper screen;
    screen.show();
    int controls = 0;
    // KeyboardGaps lists the controls that cannot be reached by keyboard or lack names; an empty
    // join means none, and controls reports how many were checked.
    QCOMPARE(KeyboardGaps(&screen, &controls).join(QStringLiteral(", ")), QString());
    QVERIFY(controls > 40);
    // The display areas can be reached and read as well.
    for (const char* display : {"singleDisplayEdit", "judgeDisplayEdit", "multiDisplayEdit"}) {
        auto* area = Child<QWidget>(&screen, display);
        QVERIFY(!area->accessibleName().isEmpty() && (area->focusPolicy() & Qt::TabFocus));
    }
    // The screen fits a 1366 × 768 display with its frame.
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768 - 60);
}

void TestScreenSetPaper::screenshots() {
    // Mid-composition of a multi-subject paper: the second subject with
    // several object entries per display.
    CSetPaper screen;
    screen.show();
    TypeKeys(&screen, "paperNameEdit", QStringLiteral("2030年春季安全综合考试"));
    Click(&screen, "modeMultiRadioButton");
    Pick(&screen, "subjectComboBox", kSafety);
    Entry(&screen, 0, kWorker, kEasy, "2", "2");
    Click(&screen, "saveButton");
    Pick(&screen, "subjectComboBox", kFire);
    Entry(&screen, 0, kWorker, kEasy, QString(), "5");
    Entry(&screen, 0, kWorker, kMedium, QString(), "3");
    Entry(&screen, 0, kNewWorker, kEasy, QString(), "2");
    Entry(&screen, 0, kStudent, kEasy, QString(), "4");
    Entry(&screen, 1, kWorker, kEasy, "1.5", "6");
    Entry(&screen, 1, kNewWorker, kEasy, QString(), "2");
    Entry(&screen, 2, kWorker, kMedium, "3", "2");
    Pick(&screen, "objectComboBox", kStudent);
    Pick(&screen, "multiDifficultyComboBox", kEasy);
    TypeKeys(&screen, "multiCountEdit", "3");
    Click(&screen, "showTotalsButton");
    // Four newlines: the subject heading, the points line and one line each for 职工, 新职工 and 学生.
    QCOMPARE(DisplayOf(&screen, 0).count(QLatin1Char('\n')), 4);
    SaveForViewing(&screen, QStringLiteral("setpaper_multi.png"));
    // The full desktop image is written only when this environment variable names a folder.
    const QString folder = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QImage desktop(1366, 768, QImage::Format_RGB32);
        desktop.fill(QColor(40, 60, 90));
        QPainter painter(&desktop);
        // The screen grab is centred on a 1366 × 768 background, with the bottom 40 pixels left
        // out of the vertical centring.
        painter.drawPixmap((1366 - screen.width()) / 2, (768 - 40 - screen.height()) / 2,
                           screen.grab());
        painter.end();
        desktop.save(folder + QStringLiteral("/setpaper_1366x768.png"));
    }
}

QTEST_MAIN(TestScreenSetPaper)
#include "test_screen_setpaper.moc"
