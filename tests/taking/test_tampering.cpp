// Every seal that exam entry, entering and grading verify: broken by hand, it
// stops the program with its message and writes nothing.

#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// The one examinee of every row: added to the installation and to the exam with these texts, then
// looked up by the same texts in the query, entering and grading calls.
const QString kName = QStringLiteral("李明");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// Which call a row runs after its seal is broken. Rows store it as an int, matching the int column
// in the data table.
enum Verifier { Query, Enter, Grade };

}  // namespace

class TestTampering : public QObject {
    Q_OBJECT

private slots:
    void brokenSealStops_data();
    void brokenSealStops();
};

// Each row gives the verifier, the exam's paper, the database file the breaking SQL runs on, that
// SQL, and the notice text and seconds expected. Query and Enter rows expect a 6-second notice,
// Grade rows a 4-second one.
void TestTampering::brokenSealStops_data() {
    QTest::addColumn<int>("verifier");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("breakSql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("seconds");

    const QString paper = QStringLiteral("安全试卷");
    // Only the second-section row uses `multi`; every other row uses `paper`.
    const QString multi = QStringLiteral("综合试卷");
    QTest::newRow("query: participant seal")
        << int(Query) << paper << kPersonnelDb
        << QStringLiteral("update JoinExam set 数字码=数字码+1") << kDatabaseTamperedText << 6;
    QTest::newRow("query: arrangement seal (start changed)")
        << int(Query) << paper << kPersonnelDb
        << QStringLiteral("update ExamArrange set 开始时间='2030/04/01 08:00'")
        << kDatabaseTamperedText << 6;
    QTest::newRow("query: arrangement seal (时效 of an open exam)")
        << int(Query) << paper << kPersonnelDb
        << QStringLiteral("update ExamArrange set 时效='结束'") << kDatabaseTamperedText << 6;
    // Only Grade rows enter before breaking, so no participant has entered when a Query row runs.
    // A well-formed count code for one taken participant therefore disagrees with the rows.
    QTest::newRow("query: count code")
        << int(Query) << paper << kPersonnelDb
        << QStringLiteral("update ExamArrange set 保存码='%1'")
               .arg(expected::CountCode(QStringLiteral("期中考试"), 1))
        << kDatabaseTamperedText << 6;
    QTest::newRow("enter: paper seal (满分)")
        << int(Enter) << paper << kQuestionsDb
        << QStringLiteral("update exampaper set 满分='99.0' where 名称='安全试卷'")
        << kPaperTamperedText << 6;
    QTest::newRow("enter: paper seal (rule)")
        << int(Enter) << paper << kQuestionsDb
        << QStringLiteral("update exampaper set 单选题='职工:简单=1;' where 名称='安全试卷'")
        << kPaperTamperedText << 6;
    QTest::newRow("enter: second section seal")
        << int(Enter) << multi << kQuestionsDb
        << QStringLiteral("update testpaper set 判断分值='5.0' where 科目='消防'")
        << kPaperTamperedText << 6;
    // Grade rows break the question rows of kExamDb after entering. Entering has already passed,
    // so only grading's own check meets the change.
    QTest::newRow("grade: question seal (分值)")
        << int(Grade) << paper << kExamDb
        << QStringLiteral("update question set 分值=分值+1 where 编号=3")
        << kExamQuestionsTamperedText << 4;
    QTest::newRow("grade: question seal (编码号)")
        << int(Grade) << paper << kExamDb
        << QStringLiteral("update question set 编码号='1013572468' where 编号=6")
        << kExamQuestionsTamperedText << 4;
}

// Each row builds a fresh installation with the standard bank and papers, one examinee, and an
// exam for that examinee. It then breaks one seal, runs the row's verifier, and checks both the
// notice and that nothing was written.
void TestTampering::brokenSealStops() {
    QFETCH(int, verifier);
    QFETCH(QString, paper);
    QFETCH(QString, file);
    QFETCH(QString, breakSql);
    QFETCH(QString, message);
    QFETCH(int, seconds);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const qint64 eid = AddExaminee(kName, kDepartment, kJob);
    const qint64 examNo = AddExam(QStringLiteral("期中考试"), paper, TimeText(-10), TimeText(60),
                                  {{kName, kDepartment, kJob, eid}});
    // EnterExam fills the ticket. Grade rows enter before the seal is broken, so entering succeeds
    // and the ticket is valid for grading.
    ExamTicket ticket;
    if (verifier == Grade) {
        QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, TestNow(),
                           &ticket),
                 EnterResult::Entered);
    }
    // The snapshot is taken after the break, so the final comparison covers only what the verifier
    // itself writes.
    QVERIFY(Exec(file, breakSql));
    const QStringList before = DumpAll();
    // No notice exists yet, so the one notice counted below comes from the broken seal.
    QVERIFY(seam->shown.empty());

    switch (verifier) {
        case Query: {
            const EntryQueryResult result = QueryOpenExams(kName, kDepartment, kJob, TestNow());
            QVERIFY(result.stopped);
            QVERIFY(result.exams.empty());
            break;
        }
        case Enter:
            QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob,
                               TestNow(), &ticket),
                     EnterResult::Stopped);
            break;
        case Grade:
            // Grading opens kExamDb directly and scores 100 against the ticket from entering.
            QVERIFY(GradeAndRecord(*fixtures::Open(kExamDb), ticket, 100, TestNow()).stopped);
            break;
    }
    // The program must end with exit code 0 after exactly one timed notice, whose text, title and
    // seconds are the row's.
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Timed);
    QCOMPARE(seam->Last()->text, message);
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(seam->Last()->seconds, seconds);
    // An unchanged dump shows the stopped verifier wrote nothing to any table.
    QCOMPARE(DumpAll(), before);
}

QTEST_GUILESS_MAIN(TestTampering)
#include "test_tampering.moc"
