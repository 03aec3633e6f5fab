// Drawing a paper for printing: the note's full score, the paper seal, no
// pictured questions, shortages and the work tables, the answers behind the
// answer key, and where the files go.

#include <QtTest>
#include <set>

#include "data/schema.h"
#include "data/seals.h"
#include "fixtures.h"
#include "papers/paper_print.h"
#include "records/vocabulary.h"
#include "scripted_seam.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Draws papers for printing through DrawPrintedPaper and checks each outcome: Drawn, Stopped when
// a paper's stored score does not match its seal, Shortage when the bank lacks questions without
// pictures, and Missing. Before drawing, leftover rows are put in print_interim and
// print_question; any attempt that reaches drawing must leave both tables empty, while a missing
// paper leaves them as they were. The scripted seam records whether the program was ended and
// which notices were shown. An examinee's interrupted sheet in the exam database must survive
// printing unchanged. PaperOutputPath is checked for its time stamp, file-name cleaning,
// byte-length cut and not overwriting an existing file.
const QString kSafety = QStringLiteral("安全");
const QString kWorker = QStringLiteral("职工");
// Exam name, then the time limit of 45 and the pass mark of 60, as they appear in the note.
const PrintInputs kInputs{QStringLiteral("安全知识考试"), QStringLiteral("45"),
                          QStringLiteral("60")};

// What a printing cut off before its end left in printing's own tables.
void AddLeftovers() {
    // One row in each print table, so PrintTableRows is 2 while nothing has touched them.
    Exec(kExamDb, QStringLiteral("insert into print_interim (题型, 题干, 答案, 分值) values "
                                 "('单选题', '上次剩下的', 'A', 1)"));
    Exec(kExamDb, QStringLiteral("insert into print_question (编号, 题型, 题干, 答案, 分值) "
                                 "values (1, '单选题', '上次打印的', 'A', 1)"));
}

qint64 PrintTableRows() {
    return Count(kExamDb, QStringLiteral("select count(*) from print_interim")) +
           Count(kExamDb, QStringLiteral("select count(*) from print_question"));
}

// All stems in section order, for checking which questions were drawn.
QStringList Stems(const PrintedPaper& paper) {
    QStringList stems;
    for (const PrintedSection& section : paper.sections) {
        for (const PrintedQuestion& question : section.questions) {
            stems << question.stem;
        }
    }
    return stems;
}

// A one-subject paper asking `count` single-choice questions of 安全/职工/简单.
void AddSinglePaper(const QString& name, int count) {
    AddPaper(Paper(name, kModeSingleSubject, kSafety, Group(kWorker, kEasy, count, 5), {}, {}));
}

}  // namespace

class TestPaperPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsTheWholePaper_data();
    void drawsTheWholePaper();
    void brokenSealEndsTheProgram();
    void picturedQuestionsAreNeverPrinted();
    void shortageLeavesTheTablesEmpty();
    void missingPaper();
    void interruptedExamIsSpared_data();
    void interruptedExamIsSpared();
    void outputPaths_data();
    void outputPaths();

private:
    std::unique_ptr<TempInstallation> m_installation;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
};

void TestPaperPrint::init() {
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

void TestPaperPrint::cleanup() {
    m_seam.reset();
    m_installation.reset();
}

void TestPaperPrint::drawsTheWholePaper_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("sectionTable");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("subjects");
    // The one-subject paper's score rows are in exampaper, the multi-subject paper's in testpaper.
    QTest::newRow("one subject") << QStringLiteral("安全试卷") << QStringLiteral("exampaper")
                                 << QList<int>{2, 2, 2} << QStringList{"安全"};
    // The summary row is not counted again.
    QTest::newRow("several subjects") << QStringLiteral("综合试卷") << QStringLiteral("testpaper")
                                      << QList<int>{2, 2, 2} << QStringList{"安全", "消防"};
    // More of each type than one subject holds.
    QTest::newRow("all subjects") << QStringLiteral("全科试卷") << QStringLiteral("exampaper")
                                  << QList<int>{10, 9, 9} << QStringList{"安全", "消防"};
}

void TestPaperPrint::drawsTheWholePaper() {
    QFETCH(QString, paper);
    QFETCH(QString, sectionTable);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, subjects);
    AddStandardBankAndPapers();
    // 10 single choice at 2, 9 true/false at 1, 9 of the third type at 3, all easy worker
    // questions.
    AddPaper(Paper(QStringLiteral("全科试卷"), kModeAllSubjects, kNoSubject,
                   Group(kWorker, kEasy, 10, 2.0), Group(kWorker, kEasy, 9, 1.0),
                   Group(kWorker, kEasy, 9, 3.0)));
    AddLeftovers();

    PrintedPaper printed;
    // Drawn without ending the program and without any notice shown.
    QCOMPARE(DrawPrintedPaper(paper, kInputs, &printed), PrintDrawResult::Drawn);
    QVERIFY(!(*m_seam)->ended);
    QVERIFY((*m_seam)->shown.empty());

    // The full score is the sum of 满分 over the rows drawn from.
    CRecordset rows =
        Read(kQuestionsDb, QStringLiteral("select 满分 from %1 where 名称=?").arg(sectionTable),
             {paper});
    double full = 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        full += rows.GetString(QStringLiteral("满分")).toDouble();
    }
    QVERIFY(full > 0);
    // The full score goes into the note with one decimal place, e.g. 10 becomes "10.0".
    QCOMPARE(printed.note, QStringLiteral("（试卷满分%1分，要求在45分内完成，合格分为60分）")
                               .arg(QString::asprintf("%.1f", full)));
    QCOMPARE(printed.title, kInputs.examName);
    QCOMPARE(printed.examineeLine, kExamineeLine);

    // Every type drawn, numbered from 1, each answer the bank's answer of
    // that stem; nothing left over from before.
    std::set<QString> drawnFrom;
    // Sections follow kQuestionTypes order, and each is numbered from 1 again.
    for (size_t t = 0; t < 3; ++t) {
        const PrintedSection& section = printed.sections[t];
        QCOMPARE(section.type, kQuestionTypes[t]);
        QCOMPARE(int(section.questions.size()), counts[static_cast<qsizetype>(t)]);
        int number = 0;
        for (const PrintedQuestion& question : section.questions) {
            QCOMPARE(question.number, ++number);
            const CRecordset bank = Read(
                kQuestionsDb, QStringLiteral("select 答案, 题型, 科目 from question where 题干=?"),
                {question.stem});
            // Each stem must match exactly one bank row, so comparing type and answer is exact.
            QCOMPARE(bank.GetRecordCount(), 1);
            QCOMPARE(bank.GetString(QStringLiteral("题型")), kQuestionTypes[t]);
            QCOMPARE(question.answer, bank.GetString(QStringLiteral("答案")));
            drawnFrom.insert(bank.GetString(QStringLiteral("科目")));
        }
    }
    // std::set sorts the subjects, so they are compared in code-point order: 安 before 消.
    QCOMPARE(QStringList(drawnFrom.begin(), drawnFrom.end()), subjects);
    // Both the leftovers and this draw's own rows are gone.
    QCOMPARE(PrintTableRows(), qint64(0));
}

void TestPaperPrint::brokenSealEndsTheProgram() {
    AddStandardBankAndPapers();
    // Changing one section's stored full score makes the paper disagree with its seal.
    QVERIFY(Exec(kQuestionsDb,
                 QStringLiteral("update testpaper set 满分='99.0' where 名称='综合试卷' and "
                                "科目='消防'")));
    PrintedPaper printed;
    QCOMPARE(DrawPrintedPaper(QStringLiteral("综合试卷"), kInputs, &printed),
             PrintDrawResult::Stopped);
    // The program is ended with exit code 0 after a notice, and the print tables are still
    // emptied.
    QVERIFY((*m_seam)->ended);
    QCOMPARE((*m_seam)->exitCode, 0);
    QCOMPARE((*m_seam)->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE((*m_seam)->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE((*m_seam)->LastText(), QStringLiteral("试卷已被篡改,将退出程序！"));
    QCOMPARE(PrintTableRows(), qint64(0));
}

void TestPaperPrint::picturedQuestionsAreNeverPrinted() {
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 4, {}});
    // The first ID of the second batch; every row from it on gets a picture.
    const qint64 pictured = AddBank({kSafety, kSingleChoice, kWorker, kEasy, 6, {}});
    // Stems of pictured rows get a suffix, so they can be told apart from the four plain ones.
    QVERIFY(Exec(kQuestionsDb,
                 QStringLiteral("update question set 图片=ID, 题干=题干||'（看图）' where ID>=?"),
                 {pictured}));
    std::set<QString> withPicture;
    CRecordset rows =
        Read(kQuestionsDb, QStringLiteral("select 题干 from question where 图片 is not null"));
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        withPicture.insert(rows.GetString(QStringLiteral("题干")));
    }
    // Confirms that exactly the six rows of the second batch got a picture.
    QCOMPARE(withPicture.size(), size_t(6));
    AddSinglePaper(QStringLiteral("看图试卷"), 4);

    // Ten draws make it likely that a pictured question would show up at least once if it were not
    // excluded.
    for (int round = 0; round < 10; ++round) {
        PrintedPaper printed;
        QCOMPARE(DrawPrintedPaper(QStringLiteral("看图试卷"), kInputs, &printed),
                 PrintDrawResult::Drawn);
        const QStringList stems = Stems(printed);
        QCOMPARE(stems.size(), 4);
        for (const QString& stem : stems) {
            // With four plain questions and a paper asking for four, every draw must be exactly
            // those four.
            QVERIFY2(!withPicture.count(stem), qPrintable(stem));
        }
    }
}

void TestPaperPrint::shortageLeavesTheTablesEmpty() {
    AddBank({kSafety, kSingleChoice, kWorker, kEasy, 3, {}});
    const qint64 pictured = AddBank({kSafety, kSingleChoice, kWorker, kEasy, 3, {}});
    // Only 3 plain questions remain against the 5 the paper asks for.
    QVERIFY(
        Exec(kQuestionsDb, QStringLiteral("update question set 图片=1 where ID>=?"), {pictured}));
    // An exam of this paper could be drawn; a printed one cannot.
    AddSinglePaper(QStringLiteral("缺题试卷"), 5);
    AddLeftovers();

    PrintedPaper printed;
    QString refusal;
    QCOMPARE(DrawPrintedPaper(QStringLiteral("缺题试卷"), kInputs, &printed, &refusal),
             PrintDrawResult::Shortage);
    QVERIFY(!(*m_seam)->ended);
    // The refusal goes back to the caller as text; no notice is shown and the program goes on.
    QVERIFY((*m_seam)->shown.empty());
    QCOMPARE(refusal, QStringLiteral("题库不能提供本次考试要求的“单选题”数量！"));
    // Even a refused draw clears the leftovers.
    QCOMPARE(PrintTableRows(), qint64(0));
}

void TestPaperPrint::missingPaper() {
    AddLeftovers();
    PrintedPaper printed;
    QString refusal;
    QCOMPARE(DrawPrintedPaper(QStringLiteral("没有的试卷"), kInputs, &printed, &refusal),
             PrintDrawResult::Missing);
    QCOMPARE(refusal, QStringLiteral("找不到试卷“没有的试卷”！"));
    QVERIFY(!(*m_seam)->ended);
    // Nothing was drawn, so nothing was touched.
    QCOMPARE(PrintTableRows(), qint64(2));
}

void TestPaperPrint::interruptedExamIsSpared_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("result");
    QTest::newRow("printed") << QStringLiteral("安全试卷") << int(PrintDrawResult::Drawn);
    QTest::newRow("refused") << QStringLiteral("没有的试卷") << int(PrintDrawResult::Missing);
}

void TestPaperPrint::interruptedExamIsSpared() {
    QFETCH(QString, paper);
    QFETCH(int, result);
    AddStandardBankAndPapers();
    // An examinee's interrupted sheet on this PC: questions, answers, ticket.
    Exec(kExamDb, QStringLiteral("insert into question (编号, 题型, 题干, 答案, 分值, 答题) values "
                                 "(1, '单选题', '考到一半的', 'A', 1, 'B')"));
    Exec(kExamDb, QStringLiteral("insert into interim (题型, 题干, 答案, 分值) values "
                                 "('单选题', '抽到一半的', 'A', 1)"));
    Exec(kExamDb, QStringLiteral("insert into ticket (参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, "
                                 "当前题号, 备注) values (3, 1, '2030/05/01 09:00:00', 'd', "
                                 "1500, 1, 'seal')"));
    const QStringList tables{QStringLiteral("question"), QStringLiteral("interim"),
                             QStringLiteral("ticket")};
    const QStringList sheet = Dump(kExamDb, tables);
    // Makes sure the sheet was written before it is compared after printing.
    QCOMPARE(sheet.size(), 3);
    PrintedPaper printed;
    QCOMPARE(int(DrawPrintedPaper(paper, kInputs, &printed)), result);
    // Whether printing draws or refuses, the examinee's sheet stays as it was.
    QCOMPARE(Dump(kExamDb, tables), sheet);
    QCOMPARE(PrintTableRows(), qint64(0));
}

void TestPaperPrint::outputPaths_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("fileName");
    // The time is appended as _yyyyMMdd-hhmmss before the extension.
    const QString stamp = QStringLiteral("_20300501-100000.docx");
    QTest::newRow("plain") << QStringLiteral("安全试卷") << QStringLiteral("安全试卷") + stamp;
    // Slashes become underscores and a leading dot becomes one too, e.g. "../../etc/passwd"
    // becomes "_._.._etc_passwd", so the file stays in the paper folder.
    QTest::newRow("a path in the name stays in the folder")
        << QStringLiteral("../../etc/passwd") << QStringLiteral("_._.._etc_passwd") + stamp;
    QTest::newRow("characters a file name cannot hold")
        << QStringLiteral("a:b*c?\"d\"<e>|f\\g\x01") << QStringLiteral("a_b_c__d__e__f_g_") + stamp;
    // A leading dot would hide the file, so it becomes an underscore.
    QTest::newRow("a hidden name") << QStringLiteral(".试卷") << QStringLiteral("_试卷") + stamp;
    // A name of spaces falls back to 试卷.
    QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("试卷") + stamp;
    // Cut by bytes: 66 characters of three bytes each, 50 of four.
    QTest::newRow("a long CJK name")
        << QString(100, QChar(0x9898)) << QString(66, QChar(0x9898)) + stamp;
    QTest::newRow("characters outside the basic plane")
        << QStringLiteral("😀").repeated(60) << QStringLiteral("😀").repeated(50) + stamp;
}

void TestPaperPrint::outputPaths() {
    QFETCH(QString, paper);
    QFETCH(QString, fileName);
    // A fixed time keeps the stamp predictable.
    const QDateTime when(QDate(2030, 5, 1), QTime(10, 0, 0));
    const QString folder = m_installation->FilePath(kPaperFolder);
    const QString path = PaperOutputPath(paper, when, QStringLiteral("docx"));
    // The folder exists once the path is returned.
    QCOMPARE(path, folder + QLatin1Char('/') + fileName);
    QVERIFY(QFileInfo(folder).isDir());
    // A second paper in the same second does not overwrite the first.
    QFile first(path);
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.close();
    const QString second = PaperOutputPath(paper, when, QStringLiteral("docx"));
    QCOMPARE(QFileInfo(second).dir().absolutePath(), folder);
    // An existing file makes the next path get a (2) before the extension in the same folder.
    QVERIFY(second.endsWith(QStringLiteral("(2).docx")));
}

QTEST_GUILESS_MAIN(TestPaperPrint)
#include "test_paper_print.moc"
