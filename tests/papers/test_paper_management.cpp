// Paper management without widgets: the list and detail texts of each kind
// of paper, and deleting papers with both renumberings in one transaction.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "fixtures.h"
#include "papers/paper_management.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"
#include "scripted_seam.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Checks how stored papers are listed, described and deleted, working straight on the question
// database with no widgets. Each test gets a fresh temporary installation and a scripted seam,
// adds papers through the fixtures, then calls LoadPaperList, ReadPaperDetails or DeletePaper on
// one open connection. Results are read back row by row in insertion order, so every renumbering
// is seen against the order the rows were added. Deleting a multi-subject paper has to change both
// the paper table and its section table. The trigger cases check that a failure in any step leaves
// both tables exactly as before.
const QString kWorker = QStringLiteral("职工");

// One worker question of the easy level worth 1 point, so the paper has no rows in the section
// table.
void AddSingle(const QString& name) {
    AddPaper(Paper(name, kModeSingleSubject, QStringLiteral("安全"), Group(kWorker, kEasy, 1, 1),
                   {}, {}));
}

// One section row per call, one question worth 2 points; several calls with the same name make one
// multi-subject paper.
void AddSection(const QString& name, const QString& subject) {
    AddPaper(Paper(name, kModeMultiSubject, subject, Group(kWorker, kEasy, 1, 2), {}, {}),
             kSectionTable);
}

// Adds to the paper table the summary row for the sections already stored under this name, stamped
// with the test's current time; a non-positive result fails the test.
void AddSummary(const QString& name) {
    auto conn = Open(kQuestionsDb);
    QVERIFY(AppendMultiSubjectSummary(*conn, name, PaperTimeText(TestNow())) > 0);
}

// "名称:编号" of every row of a paper table, in table order.
QStringList NamesAndNumbers(const QString& table) {
    QStringList rows;
    // Rows come back in rowid order, which is insertion order, so a renumbering shows as changed
    // numbers on rows that have not moved.
    const CRecordset rs =
        Read(kQuestionsDb, QStringLiteral("select 名称, 编号 from %1 order by rowid").arg(table));
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        rows << rs.At(row, 0).toString() + QLatin1Char(':') + rs.At(row, 1).toString();
    }
    return rows;
}

}  // namespace

class TestPaperManagement : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listAndDetails_data();
    void listAndDetails();
    void deleteSecondOfFive();
    void deleteMultiSubject_data();
    void deleteMultiSubject();
    void failedDeletionKeepsEverything_data();
    void failedDeletionKeepsEverything();

private:
    ScriptedSeam& seam() { return **m_seam; }
    std::unique_ptr<TempInstallation> m_installation;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
};

// Every test starts on an empty installation; the seam is created only once the installation is
// known to be valid.
void TestPaperManagement::init() {
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

void TestPaperManagement::cleanup() {
    // Torn down in the reverse order of creation.
    m_seam.reset();
    m_installation.reset();
}

void TestPaperManagement::listAndDetails_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("details");

    // Papers added through AddPaper are expected to show a time three days before TestNow, unlike
    // the summary row.
    const QString created = PaperTimeText(TestNow().addDays(-3));
    // Worked cells: 3+5+2 = 10 single-choice questions at 2 points = 20, no true/false, 2 hard
    // ones at 3 points = 6, and 20+6 = 26.0 in all.
    QTest::newRow("one subject")
        << 1 << QStringList{"1", "单科卷", "10", "20", "0", "0", "2", "6", "26.0", created}
        << QStringList{QStringLiteral("每题2.0分。职工:中等=3,简单=5;学生:简单=2;"), QString(),
                       QStringLiteral("每题3.0分。职工:困难=2;")};
    // Only the true/false type is set: 4 questions at 1.5 points = 6, which is also the total.
    QTest::newRow("all subjects")
        << 2 << QStringList{"2", "全科卷", "0", "0", "4", "6", "0", "0", "6.0", created}
        << QStringList{QString(), QStringLiteral("每题1.5分。职工:简单=4;"), QString()};
    // The summary adds up its two sections: single choice 1+1 questions at 2 points = 4,
    // true/false 1+1 questions at 1 + 1.5 = 2.5 points, total 6.5.
    QTest::newRow("multi-subject summary")
        << 3 << QStringList{"3",   "综合卷", "2", "4",   "2",
                            "2.5", "0",      "0", "6.5", PaperTimeText(TestNow())}
        << QStringList{QStringLiteral("每题2.0分。单选题包含2个科目,2个题目"), QString(),
                       QString()};
}

void TestPaperManagement::listAndDetails() {
    QFETCH(int, number);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, details);
    // Two examinee groups share the single-choice count: worker 3 medium and 5 easy, student 2
    // easy.
    const std::vector<RuleEntry> single{{kWorker, {{kMedium, 3}, {kEasy, 5}}},
                                        {QStringLiteral("学生"), {{kEasy, 2}}}};
    AddPaper(Paper(QStringLiteral("单科卷"), kModeSingleSubject, QStringLiteral("安全"),
                   MakePaperGroup(single, 2), {}, Group(kWorker, kPaperHard, 2, 3)));
    AddPaper(Paper(QStringLiteral("全科卷"), kModeAllSubjects, kNoSubject, {},
                   Group(kWorker, kEasy, 4, 1.5), {}));
    // The sections disagree on the true/false points: no detail for that type.
    AddPaper(Paper(QStringLiteral("综合卷"), kModeMultiSubject, QStringLiteral("安全"),
                   Group(kWorker, kEasy, 1, 2), Group(kWorker, kEasy, 1, 1), {}),
             kSectionTable);
    AddPaper(Paper(QStringLiteral("综合卷"), kModeMultiSubject, QStringLiteral("消防"),
                   Group(kWorker, kEasy, 1, 2), Group(kWorker, kEasy, 1, 1.5), {}),
             kSectionTable);
    // The summary becomes paper 3; the two section rows stay in the section table.
    AddSummary(QStringLiteral("综合卷"));

    auto conn = Open(kQuestionsDb);
    const std::vector<QStringList> list = LoadPaperList(*conn);
    // Section rows are not listed on their own, so only the two papers and the summary make up the
    // three entries.
    QCOMPARE(list.size(), size_t(3));
    QCOMPARE(list[number - 1], cells);
    const PaperDetails read = ReadPaperDetails(*conn, number);
    QVERIFY(read.found);
    QCOMPARE((QStringList{read.texts[0], read.texts[1], read.texts[2]}), details);
    // Number 4 is one past the last paper and must come back as not found.
    QVERIFY(!ReadPaperDetails(*conn, 4).found);
}

void TestPaperManagement::deleteSecondOfFive() {
    for (const char* name : {"卷一", "卷二", "卷三", "卷四", "卷五"}) {
        AddSingle(QString::fromUtf8(name));
    }
    AddSection(QStringLiteral("综合卷"), QStringLiteral("安全"));
    // Taken before the deletion, so the section table can be compared unchanged afterwards.
    const QStringList sections = NamesAndNumbers(kSectionTable);
    auto conn = Open(kQuestionsDb);
    // Paper 2 is 卷二; 卷三 to 卷五 then move down by one.
    QVERIFY(DeletePaper(*conn, 2));
    QCOMPARE(NamesAndNumbers(kPaperTable), (QStringList{"卷一:1", "卷三:2", "卷四:3", "卷五:4"}));
    QCOMPARE(NamesAndNumbers(kSectionTable), sections);  // a one-subject paper has none
    QCOMPARE(LoadPaperList(*conn).at(1).at(1), QStringLiteral("卷三"));
    // After the deletion only four papers are left, so number 5 no longer exists.
    QVERIFY(!DeletePaper(*conn, 5));
}

void TestPaperManagement::deleteMultiSubject_data() {
    QTest::addColumn<QStringList>("sectionOrder");
    QTest::addColumn<QStringList>("after");

    // Sections 3-5 of seven: every higher number goes down by 3.
    QTest::newRow("consecutive") << QStringList{"甲", "甲", "综合", "综合", "综合", "乙", "乙"}
                                 << QStringList{"甲:1", "甲:2", "乙:3", "乙:4"};
    // Sections 2, 4 and 5: each number goes down by the deleted rows below it.
    QTest::newRow("not consecutive") << QStringList{"甲", "综合", "甲", "综合", "综合", "乙", "乙"}
                                     << QStringList{"甲:1", "甲:2", "乙:3", "乙:4"};
    QTest::newRow("last") << QStringList{"甲", "乙", "综合"} << QStringList{"甲:1", "乙:2"};
}

void TestPaperManagement::deleteMultiSubject() {
    QFETCH(QStringList, sectionOrder);
    QFETCH(QStringList, after);
    AddSingle(QStringLiteral("卷一"));
    int subject = 0;
    for (const QString& name : sectionOrder) {
        // A running counter gives every section its own subject, so no two section rows collide.
        AddSection(name, QStringLiteral("科目%1").arg(++subject));
    }
    // The summaries become papers 2, 3 and 4, after 卷一.
    for (const char* name : {"甲", "综合", "乙"}) {
        AddSummary(QString::fromUtf8(name));
    }
    auto conn = Open(kQuestionsDb);
    QVERIFY(DeletePaper(*conn, 3));  // 综合
    // 乙 moves from 4 to 3 once 综合 is gone.
    QCOMPARE(NamesAndNumbers(kPaperTable), (QStringList{"卷一:1", "甲:2", "乙:3"}));
    QCOMPARE(NamesAndNumbers(kSectionTable), after);
}

void TestPaperManagement::failedDeletionKeepsEverything_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("number");

    // Paper 2 is the summary 综合; deleting it removes its two sections and renumbers 其他 from 3 to
    // 1, so blocking either step must undo the other.
    QTest::newRow("sections cannot be deleted")
        << "create trigger t before delete on testpaper begin select raise(abort, 'no'); end" << 2;
    QTest::newRow("sections cannot be renumbered")
        << "create trigger t before update on testpaper begin select raise(abort, 'no'); end" << 2;
    // Deleting paper 1 has to renumber 综合 and 卷三 in the paper table, which this trigger blocks.
    QTest::newRow("papers cannot be renumbered")
        << "create trigger t before update on exampaper begin select raise(abort, 'no'); end" << 1;
}

void TestPaperManagement::failedDeletionKeepsEverything() {
    QFETCH(QString, trigger);
    QFETCH(int, number);
    AddSingle(QStringLiteral("卷一"));
    AddSection(QStringLiteral("综合"), QStringLiteral("安全"));
    AddSection(QStringLiteral("综合"), QStringLiteral("消防"));
    AddSection(QStringLiteral("其他"), QStringLiteral("消防"));
    AddSummary(QStringLiteral("综合"));
    AddSingle(QStringLiteral("卷三"));
    // Installed only after the fixtures, so adding rows is not blocked.
    QVERIFY(Exec(kQuestionsDb, trigger));
    const QStringList before = Dump(kQuestionsDb, {kPaperTable, kSectionTable});
    auto conn = Open(kQuestionsDb);
    QVERIFY(!DeletePaper(*conn, number));
    // Identical dumps mean that every step before the blocked one was rolled back.
    QCOMPARE(Dump(kQuestionsDb, {kPaperTable, kSectionTable}), before);
}

QTEST_GUILESS_MAIN(TestPaperManagement)
#include "test_paper_management.moc"
