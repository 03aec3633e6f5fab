// The demo content of kelvo-setup --demo: sealed, consistent, and an exam the
// suggested examinee can sit from start to finish.

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <set>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "demo.h"
#include "fixtures.h"
#include "records/exam_questions.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"

// The demo content is built once, in initTestCase, through the scene's extra step; init asks the
// fixture for Fresh() before each test and cleanup calls Leave() after it, so every test begins
// from the prepared demo state.
class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bankIsSensible();
    void examineeSitsTheOpenExam();
    void futureExamOpensLater();

private:
    ScreenFixture m_fixture;  // the demo content
    // Filled in by AddDemoContent with the suggested examinee's name, department and job, which
    // every query and entry below uses.
    DemoExaminee m_examinee;
    // The instant the demo content is built for and the time every query asks at, so the demo's
    // exam windows line up with it; futureExamOpensLater looks eight days past it.
    const QDateTime m_now = QDateTime(QDate(2030, 5, 1), QTime(10, 0, 30));
};

void TestDemo::initTestCase() {
    Scene scene;
    scene.more = [this] {
        QString error;
        // The error text AddDemoContent wrote is the failure message when it returns false.
        QVERIFY2(AddDemoContent(QDir::currentPath(), m_now, &m_examinee, &error),
                 qPrintable(error));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestDemo::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestDemo::cleanup() {
    m_fixture.Leave();
}

void TestDemo::bankIsSensible() {
    // Three departments and four objects; every question's 对象 must be one of those four.
    QCOMPARE(ReadDepartments().size(), 3);
    const QStringList objects = ReadObjects(4);
    QCOMPARE(objects.size(), 4);
    QVERIFY(ReadDepartments().contains(m_examinee.department));
    // The job is looked up among the jobs of the examinee's department, found by that department's
    // index in ReadDepartments.
    QVERIFY(ReadJobs(ReadDepartments().indexOf(m_examinee.department)).contains(m_examinee.job));

    CADOConn bank;
    QVERIFY(bank.Connect(kQuestionsDb));
    std::set<QString> subjects;
    CRecordset rs = bank.Query(QStringLiteral("select 科目 from Subject"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        subjects.insert(rs.GetString(QStringLiteral("科目")));
    }
    // At least two subjects; each question's 科目 is checked against this set below.
    QVERIFY(subjects.size() >= 2);

    CRecordset questions = bank.Query(QStringLiteral("select * from question order by ID"));
    QVERIFY(questions.GetRecordCount() >= 60);
    std::set<QString> types;
    std::set<QString> difficulties;
    int pictures = 0;
    // number counts rows from 1 beside the cursor, so 编号 must run 1, 2, 3 … in ID order with no
    // gap or repeat.
    int number = 1;
    for (questions.MoveFirst(); !questions.IsEOF(); questions.MoveNext(), ++number) {
        QCOMPARE(questions.GetInt(QStringLiteral("编号")), qint64(number));
        const QString type = questions.GetString(QStringLiteral("题型"));
        const QString answer = questions.GetString(QStringLiteral("答案"));
        QVERIFY(IsAnswerValue(answer));
        // A multiple-choice answer has at least two letters; every other type exactly one.
        if (type == kMultipleChoice) {
            QVERIFY(answer.size() >= 2);
        } else {
            QCOMPARE(answer.size(), 1);
        }
        // True/false questions answer A or B with option texts 正确 and 错误; every other type must
        // fill option D.
        if (type == kTrueFalse) {
            QVERIFY(answer == QLatin1String("A") || answer == QLatin1String("B"));
            QCOMPARE(questions.GetString(QStringLiteral("A")), QStringLiteral("正确"));
            QCOMPARE(questions.GetString(QStringLiteral("B")), QStringLiteral("错误"));
        } else {
            QVERIFY(!questions.GetString(QStringLiteral("D")).isEmpty());
        }
        QVERIFY(subjects.count(questions.GetString(QStringLiteral("科目"))));
        QVERIFY(objects.contains(questions.GetString(QStringLiteral("对象"))));
        types.insert(type);
        difficulties.insert(questions.GetString(QStringLiteral("难度")));
        // A set 图片 must equal the row's own ID and name QuestionMap/<ID>.bmp under the working
        // folder, which must load as an image wider than 100 pixels; a missing file loads as a
        // null image of width 0 and fails.
        if (!questions.IsNull(QStringLiteral("图片"))) {
            ++pictures;
            QCOMPARE(questions.GetInt(QStringLiteral("图片")),
                     questions.GetInt(QStringLiteral("ID")));
            const QString file =
                QStringLiteral("QuestionMap/%1.bmp").arg(questions.GetInt(QStringLiteral("图片")));
            QVERIFY2(QImage(file).width() > 100, qPrintable(file));
        }
    }
    // All three question types, exactly the three difficulties, and at least three pictures.
    QCOMPARE(types.size(), size_t(3));
    QCOMPARE(difficulties, (std::set<QString>{QStringLiteral("简单"), QStringLiteral("中等"),
                                              QStringLiteral("困难")}));
    QVERIFY(pictures >= 3);
}

void TestDemo::examineeSitsTheOpenExam() {
    ScopedScriptedSeam seam;
    const EntryQueryResult open =
        QueryOpenExams(m_examinee.name, m_examinee.department, m_examinee.job, m_now);
    QVERIFY(!open.stopped);
    QCOMPARE(open.exams.size(), size_t(1));

    ExamTicket ticket;
    QCOMPARE(EnterExam(open.exams[0].examNo, open.exams[0].examName, m_examinee.name,
                       m_examinee.department, m_examinee.job, m_now, &ticket),
             EnterResult::Entered);
    // The open demo exam gives a 30-minute limit.
    QCOMPARE(TimeLimitMinutes(ticket.timeLimit), 30);
    // Answer everything right.
    double full = 0;
    ExamQuestion question;
    // Every drawn question is loaded and answered with its own decoded answer, so the score must
    // equal the sum of all points; an empty count falls back to a default TypeCounts.
    for (int n = 1;
         n <= CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(); ++n) {
        QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), n, &question));
        QVERIFY(StoreAnswer(*fixtures::Open(kExamDb), n, DecodeAnswer(question.code)));
        full += question.points;
    }
    const GradeOutcome outcome =
        GradeAndRecord(*fixtures::Open(kExamDb), ticket, 600, m_now.addSecs(600));
    QVERIFY(!outcome.failed && !outcome.stopped);
    QCOMPARE(outcome.score, full);
    QVERIFY(outcome.passed);
    QVERIFY(seam->shown.empty());
    // Once taken, the exam is no longer offered to him at the same instant.
    QVERIFY(QueryOpenExams(m_examinee.name, m_examinee.department, m_examinee.job, m_now)
                .exams.empty());
    QVERIFY(!seam->ended);
}

void TestDemo::futureExamOpensLater() {
    ScopedScriptedSeam seam;
    // Eight days on, a second exam is open beside the first; the second entry is entered and its
    // draw is checked by type: 8 single, 6 judge, 4 multi.
    const QDateTime later = m_now.addDays(8);
    const EntryQueryResult open =
        QueryOpenExams(m_examinee.name, m_examinee.department, m_examinee.job, later);
    QVERIFY(!open.stopped);
    QCOMPARE(open.exams.size(), size_t(2));
    ExamTicket ticket;
    QCOMPARE(EnterExam(open.exams[1].examNo, open.exams[1].examName, m_examinee.name,
                       m_examinee.department, m_examinee.job, later, &ticket),
             EnterResult::Entered);
    const TypeCounts counts = CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts());
    QCOMPARE(counts.single, 8);
    QCOMPARE(counts.judge, 6);
    QCOMPARE(counts.multi, 4);
    QVERIFY(!seam->ended);
}

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
