// Composing papers without widgets: counting the bank, saving a paper or
// section with its refusals, the sealed texts, the points a multi-subject
// paper is held to, and sections left behind by a broken-off composition.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "papers/paper_composition.h"
#include "papers/paper_display.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"
#include "scripted_seam.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Subject and object texts shared by the bank rows, papers and displays below. 职工 is also
// contained in 新职工, which the counting and entry cases use to check that objects are compared
// whole.
const QString kSafety = QStringLiteral("安全");
const QString kFire = QStringLiteral("消防");
const QString kWorker = QStringLiteral("职工");

// Builds a display in the layout the composition screen writes: an optional "<subject>" head line,
// the points line, then one CRLF-led line per rule entry, each ending in ';'. For example,
// DisplayText(kSafety, "2.0", "职工:简单=3;学生:简单=2;") gives "<安全>\r\n每题2.0分。\r\n职工:简单=3;\r\n学生:简单=2;".
QString DisplayText(const QString& subject, const QString& points, const QString& rule) {
    // A null subject leaves the head out entirely, as an all-subjects display has none. An empty
    // but non-null subject would still give a "<>" head.
    QString display =
        subject.isNull() ? QString() : QLatin1Char('<') + subject + QStringLiteral(">\r\n");
    display += QStringLiteral("每题") + points + QStringLiteral("分。");
    // Splitting drops the empty piece after the final ';', and each entry gets its ';' back. So a
    // rule with or without a trailing ';' yields the same lines.
    for (const QString& entry : rule.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        display += QStringLiteral("\r\n") + entry + QLatin1Char(';');
    }
    return display;
}

// Bundles the inputs of one save. The tests set pending true only for a multi-subject section
// saved after another section of the same paper.
SaveInputs Inputs(const QString& name, const QString& mode, const QString& subject,
                  const std::array<QString, 3>& displays, bool pending = false) {
    return SaveInputs{name, mode, subject, displays, pending};
}

}  // namespace

// Each slot runs against a fresh temporary installation and a scripted seam. The seam records
// every text shown and plays back the scripted yes/no answers.
class TestPaperComposition : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countAvailable_data();
    void countAvailable();
    void save_data();
    void save();
    void storedTexts();
    void multiSubject();
    void prefill();
    void prefillStopsAtTheFirstDisagreement_data();
    void prefillStopsAtTheFirstDisagreement();
    void leftoverSections();
    void failedSaveWritesNothing();

private:
    // Valid only between init and cleanup. The first dereference reaches the scoped holder, the
    // second the seam it exposes.
    ScriptedSeam& seam() { return **m_seam; }
    std::unique_ptr<TempInstallation> m_installation;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
};

// The installation is checked before the seam is made, so a broken installation stops the test
// before any seam exists.
void TestPaperComposition::init() {
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

// Torn down in the reverse of init's order, so no test sees another's rows or scripted answers.
void TestPaperComposition::cleanup() {
    m_seam.reset();
    m_installation.reset();
}

// The available column is the text CountAvailable returns. A null string means it did not count
// because a needed choice is missing; "0" means it counted and found nothing.
void TestPaperComposition::countAvailable_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("difficulty");
    QTest::addColumn<QString>("available");

    // 安全/职工/简单 single choice holds 3 in the bank below. The 4 hard questions, the 1 for 新职工 and
    // the 6 true/false questions all sit in other rows.
    QTest::newRow("one subject") << kModeSingleSubject << kSafety << kWorker << kEasy << "3";
    QTest::newRow("several subjects") << kModeMultiSubject << kFire << kWorker << kEasy << "2";
    // All subjects adds 安全's 3 and 消防's 2 to get 5, whatever subject is passed.
    QTest::newRow("all subjects ignore the subject")
        << kModeAllSubjects << kSafety << kWorker << kEasy << "5";
    // Single-subject mode without a subject gives a null text rather than a count.
    QTest::newRow("no subject chosen")
        << kModeSingleSubject << QString() << kWorker << kEasy << QString();
    QTest::newRow("all subjects, no subject needed")
        << kModeAllSubjects << QString() << kWorker << kEasy << "5";
    QTest::newRow("no object") << kModeAllSubjects << QString() << QString() << kEasy << QString();
    QTest::newRow("no difficulty")
        << kModeSingleSubject << kSafety << kWorker << QString() << QString();
    // The bank's 较难 is another text than the composition's 困难.
    QTest::newRow("较难 is not 困难")
        << kModeSingleSubject << kSafety << kWorker << kPaperHard << "0";
    // 新职工 matches only its own row of 1, not the 职工 rows, and 职工 above did not pick up this row
    // either.
    QTest::newRow("a name inside another")
        << kModeSingleSubject << kSafety << QStringLiteral("新职工") << kEasy << "1";
}

void TestPaperComposition::countAvailable() {
    QFETCH(QString, mode);
    QFETCH(QString, subject);
    QFETCH(QString, object);
    QFETCH(QString, difficulty);
    QFETCH(QString, available);
    // Every bank row is single choice except the last, so the 6 true/false questions must never be
    // counted under kSingleChoice.
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 3, QString()});
    AddBank({kFire, kSingleChoice, kWorker, kEasy, 2, QString()});
    AddBank({kSafety, kSingleChoice, kWorker, kBankHard, 4, QString()});
    AddBank({kSafety, kSingleChoice, QStringLiteral("新职工"), kEasy, 1, QString()});
    AddBank({kSafety, kTrueFalse, kWorker, kEasy, 6, QString()});
    auto conn = Open(kQuestionsDb);
    QCOMPARE(CountAvailable(*conn, mode, kSingleChoice, subject, object, difficulty), available);
}

// Each row gives the one text SavePaper must show and whether the paper tables may change at all.
void TestPaperComposition::save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("displays");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");

    // The single-choice display most rows use: 10 questions at 2.0 points under 安全.
    const QString single = DisplayText(kSafety, "2.0", "职工:中等=3,简单=5;学生:简单=2;");
    QTest::newRow("no name") << QString() << kModeSingleSubject << kSafety
                             << QStringList{single, QString(), QString()} << kNoPaperNameText
                             << false;
    // A true/false display under 消防 beside a single-choice one under 安全 is refused, since all
    // displays of one paper must share a subject.
    QTest::newRow("subjects of the displays differ")
        << "试卷甲" << kModeSingleSubject << kSafety
        << QStringList{single, DisplayText(kFire, "1.0", "职工:简单=1;"), QString()}
        << kDisplaySubjectsDifferText << false;
    QTest::newRow("no entries") << "试卷甲" << kModeSingleSubject << kSafety
                                << QStringList{QString(), QString(), QString()} << kNoPaperDataText
                                << false;
    // 安全试卷 and 综合试卷 come from AddStandardBankAndPapers. The second row shows that the name clash
    // is found even when the new paper's mode is all subjects.
    QTest::newRow("name of an existing paper")
        << "安全试卷" << kModeSingleSubject << kSafety << QStringList{single, QString(), QString()}
        << kPaperNameExistsText << false;
    QTest::newRow("name of a multi-subject paper")
        << "综合试卷" << kModeAllSubjects << QString()
        << QStringList{QString(), DisplayText(QString(), "1.0", "职工:简单=2;"), QString()}
        << kPaperNameExistsText << false;
    QTest::newRow("one subject") << "试卷甲" << kModeSingleSubject << kSafety
                                 << QStringList{single, QString(), QString()} << kPaperSavedText
                                 << true;
    // A paper with only a true/false display is enough; the single-choice slot may stay empty.
    QTest::newRow("only true/false")
        << "试卷乙" << kModeSingleSubject << kFire
        << QStringList{QString(), DisplayText(kFire, "1.5", "职工:简单=3;"), QString()}
        << kPaperSavedText << true;
    // All-subjects displays carry no head, and the empty middle slot may sit between two filled
    // types.
    QTest::newRow("all subjects") << "试卷丙" << kModeAllSubjects << QString()
                                  << QStringList{DisplayText(QString(), "2.0", "职工:简单=5;"),
                                                 QString(),
                                                 DisplayText(QString(), "3.0", "职工:简单=1;")}
                                  << kPaperSavedText << true;
    // 残卷 exists only as a section in testpaper, added in save(), and does not block a paper of
    // that name.
    QTest::newRow("a name only sections have")
        << "残卷" << kModeSingleSubject << kSafety << QStringList{single, QString(), QString()}
        << kPaperSavedText << true;
}

void TestPaperComposition::save() {
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QFETCH(QString, subject);
    QFETCH(QStringList, displays);
    QFETCH(QString, message);
    QFETCH(bool, written);
    AddStandardBankAndPapers();
    // A leftover multi-subject section named 残卷, so the tables hold sections as well as papers
    // when the save runs.
    AddPaper(Paper(QStringLiteral("残卷"), kModeMultiSubject, kSafety, Group(kWorker, kEasy, 1, 2),
                   {}, {}),
             kSectionTable);
    // The snapshot is taken after all setup, so a refused row can prove both tables are untouched.
    const QStringList before = Dump(kQuestionsDb, {kPaperTable, kSectionTable});

    auto conn = Open(kQuestionsDb);
    const SaveResult result = SavePaper(
        *conn, Inputs(name, mode, subject, {displays[0], displays[1], displays[2]}), TestNow());
    // Exactly one text is shown per save, whether it is refused or written.
    QCOMPARE(seam().Texts(), QStringList{message});
    QCOMPARE(result.outcome, written ? SaveOutcome::Saved : SaveOutcome::Refused);
    if (!written) {
        QCOMPARE(Dump(kQuestionsDb, {kPaperTable, kSectionTable}), before);
        return;
    }
    // Filtering on both name and mode finds only the new row.
    const CRecordset rs = conn->Query(
        QStringLiteral("select * from exampaper where 名称=? and 科目选项=?"), {name, mode});
    QCOMPARE(rs.GetRecordCount(), 1);
    QCOMPARE(rs.GetInt(QStringLiteral("编号")), qint64(3));  // after the two papers there
    // An all-subjects paper stores kNoSubject in 科目, yet ReadPaperDrawJobs below reports
    // kAnySubject for it.
    QCOMPARE(rs.GetString(QStringLiteral("科目")), mode == kModeAllSubjects ? kNoSubject : subject);
    // For each of the three types, the stored rule and points must equal what ParseDisplay reads
    // from the same display. The type's count column must equal the total of the rule's entries.
    for (int type = 0; type < 3; ++type) {
        const DisplayContent content = ParseDisplay(displays[type]);
        QCOMPARE(rs.GetString(kQuestionTypes[type]), content.rule);
        QCOMPARE(rs.GetString(kPointsColumns[type]), content.points);
        QCOMPARE(rs.GetInt(kQuestionTypes[type] == kSingleChoice ? QStringLiteral("单选题数")
                           : kQuestionTypes[type] == kTrueFalse  ? QStringLiteral("判断题数")
                                                                 : QStringLiteral("多选题数")),
                 qint64(RuleQuestionCount(content.entries)));
    }
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from testpaper")), qint64(3));
    // The road reads it back with its seal intact.
    const PaperDrawJobs jobs = ReadPaperDrawJobs(*conn, name);
    QCOMPARE(jobs.status, PaperDrawJobs::Status::Ok);
    // A saved single or all-subjects paper reads back as exactly one draw job, whose subject
    // depends on the mode.
    QCOMPARE(jobs.jobs.size(), size_t(1));
    QCOMPARE(jobs.jobs[0].subject, mode == kModeAllSubjects ? kAnySubject : subject);
}

// Worked totals: single choice has 3 + 5 + 2 = 10 questions at 2.5, giving 25.0; true/false has 3
// at 0.1, giving 0.3. So 满分 is 25.3 and 总题数 is 13, while the empty multiple-choice display leaves
// its points empty and its count 0.
void TestPaperComposition::storedTexts() {
    auto conn = Open(kQuestionsDb);
    // A fixed time, so the stored creation time can be compared as "yyyy/MM/dd hh:mm:ss" with
    // zero-padded fields.
    const QDateTime now(QDate(2030, 5, 1), QTime(8, 7, 6));
    const SaveResult result =
        SavePaper(*conn,
                  Inputs("格式", kModeSingleSubject, kSafety,
                         {DisplayText(kSafety, "2.5", "职工:中等=3,简单=5;学生:简单=2;"),
                          DisplayText(kSafety, "0.1", "职工:简单=3;"), QString()}),
                  now);
    QCOMPARE(result.outcome, SaveOutcome::Saved);
    const CRecordset rs = conn->Query(QStringLiteral("select * from exampaper"));
    QCOMPARE(rs.GetString(QStringLiteral("满分")), QStringLiteral("25.3"));
    QCOMPARE(rs.GetString(QStringLiteral("总题数")), QStringLiteral("13"));
    QCOMPARE(rs.GetString(QStringLiteral("创建时间")), QStringLiteral("2030/05/01 08:07:06"));
    QCOMPARE(rs.GetString(QStringLiteral("单选分值")), QStringLiteral("2.5"));
    QCOMPARE(rs.GetString(QStringLiteral("判断分值")), QStringLiteral("0.1"));
    QCOMPARE(rs.GetDouble(QStringLiteral("单选总分")), 25.0);
    // QCOMPARE on doubles is fuzzy, so 3 × 0.1 need only come out close to 0.3.
    QCOMPARE(rs.GetDouble(QStringLiteral("判断总分")), 0.3);
    QCOMPARE(rs.GetString(QStringLiteral("多选分值")), QString());
    QCOMPARE(rs.GetInt(QStringLiteral("多选题数")), qint64(0));
    // The 备注 seal is recomputed from the row itself by the expected helper, so a change to any
    // sealed column makes this check fail.
    QCOMPARE(rs.GetString(QStringLiteral("备注")), expected::PaperSeal(rs));
}

// Walks one multi-subject paper through a declined first save, two sections and completion, then
// abandons a second paper after its second section.
void TestPaperComposition::multiSubject() {
    AddStandardBankAndPapers();
    auto conn = Open(kQuestionsDb);
    const QString name = QStringLiteral("三科");
    // 安全 section: 2 single choice at 2.0 and 1 multiple choice at 3.0. 消防 section: 1 single choice
    // at 2.0 and 4 true/false at 1.0.
    const std::array<QString, 3> safety = {DisplayText(kSafety, "2.0", "职工:简单=2;"), QString(),
                                           DisplayText(kSafety, "3.0", "职工:简单=1;")};
    const std::array<QString, 3> fire = {DisplayText(kFire, "2.0", "职工:简单=1;"),
                                         DisplayText(kFire, "1.0", "职工:简单=4;"), QString()};

    // "否" before the first section writes nothing.
    seam().answers = {false};
    // The declined question is shown under the reminder title, and testpaper gains no row named
    // 三科.
    QCOMPARE(SavePaper(*conn, Inputs(name, kModeMultiSubject, kSafety, safety), TestNow()).outcome,
             SaveOutcome::FirstDeclined);
    QCOMPARE(seam().Texts(), QStringList{kFirstSectionQuestion});
    QCOMPARE(seam().Last()->title, kReminderTitle);
    QCOMPARE(Count(kQuestionsDb, "select count(*) from testpaper where 名称=?", {name}), qint64(0));

    seam().Clear();
    // After Clear the first section is taken as section 1. The 消防 call, marked pending, becomes
    // section 2.
    SaveResult result =
        SavePaper(*conn, Inputs(name, kModeMultiSubject, kSafety, safety), TestNow());
    QCOMPARE(result.outcome, SaveOutcome::SectionSaved);
    QCOMPARE(result.section, 1);
    result = SavePaper(*conn, Inputs(name, kModeMultiSubject, kFire, fire, true), TestNow());
    QCOMPARE(result.outcome, SaveOutcome::SectionSaved);
    QCOMPARE(result.section, 2);
    // The first section asks kFirstSectionQuestion and later sections ask the numbered question,
    // spelled out below for section 2.
    QCOMPARE(seam().Texts(), (QStringList{kFirstSectionQuestion, LaterSectionQuestion(2)}));
    QCOMPARE(LaterSectionQuestion(2),
             QStringLiteral("多科第2个科目组卷成功，是否继续？\n继续组卷请按'是'，放弃组卷请按'否'"
                            "；\n完成组卷按'是'后再请按“多科完成”。"));
    // Once 消防 is saved as a pending section, SubjectComposed reports it as taken, while 电工, never
    // saved, is not.
    QVERIFY(SubjectComposed(*conn, name, kFire, true));
    QVERIFY(!SubjectComposed(*conn, name, QStringLiteral("电工"), true));

    // Sections 3 and 4 of testpaper; the summary is exampaper row 3.
    seam().Clear();
    QStringList said;
    // FinishMultiSubject collects its messages in said and reports success by its return value.
    QVERIFY(FinishMultiSubject(*conn, name, TestNow(), &said));
    QCOMPARE(said, QStringList{kMultiFinishedText});
    const CRecordset summary =
        conn->Query(QStringLiteral("select * from exampaper where 名称=?"), {name});
    // 满分 13.0 is 3 single choice at 2.0 (6.0), plus 4 true/false at 1.0 (4.0), plus 1 multiple
    // choice at 3.0 (3.0). 单选分值 is 2.0 because both sections agree on it.
    QCOMPARE(summary.GetInt(QStringLiteral("编号")), qint64(3));
    QCOMPARE(summary.GetString(QStringLiteral("科目")), kVariousSubjects);
    QCOMPARE(summary.GetString(QStringLiteral("单选题")),
             QStringLiteral("单选题包含2个科目,3个题目"));
    QCOMPARE(summary.GetString(QStringLiteral("判断题")),
             QStringLiteral("判断题包含2个科目,4个题目"));
    QCOMPARE(summary.GetString(QStringLiteral("多选题")),
             QStringLiteral("多选题包含2个科目,1个题目"));
    QCOMPARE(summary.GetString(QStringLiteral("单选分值")), QStringLiteral("2.0"));
    QCOMPARE(summary.GetString(QStringLiteral("满分")), QStringLiteral("13.0"));
    // The summary row has no seal, unlike the single paper's 备注 in storedTexts.
    QVERIFY(summary.IsNull(QStringLiteral("备注")));
    const PaperDrawJobs jobs = ReadPaperDrawJobs(*conn, name);
    QCOMPARE(jobs.status, PaperDrawJobs::Status::Ok);
    // One draw job per section.
    QCOMPARE(jobs.jobs.size(), size_t(2));

    // A further paper: "否" after its second section deletes both sections.
    seam().Clear();
    const QString other = QStringLiteral("两科");
    // 两科's first section is saved normally; the decline is scripted only for its second section.
    QCOMPARE(SavePaper(*conn, Inputs(other, kModeMultiSubject, kSafety, safety), TestNow()).outcome,
             SaveOutcome::SectionSaved);
    seam().answers = {false};
    QCOMPARE(
        SavePaper(*conn, Inputs(other, kModeMultiSubject, kFire, fire, true), TestNow()).outcome,
        SaveOutcome::MultiAbandoned);
    QCOMPARE(Count(kQuestionsDb, "select count(*) from testpaper where 名称=?", {other}),
             qint64(0));
    // The highest 编号 is still 4, so none of 两科's sections remain beside 三科's.
    QCOMPARE(Count(kQuestionsDb, "select max(编号) from testpaper"), qint64(4));
}

// An empty points text means PrefillPoints leaves that type's edit empty. Locked shows which types
// the screen fixes, and the warning names only the first disagreeing type.
void TestPaperComposition::prefillStopsAtTheFirstDisagreement_data() {
    // Points of single choice, true/false and multiple choice in each of two
    // sections; 0 leaves the type out of the section.
    QTest::addColumn<QList<double>>("first");
    QTest::addColumn<QList<double>>("second");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QList<bool>>("locked");
    QTest::addColumn<QString>("warning");
    QTest::newRow("all agree") << QList<double>{2, 1, 3} << QList<double>{2, 1, 3}
                               << QStringList{"2.0", "1.0", "3.0"} << QList<bool>{true, true, true}
                               << QString();
    // 单选题 disagrees (2 against 2.5), so its points are empty but it stays locked. The two later
    // types are neither filled nor locked even though they agree.
    QTest::newRow("the first type disagrees: nothing after it")
        << QList<double>{2, 1, 3} << QList<double>{2.5, 1, 3} << QStringList{"", "", ""}
        << QList<bool>{true, false, false} << QStringLiteral("单选题分值不统一！");
    QTest::newRow("the middle type disagrees")
        << QList<double>{2, 1, 3} << QList<double>{2, 1.5, 3} << QStringList{"2.0", "", ""}
        << QList<bool>{true, true, false} << QStringLiteral("判断题分值不统一！");
    // A type present in only one section takes that section's points. A 0 in the other section
    // means no question of that type, so nothing disagrees.
    QTest::newRow("a type in one section only")
        << QList<double>{0, 1, 3} << QList<double>{2, 0, 3} << QStringList{"2.0", "1.0", "3.0"}
        << QList<bool>{true, true, true} << QString();
}

void TestPaperComposition::prefillStopsAtTheFirstDisagreement() {
    QFETCH(QList<double>, first);
    QFETCH(QList<double>, second);
    QFETCH(QStringList, points);
    QFETCH(QList<bool>, locked);
    QFETCH(QString, warning);
    const QString name = QStringLiteral("两科");
    // Adds one section of 两科 per call. Each type with points above 0 gets one 职工/简单 question; a
    // type with 0 gets none.
    const auto section = [&name](const QString& subject, const QList<double>& perType) {
        const auto group = [&perType](int type) {
            return Group(kWorker, kEasy, perType[type] > 0 ? 1 : 0, perType[type]);
        };
        AddPaper(Paper(name, kModeMultiSubject, subject, group(0), group(1), group(2)),
                 kSectionTable);
    };
    section(kSafety, first);
    section(kFire, second);
    // The true argument treats the sections as a composition under way. leftoverSections shows
    // that with false the same sections lock nothing.
    const PointsPrefill prefill = PrefillPoints(*Open(kQuestionsDb), name, true);
    for (int type = 0; type < 3; ++type) {
        QCOMPARE(prefill.points[size_t(type)], points[type]);
        QCOMPARE(prefill.locked[size_t(type)], locked[type]);
    }
    QCOMPARE(prefill.warning, warning);
    // Only the screen shows the warning.
    QVERIFY(seam().shown.empty());
}

// Multiple choice disagrees (3.0 against 4.0) as the last type, so the earlier two are filled and
// all three are locked. 判断 comes only from 消防 at 1.0.
void TestPaperComposition::prefill() {
    const QString name = QStringLiteral("三科");
    AddPaper(Paper(name, kModeMultiSubject, kSafety, Group(kWorker, kEasy, 1, 2.0), {},
                   Group(kWorker, kEasy, 1, 3.0)),
             kSectionTable);
    AddPaper(Paper(name, kModeMultiSubject, kFire, Group(kWorker, kEasy, 2, 2.0),
                   Group(kWorker, kEasy, 1, 1.0), Group(kWorker, kEasy, 1, 4.0)),
             kSectionTable);
    auto conn = Open(kQuestionsDb);

    PointsPrefill prefill = PrefillPoints(*conn, name, true);
    QCOMPARE(prefill.points[0], QStringLiteral("2.0"));
    QCOMPARE(prefill.points[1], QStringLiteral("1.0"));
    QVERIFY(prefill.locked[0] && prefill.locked[1] && prefill.locked[2]);
    QCOMPARE(prefill.points[2], QString());
    QCOMPARE(prefill.warning, QStringLiteral("多选题分值不统一！"));

    // A null name and a name with no sections both leave the screen unlocked.
    QCOMPARE(PrefillPoints(*conn, QString(), true).locked[0], false);
    QCOMPARE(PrefillPoints(*conn, QStringLiteral("新卷"), true).locked[0], false);

    // At completion the disagreeing column is named and left empty.
    QStringList said;
    QVERIFY(FinishMultiSubject(*conn, name, TestNow(), &said));
    // The disagreement is reported under the column name 多选分值, before the finished text.
    QCOMPARE(said, (QStringList{QStringLiteral("多选分值不统一！"), kMultiFinishedText}));
    const CRecordset summary = conn->Query(QStringLiteral("select * from exampaper"));
    QCOMPARE(summary.GetString(QStringLiteral("多选分值")), QString());
    QCOMPARE(summary.GetString(QStringLiteral("判断分值")), QStringLiteral("1.0"));
}

void TestPaperComposition::leftoverSections() {
    // The program ended while 三科 was under way: two sections, no summary.
    const QString name = QStringLiteral("三科");
    // 其他's sections surround 三科's in insertion order, so the removal must pick rows by name and
    // leave both 其他 rows.
    AddPaper(Paper(QStringLiteral("其他"), kModeMultiSubject, kSafety,
                   Group(kWorker, kEasy, 1, 1.0), {}, {}),
             kSectionTable);
    AddPaper(Paper(name, kModeMultiSubject, kSafety, Group(kWorker, kEasy, 1, 5.0), {}, {}),
             kSectionTable);
    AddPaper(Paper(name, kModeMultiSubject, kFire, Group(kWorker, kEasy, 1, 5.0), {}, {}),
             kSectionTable);
    AddPaper(Paper(QStringLiteral("其他"), kModeMultiSubject, kFire, Group(kWorker, kEasy, 1, 1.0),
                   {}, {}),
             kSectionTable);
    auto conn = Open(kQuestionsDb);

    // They are not a paper: nothing is locked, no subject is taken ...
    QCOMPARE(LiveSectionCount(*conn, name, false), 0);
    // With false as the last argument, the leftover sections neither lock the points nor mark 安全
    // as taken.
    QCOMPARE(PrefillPoints(*conn, name, false).locked[0], false);
    QVERIFY(!SubjectComposed(*conn, name, kSafety, false));

    // ... a new composition starts at its first section and removes them.
    const SaveResult result =
        SavePaper(*conn,
                  Inputs(name, kModeMultiSubject, kSafety,
                         {DisplayText(kSafety, "2.0", "职工:简单=1;"), QString(), QString()}),
                  TestNow());
    // The save counts as a new composition: section 1 and the first-section question, not a
    // continuation as section 3.
    QCOMPARE(result.outcome, SaveOutcome::SectionSaved);
    QCOMPARE(result.section, 1);
    QCOMPARE(seam().Texts(), QStringList{kFirstSectionQuestion});
    const CRecordset rs = conn->Query(
        QStringLiteral("select 名称, 科目, 单选分值, 编号 from testpaper order by rowid"));
    // Three rows remain: the two 其他 sections and the new 三科 section at 2.0. So both leftover 三科
    // rows were removed.
    QCOMPARE(rs.GetRecordCount(), 3);
    QCOMPARE(rs.At(0, 0).toString(), QStringLiteral("其他"));
    QCOMPARE(rs.At(1, 0).toString(), QStringLiteral("其他"));
    QCOMPARE(rs.At(2, 0).toString(), name);
    QCOMPARE(rs.At(2, 2).toString(), QStringLiteral("2.0"));
    // 编号 is expected to run 1, 2, 3 in row order after the removal and the new insert.
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(rs.At(row, 3).toInt(), row + 1);
    }
}

// The trigger aborts every insert into testpaper, so the new 消防 section cannot be written.
void TestPaperComposition::failedSaveWritesNothing() {
    const QString name = QStringLiteral("三科");
    AddPaper(Paper(name, kModeMultiSubject, kSafety, Group(kWorker, kEasy, 1, 5.0), {}, {}),
             kSectionTable);
    // The new section cannot be written: the leftover stays as well.
    QVERIFY(Exec(kQuestionsDb,
                 "create trigger no_sections before insert on testpaper begin "
                 "select raise(abort, 'refused'); end"));
    // The snapshot includes the leftover section and is taken after the trigger is in place.
    const QStringList before = Dump(kQuestionsDb, {kPaperTable, kSectionTable});
    auto conn = Open(kQuestionsDb);
    const SaveResult result =
        SavePaper(*conn,
                  Inputs(name, kModeMultiSubject, kFire,
                         {DisplayText(kFire, "2.0", "职工:简单=1;"), QString(), QString()}),
                  TestNow());
    QCOMPARE(result.outcome, SaveOutcome::Failed);
    // The first-section question is still asked, so the failure arises on writing, and its text
    // follows.
    QCOMPARE(seam().Texts(), (QStringList{kFirstSectionQuestion, kPaperSaveFailedText}));
    // Both tables match the snapshot, so the leftover 三科 section, which a new composition would
    // remove, is still there after the failed write.
    QCOMPARE(Dump(kQuestionsDb, {kPaperTable, kSectionTable}), before);
}

QTEST_GUILESS_MAIN(TestPaperComposition)
#include "test_paper_composition.moc"
