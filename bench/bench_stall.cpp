// How long the screen's thread stalls when a user presses each button that
// works on large tables, at 100,000 questions, examinees, participants and
// results: the longest gap between two ticks of a 2 ms timer on that thread
// while the action runs, against the 100 ms a window may freeze at most, and
// the time until the action's rows are shown. Each action is pressed through
// the event loop as a user would; the screens run offscreen.
//
//   bench_stall [--smoke]   (--smoke, or KELVO_BENCH_SMOKE=1: 1,000 rows)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <cstring>
#include <functional>
#include <malloc.h>

#include "bank/cexampaper.h"
#include "bench_support.h"
#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "exams/ccreateexam.h"
#include "exams/cexammanagement.h"
#include "records/vocabulary.h"
#include "scores/ccheckscore.h"
#include "taking/cexamlogin.h"

namespace {

// The freeze limit every stall is held against; Report prints each stall beside it and as the
// ratio stallMs / kGoalMs, so 50 ms of stall reads as 0.50.
constexpr double kGoalMs = 100;
// Participants per exam. Generate makes max(1, rows / 100) exams, so 100,000 rows give 1,000 exams
// and 100,000 participant rows, and 1,000 rows give 10 exams.
constexpr int kPerExam = 100;
// Examinee i gets department and job i % 3. Generate writes the organisation as these three pairs,
// so every generated examinee's department and job belong together.
const QString kDepartments[3] = {QStringLiteral("教务处"), QStringLiteral("信息中心"),
                                 QStringLiteral("后勤部")};
const QString kJobs[3] = {QStringLiteral("科员"), QStringLiteral("工程师"), QStringLiteral("职员")};
// Both the arrangement row and its seal take these same two times, so they must stay one pair of
// values.
const QString kStart = QStringLiteral("2020/04/01 08:00");
const QString kEnd = QStringLiteral("2099/12/31 18:00");

// Answers every question with Yes and shows nothing.
class QuietSeam : public MessageSeam {
public:
    // The text is kept so that EndProgram can print the last notice before exiting.
    void Notice(const QString& text, const QString&) override { last = text; }
    // Every confirmation is answered Yes, so actions that ask first go ahead without a dialog
    // blocking the thread.
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void TimedNotice(const QString& text, const QString&, int) override { last = text; }
    // File dialogs come back with an empty name, as if the user cancelled.
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool OpenWithShell(const QString&) override { return false; }
    // Ends the benchmark with status 1 instead of letting the program end silently, printing the
    // notice that led there.
    void EndProgram(int) override {
        std::fprintf(stderr, "the program would have ended: %s\n", qPrintable(last));
        std::exit(1);
    }
    QString last;
};

// The number is zero-padded to six digits, e.g. i = 42 gives 考生000042.
QString ExamineeName(int i) {
    return QStringLiteral("考生%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Any failed step ends the run with the connection's last error, so figures are never taken over
// incomplete data.
void Check(bool ok, const char* what, const CADOConn& conn) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// `rows` questions, examinees, participant rows and results, all sealed as
// the program leaves them. Every exam has 100 participants who have all sat
// it, but examinee 0, who has not sat every tenth exam yet; each sitting has
// its result, so each exam's count code holds for entry and scores alike.
void Generate(int rows) {
    // Three departments with one job each, in the same order as kDepartments and kJobs.
    WriteOrganisation({{kDepartments[0], {kJobs[0]}},
                       {kDepartments[1], {kJobs[1]}},
                       {kDepartments[2], {kJobs[2]}}});
    {
        CADOConn questions;
        Check(questions.Connect(kQuestionsDb), "questions.mdb", questions);
        // All question inserts share one transaction; a failed commit ends the run through Check.
        CTransaction transaction(questions);
        // Question types cycle with i % 3, so each type holds a third of the bank.
        const QString types[3] = {kSingleChoice, kTrueFalse, kMultipleChoice};
        for (int i = 0; i < rows; ++i) {
            questions.Execute(
                QStringLiteral("insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, "
                               "难度, 对象) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {i + 1, QStringLiteral("安全"), types[i % 3],
                 QStringLiteral("第%1题：下列关于安全生产的说法中，哪一项是正确的？").arg(i + 1),
                 QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("乙"),
                 QStringLiteral("丙"), QStringLiteral("丁"), QStringLiteral("简单"),
                 QStringLiteral("职工")});
        }
        Check(transaction.Commit(), "the bank", questions);
    }
    CADOConn conn;
    Check(conn.Connect(kPersonnelDb), "personnel.mdb", conn);
    CTransaction transaction(conn);
    for (int i = 0; i < rows; ++i) {
        conn.Execute(
            QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
            {i + 1, ExamineeName(i), kDepartments[i % 3], kJobs[i % 3]});
    }
    // At least one exam, even when rows is below 100.
    const int exams = std::max(1, rows / kPerExam);
    int number = 1;
    for (int e = 0; e < exams; ++e) {
        const QString examName = QStringLiteral("考试%1").arg(e);
        const qint64 examNo = conn.Insert(
            QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                           "考试时限, 合格分数, 备注) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {e + 1, examName, QStringLiteral("试卷"), kStart, kEnd, QStringLiteral("30"),
             QStringLiteral("60"), ArrangementSeal(examName, kStart, kEnd, QString())});
        // Counts the result rows written for this exam, which CountCode seals at the end of the
        // exam's loop.
        int taken = 0;
        for (int k = 0; k < kPerExam; ++k) {
            // The first participant of every tenth exam is examinee 0; the others are spread over
            // examinees 1 to rows-1. For example, with rows = 1000, e = 3 and k = 5 this gives 1 +
            // 305 % 999 = 306.
            const int who = e % 10 == 0 && k == 0 ? 0 : 1 + (e * kPerExam + k) % (rows - 1);
            const QString name = ExamineeName(who);
            const QString& department = kDepartments[who % 3];
            const QString& job = kJobs[who % 3];
            // The participant number runs 1, 2, 3… over all exams, as e * 100 + k + 1.
            const qint64 id = conn.Insert(
                QStringLiteral("insert into JoinExam (编号, 姓名, 部门, 职务, 考试号, eid) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {e * kPerExam + k + 1, name, department, job, examNo, who + 1});
            // The number code needs the row's own ID, so the row is inserted first and completed
            // by the update below.
            const qint64 code = ParticipantNumber(who + 1, id);
            // Only examinee 0 has not sat. That row gets a null auxiliary code and a seal over an
            // empty mark.
            const bool sat = who != 0;
            const qint64 mark = TakenMark(id);
            conn.Execute(
                QStringLiteral("update JoinExam set 数字码=?, 辅助码=?, 备注=? where ID=?"),
                {code, sat ? QVariant(mark) : QVariant(),
                 ParticipantSeal(name, examNo, code, sat ? QString::number(mark) : QString()), id});
            // A participant who has not sat gets no result row and is not counted in taken.
            if (!sat) {
                continue;
            }
            ++taken;
            ResultSealFields seal;
            // Scores run 0 to 100 from (e + k) % 101. For example, e = 3 and k = 5 give 8, which
            // PassCode below marks as a fail because it is under 60.
            seal.codedScore = CodedScore((e + k) % 101);
            seal.name = name;
            seal.department = department;
            seal.job = job;
            seal.paperName = QStringLiteral("试卷");
            seal.paperTime = QStringLiteral("2030/03/01 08:15:00");
            seal.examName = examName;
            seal.examTime = QStringLiteral("2030/05/02  09:30:00");
            seal.timeUsed = QStringLiteral("00:12:30");
            // The result seal covers the row ID, so the row is inserted before the pass code and
            // seal are computed and written.
            seal.rowId = conn.Insert(
                QStringLiteral(
                    "insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, "
                    "判断码, 考试名称, 考试用时, 考试时间, 组卷时间) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number++, name, department, job, examNo, who + 1, seal.paperName, seal.codedScore,
                 examName, seal.timeUsed, seal.examTime, seal.paperTime});
            seal.passCode = PassCode(seal.rowId, (e + k) % 101 >= 60);
            conn.Execute(QStringLiteral("update ExamScore set 数字码=?, \"32位码\"=? where ID=?"),
                         {seal.passCode, ResultSeal(seal), seal.rowId});
        }
        // Exams with e % 10 == 0 get a count of 99 and all others 100, matching their result rows.
        conn.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=?"),
                     {CountCode(examName, taken), examNo});
    }
    Check(transaction.Commit(), "personnel.mdb", conn);
}

// The longest gap between ticks of a fast timer on the screen's thread.
class StallWatch : public QObject {
public:
    // A 2 ms timer on the screen's thread: any tick held back by work on the thread widens the gap
    // it records.
    StallWatch() {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start() {
        m_clock.start();
        // Gaps are measured from the clock's start, so a stall right after Start counts too.
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double StopMs() {
        m_timer.stop();
        // The gap from the last tick to the stop is counted as well, so a stall still running at
        // the stop is not lost.
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The memory the process holds, in MB, once freed memory went back.
double HeldMb() {
    // Freed heap goes back to the system before VmRSS is read. VmRSS is given in kB, so "VmRSS:
    // 61440 kB" reads as 60.0 MB. Where the status file cannot be read, the result is 0.
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

// stallMs is the longest tick gap during a press; doneMs is the time the action took before it
// returned.
struct Measure {
    double stallMs = 0;
    double doneMs = 0;
};

// Presses through the event loop: the action runs from a queued call, as a
// click does, while the watch ticks.
Measure Press(const std::function<void()>& action) {
    // The watch starts before the loop runs. The action fires 10 ms into the loop, so the watch
    // has a baseline of ticks first.
    StallWatch watch;
    QElapsedTimer clock;
    QEventLoop loop;
    Measure measure;
    QTimer::singleShot(10, &loop, [&] {
        clock.start();
        action();
        // doneMs covers only the action's synchronous part. Queued work it leaves behind shows up
        // in the stall, not here.
        measure.doneMs = clock.nsecsElapsed() / 1e6;
        // Waits another 20 ms before quitting, so that stalls from work queued by the action are
        // caught.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
    });
    watch.Start();
    loop.exec();
    measure.stallMs = watch.StopMs();
    return measure;
}

template <class T>
T* Find(QWidget* screen, const char* name) {
    // Children are found by object name; a missing one ends the run.
    T* child = screen->findChild<T*>(QLatin1String(name));
    if (!child) {
        std::fprintf(stderr, "no %s on the screen\n", name);
        std::exit(1);
    }
    return child;
}

// A QTest click goes through the widget's mouse events, so the button's signals fire as they would
// for a user.
void Click(QWidget* screen, const char* name) {
    QTest::mouseClick(Find<QAbstractButton>(screen, name), Qt::LeftButton);
}

int Rows(QWidget* screen, const char* list) {
    return Find<QAbstractItemView>(screen, list)->model()->rowCount();
}

// Prints an aligned row for a reader, then one "bench_stall:<action>" line with kelvo, limit and
// ratio fields for scripts.
void Report(const char* action, int size, const Measure& measure, int shown) {
    std::printf("%-44s %12d %9.1f ms %9.1f ms %9.1f ms %8d rows\n", action, size, measure.stallMs,
                kGoalMs, measure.doneMs, shown);
    std::printf("bench_stall:%s %d kelvo=%.1f limit=%.1f ratio=%.2f shown=%.1f\n", action, size,
                measure.stallMs, kGoalMs, measure.stallMs / kGoalMs, measure.doneMs);
    std::fflush(stdout);
}

void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s did not come out as expected\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Offscreen is the default, but a platform the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Smoke mode is on with KELVO_BENCH_SMOKE=1 or with --smoke as the first argument.
    const bool smoke = bench::Smoke() || (argc > 1 && std::strcmp(argv[1], "--smoke") == 0);
    auto* seam = new QuietSeam;
    InstallMessageSeam(std::unique_ptr<MessageSeam>(seam));
    const int size = smoke ? 1000 : 100000;

    // The installation must exist and be the working folder before Generate connects to its
    // databases.
    bench::Installation installation;
    Generate(size);
    std::printf("\nlongest stall of the screen's thread per action (limit: the 100 ms goal)\n");
    std::printf("%-44s %12s %12s %12s %12s %13s\n", "action", "rows", "stall", "goal", "done",
                "shown");

    {
        // Each screen lives in its own block, so it is destroyed before the next one is measured.
        CCheckScore scores;
        scores.show();
        QCoreApplication::processEvents();
        // The baseline is taken after the screen is shown, so the difference is the list's alone.
        const double before = HeldMb();
        Measure first = Press([&] { Click(&scores, "showAllButton"); });
        Report("score_query_show_all", size, first, Rows(&scores, "resultTable"));
        Expect(Rows(&scores, "resultTable") > 0, "显示全部");
        // What the shown list holds: the rows read and the view over them.
        const double listMb = HeldMb() - before;
        // The shown list's memory is printed against a 60 MB limit, in the same two-line form as
        // Report.
        std::printf("%-44s %12d %9.1f MB %9.1f MB\n", "score list memory", size, listMb, 60.0);
        std::printf("bench_stall:score_list_memory %d kelvo=%.1f limit=60.0 ratio=%.2f\n", size,
                    listMb, listMb / 60.0);
        // The second press refills a list that is already full.
        Measure again = Press([&] { Click(&scores, "showAllButton"); });
        Report("score_query_show_all_again", size, again, Rows(&scores, "resultTable"));
        Measure close = Press([&] { scores.close(); });
        Report("score_query_close", size, close, 0);
    }
    {
        CExamPaper bank;
        bank.show();
        // Every generated question stem contains this keyword, so the search matches the whole
        // bank.
        Find<QLineEdit>(&bank, "keywordEdit")->setText(QStringLiteral("正确"));
        Measure search = Press([&] { Click(&bank, "searchButton"); });
        Report("bank_keyword_search", size, search, Rows(&bank, "questionTable"));
        Expect(Rows(&bank, "questionTable") > 0, "the keyword search");
        auto* list = Find<QTableView>(&bank, "questionTable");
        // Aims at the centre of row 0, column 3, of the search result. The shown count comes from
        // the list after the double-click.
        Measure remove = Press([&] {
            // Press and release, then the press the system reports as a
            // double-click.
            const QPoint at = list->visualRect(list->model()->index(0, 3)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        Report("bank_double_click_delete", size, remove, Rows(&bank, "questionTable"));
    }
    {
        CExamLogin entry;
        entry.show();
        // Examinee 0 was generated with department and job 0, and it has not sat every tenth exam,
        // so the query has exams to list.
        Find<QLineEdit>(&entry, "examineeNameEdit")->setText(ExamineeName(0));
        Find<QComboBox>(&entry, "departmentComboBox")->setCurrentIndex(0);
        Find<QComboBox>(&entry, "jobComboBox")->setCurrentIndex(0);
        Measure query = Press([&] { Click(&entry, "queryButton"); });
        Report("entry_query_exams", size, query, Rows(&entry, "examTable"));
        Expect(Rows(&entry, "examTable") > 0, "查询考试");
    }
    {
        CCreateExam creation;
        creation.show();
        Find<QComboBox>(&creation, "departmentComboBox")->setCurrentIndex(0);
        Find<QComboBox>(&creation, "jobComboBox")->setCurrentIndex(0);
        Measure show = Press([&] { Click(&creation, "showButton"); });
        Report("creation_show_examinees", size, show, Rows(&creation, "candidateTable"));
        // Checking every candidate is not timed; only the move that follows it is.
        Click(&creation, "checkAllCandidatesButton");
        Measure move = Press([&] { Click(&creation, "moveButton"); });
        Report("creation_move_all_right", size, move, Rows(&creation, "chosenTable"));
        Expect(Rows(&creation, "chosenTable") > 0, "「>>」");
        Click(&creation, "checkAllChosenButton");
        Measure back = Press([&] { Click(&creation, "removeChosenButton"); });
        Report("creation_remove_all_chosen", size, back, Rows(&creation, "chosenTable"));
    }
    {
        CExamManagement management;
        management.show();
        auto* exams = Find<QTableWidget>(&management, "examTable");
        // Ticking the first exam's check box is the action timed here. The name box's entry count
        // is reported as the rows shown.
        Measure tick = Press([&] { exams->item(0, 0)->setCheckState(Qt::Checked); });
        Report("management_tick_exam", size, tick,
               Find<QComboBox>(&management, "nameComboBox")->count());
        Expect(Find<QComboBox>(&management, "nameComboBox")->count() > 0, "ticking an exam");
        // Deleting must leave exactly one row fewer; the confirmation is answered Yes by the
        // QuietSeam.
        const int before = exams->rowCount();
        Measure remove = Press([&] { Click(&management, "deleteExamButton"); });
        Report("management_delete_exam", size, remove, exams->rowCount());
        Expect(exams->rowCount() == before - 1, "删除考试");
    }
    return 0;
}
