// kelvo-killee: runs one writing operation of Kelvo over and over in a working
// folder until it is killed, and logs each step (flushed) before and after it,
// so that the harness can tell what had reached the files when the kill came.
//
//   kelvo-killee OPERATION DIR SEED LOG
//
// It prints "ready" once the operation is about to begin.

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "app/admin_passwords.h"
#include "bank/bank_settings.h"
#include "bank/question_import.h"
#include "bank/question_rows.h"
#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/open_data.h"
#include "data/schema.h"
#include "exams/exam_creation.h"
#include "exams/exam_management.h"
#include "exams/examinee_import.h"
#include "exams/examinee_register.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "sheet_mutator.h"
#include "sheets.h"
#include "taking/ckelvodlg.h"
#include "taking/entry.h"
#include "taking/grading.h"

namespace {

// Set by main before any operation runs; Log dereferences it, so nothing may log before main has
// opened the file.
QFile* g_log = nullptr;

// The file is opened unbuffered, and each line is flushed as soon as it is written. A SIGKILL can
// therefore lose at most the line in progress, and every earlier "try", "done" or "state" line is
// already in the file when the harness reads it.
void Log(const QString& line) {
    g_log->write(line.toUtf8() + '\n');
    g_log->flush();
}

// Answers Yes, notes what is shown, and ends for real.
class KilleeSeam final : public MessageSeam {
public:
    // Notices are not shown; their text is logged with "said " so the log records what the program
    // would have told the user.
    void Notice(const QString& text, const QString&) override {
        Log(QStringLiteral("said ") + text);
    }
    // Every confirmation is answered Yes, so deletions and other confirmed writes go ahead without
    // a user.
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void TimedNotice(const QString& text, const QString&, int) override {
        Log(QStringLiteral("said ") + text);
    }
    // No file is ever chosen, and opening with the shell reports failure, so no operation here can
    // depend on a dialog.
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool OpenWithShell(const QString&) override { return false; }
    // Logs the exit code and then ends through _exit, which runs no destructors or atexit
    // handlers. The log needs no further flush because Log has already flushed it.
    void EndProgram(int exitCode) override {
        Log(QStringLiteral("ended %1").arg(exitCode));
        ::_exit(exitCode);
    }
};

// The three values that identify a participant to QueryOpenExams and EnterExam.
struct Person {
    QString name;
    QString department;
    QString job;
};

// Everyone with an untaken participant row, in the register's order.
std::vector<Person> Untaken() {
    // Grouping by name, department and job lists a person with several matching rows only once,
    // placed by the smallest ID among their rows. For example, X has rows with IDs 5 and 7 and Y
    // has ID 3, so the result is Y then X. A failed connection gives an empty list.
    std::vector<Person> people;
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        return people;
    }
    const CRecordset rows = personnel.Query(
        QStringLiteral("select 姓名, 部门, 职务 from JoinExam where 辅助码 is null group by 姓名, "
                       "部门, 职务 order by min(ID)"));
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        people.push_back(
            {rows.At(r, 0).toString(), rows.At(r, 1).toString(), rows.At(r, 2).toString()});
    }
    return people;
}

// Queries and enters the person's first open exam.
EnterResult EnterFirst(const Person& who, ExamTicket* ticket) {
    // Read once, so the query and the entry see the same moment.
    const QDateTime now = Now();
    const EntryQueryResult listed = QueryOpenExams(who.name, who.department, who.job, now);
    if (listed.exams.empty()) {
        return EnterResult::NoExams;
    }
    // Only the first exam listed is entered; any others are left untouched.
    return EnterExam(listed.exams.front().examNo, listed.exams.front().examName, who.name,
                     who.department, who.job, now, ticket);
}

// Flushed at once because stdout is usually fully buffered when piped, and the harness may wait
// for this line before it starts timing the kill.
void SignalReady() {
    std::puts("ready");
    std::fflush(stdout);
}

// current follows the password the program should hold now, because ChangeAdminPassword needs the
// old one. It changes only after a reported Changed. A "try" with no "done" after it leaves two
// candidates: the last done value and the tried one. The loop never returns, so it ends only by
// the kill.
int Passwords(std::mt19937& random) {
    QString current = InitialPassword(AdminRole::SystemAdmin);
    SignalReady();
    for (;;) {
        // One round in four restores the initial password. The other rounds set a six-digit
        // number: 100000 + x % 900000 lies in 100000..999999.
        if (random() % 4 == 0) {
            const QString initial = InitialPassword(AdminRole::SystemAdmin);
            Log(QStringLiteral("try ") + initial);
            if (RestoreAdminPassword(AdminRole::SystemAdmin) == PasswordChange::Changed) {
                current = initial;
                Log(QStringLiteral("done ") + initial);
            }
        } else {
            const QString next = QString::number(100000 + random() % 900000);
            Log(QStringLiteral("try ") + next);
            if (ChangeAdminPassword(AdminRole::SystemAdmin, current, next) ==
                PasswordChange::Changed) {
                current = next;
                Log(QStringLiteral("done ") + next);
            }
        }
    }
}

// Returns 2 before printing "ready" when nobody is left untaken.
int Entering(std::mt19937& random) {
    const std::vector<Person> people = Untaken();
    if (people.empty()) {
        return 2;
    }
    SignalReady();
    for (;;) {
        // People are drawn with repetition, so the same person may be entered again, and the
        // logged EnterResult integer shows what each later entry met.
        const Person& who = people[random() % people.size()];
        ExamTicket ticket;
        Log(QStringLiteral("enter ") + who.name);
        const EnterResult result = EnterFirst(who, &ticket);
        Log(QStringLiteral("entered %1 %2").arg(who.name).arg(int(result)));
        // Half the time the sheet is left as a report leaves it.
        if (random() % 2 == 0) {
            CADOConn exam;
            if (exam.Connect(kExamDb)) {
                ClearExamQuestions(exam);
            }
        }
    }
}

// Sits the entered exam with random answers and records its result, as the
// examinee's submission does, then leaves the sheet as the report leaves it.
void SitAndGrade(std::mt19937& random, const QString& name, const ExamTicket& ticket) {
    // Nothing is stored or graded when the exam data cannot be opened.
    CADOConn exam;
    if (!exam.Connect(kExamDb)) {
        return;
    }
    // When the count fails, the default TypeCounts is used instead.
    const TypeCounts counts = CountExamQuestions(exam).value_or(TypeCounts());
    static const char* const answers[] = {"A", "B", "C", "D", "AB", "ACD"};
    // Questions are numbered from 1. Each one is answered with chance 2/3 from six fixed answers,
    // which include multi-letter ones, so blank, single and multiple answers all reach grading.
    for (int q = 1; q <= counts.Total(); ++q) {
        if (random() % 3 != 0) {
            StoreAnswer(exam, q, QLatin1String(answers[random() % 6]));
        }
    }
    Log(QStringLiteral("grade ") + name);
    // The time taken is a random 0..1799 seconds. "graded NAME 1" means the outcome did not fail,
    // and 0 means it failed.
    const GradeOutcome outcome =
        GradeAndRecord(exam, ticket, static_cast<int>(random() % 1800), Now());
    Log(QStringLiteral("graded %1 %2").arg(name).arg(outcome.failed ? 0 : 1));
    // After recording, the resume ticket and the questions are removed, as the report does.
    DropResumeTicket(exam);
    ClearExamQuestions(exam);
}

// Unlike the endless operations, this goes through the untaken people once, in order, and returns
// 0. Only an Entered or Resumed exam is sat.
int Grading(std::mt19937& random) {
    const std::vector<Person> people = Untaken();
    SignalReady();
    for (const Person& who : people) {
        ExamTicket ticket;
        const EnterResult entered = EnterFirst(who, &ticket);
        if (entered == EnterResult::Entered || entered == EnterResult::Resumed) {
            SitAndGrade(random, who.name, ticket);
        }
    }
    return 0;
}

// ---- Arranging and deleting exams ----

std::vector<Participant> Register() {
    // The empty filter asks for the whole register. A failed connection or lookup gives an empty
    // list.
    std::vector<Participant> people;
    CADOConn personnel;
    if (personnel.Connect(kPersonnelDb)) {
        for (const ExamineeRow& row :
             FindExaminees(personnel, {}).value_or(std::vector<ExamineeRow>())) {
            people.push_back({row.name, row.department, row.job, row.id});
        }
    }
    return people;
}

// Some of the register, in register order.
std::vector<Participant> SomeOf(std::mt19937& random, const std::vector<Participant>& all,
                                size_t most) {
    // Chooses wanted = 1..min(most, size) people by selection sampling. Entry i is taken with
    // chance (still needed)/(entries left), so exactly wanted are taken in register order.
    // Example: size 5, wanted 2, none taken by i = 3: random() % 2 < 2 always holds, so both
    // remaining entries are taken. all must be non-empty and most non-zero, since their minimum is
    // a modulus.
    std::vector<Participant> chosen;
    const size_t wanted = 1 + random() % std::min(most, all.size());
    for (size_t i = 0; i < all.size() && chosen.size() < wanted; ++i) {
        if (random() % (all.size() - i) < wanted - chosen.size()) {
            chosen.push_back(all[i]);
        }
    }
    return chosen;
}

// The creation screen's save of an exam open from now on, over one of the
// bank's papers; logs "create NAME PARTICIPANTS" and "created NAME 考试号".
qint64 CreateExam(std::mt19937& random, const std::vector<Participant>& people, int serial,
                  size_t most) {
    // The exam opens ten minutes before now and closes ten days later at the same time, so
    // QueryOpenExams lists it at once. The full score is left as the form's default when the
    // question bank cannot be opened.
    static const QString papers[] = {QStringLiteral("安全生产知识测验卷"),
                                     QStringLiteral("综合知识试卷")};
    NewExamForm form;
    form.examName = QStringLiteral("断电考试%1-%2").arg(random() % 100000).arg(serial);
    form.timeLimit = QStringLiteral("30");
    form.passMark = QStringLiteral("10");
    form.paperName = papers[random() % 2];
    {
        CADOConn questions;
        if (questions.Connect(kQuestionsDb)) {
            form.fullScore = CheckedPaperScore(questions, form.paperName).text;
        }
    }
    const QDateTime start = Now().addSecs(-600);
    form.startDate = start.date();
    form.startTime = start.time();
    form.endDate = start.date().addDays(10);
    form.endTime = start.time();
    const std::vector<Participant> participants = SomeOf(random, people, most);
    CADOConn personnel;
    if (!personnel.Connect(kPersonnelDb)) {
        // -1 reports that the exam could not be saved because the register could not be opened;
        // callers treat any number ≤ 0 as no exam.
        return -1;
    }
    // The "create" line comes before the save and "created" after it, so a kill between them
    // leaves it open whether the exam exists.
    Log(QStringLiteral("create %1 %2").arg(form.examName).arg(participants.size()));
    const SaveExamResult saved = SaveNewExam(personnel, form, participants);
    Log(QStringLiteral("created %1 %2").arg(form.examName).arg(saved.examNo));
    return saved.examNo;
}

// A new exam, a few of whose participants sit it.
void CreateSatExam(std::mt19937& random, const std::vector<Participant>& people, int serial) {
    // At most eight participants, so that only a few rows are added per exam.
    const qint64 examNo = CreateExam(random, people, serial, 8);
    CADOConn personnel;
    if (examNo <= 0 || !personnel.Connect(kPersonnelDb)) {
        return;
    }
    const CRecordset sitting = personnel.Query(
        QStringLiteral("select 姓名, 部门, 职务 from JoinExam where 考试号=? order by ID"),
        {examNo});
    // Only the first three participants by ID sit the exam. Each one enters it only when it is
    // among their open exams and the entry is a fresh Entered, not a resume.
    for (int r = 0; r < sitting.GetRecordCount() && r < 3; ++r) {
        const QString name = sitting.At(r, 0).toString();
        const QString department = sitting.At(r, 1).toString();
        const QString job = sitting.At(r, 2).toString();
        for (const OpenExam& open : QueryOpenExams(name, department, job, Now()).exams) {
            ExamTicket ticket;
            if (open.examNo == examNo && EnterExam(examNo, open.examName, name, department, job,
                                                   Now(), &ticket) == EnterResult::Entered) {
                SitAndGrade(random, name, ticket);
            }
        }
    }
}

// Results of several exams side by side, so that a deletion renumbers
// results of other exams too; ends when done.
int SeedResults(std::mt19937& random) {
    // Builds three sat exams and returns. It prints no "ready".
    const std::vector<Participant> people = Register();
    for (int serial = 1; serial <= 3; ++serial) {
        CreateSatExam(random, people, serial);
    }
    return 0;
}

int Creating(std::mt19937& random) {
    const std::vector<Participant> people = Register();
    if (people.empty()) {
        return 2;
    }
    SignalReady();
    for (int serial = 1;; ++serial) {
        // most is the whole register, so one exam may take every examinee.
        CreateExam(random, people, serial, people.size());
    }
}

// Deletes exams at random, new ones with results among them: before each
// deletion the log says what the exam holds,
//   delete 考试号 PARTICIPANTS RESULTS NAME
// and after it "deleted 考试号 OK".
int Deleting(std::mt19937& random) {
    // Each round opens a new connection. A failed connection ends the run with 2.
    const std::vector<Participant> people = Register();
    if (people.empty()) {
        return 2;
    }
    SignalReady();
    for (int serial = 1;; ++serial) {
        CADOConn personnel;
        if (!personnel.Connect(kPersonnelDb)) {
            return 2;
        }
        // A new sat exam is added one round in four, or whenever fewer than three exams exist, so
        // there is nearly always something to delete.
        if (random() % 4 == 0 || CountExams(personnel) < 3) {
            CreateSatExam(random, people, serial);
        }
        const std::optional<std::vector<ExamListRow>> exams = ReadExamList(personnel);
        if (!exams || exams->empty()) {
            continue;
        }
        const ExamListRow& gone = (*exams)[random() % exams->size()];
        // Participants are counted by 考试号 and results by 考试名称. The counts are logged before the
        // deletion, so the log records how many rows that deletion should remove.
        const CRecordset counts = personnel.Query(
            QStringLiteral("select (select count(*) from JoinExam where 考试号=?) as p, "
                           "(select count(*) from ExamScore where 考试名称=?) as r"),
            {gone.examNo, gone.name});
        Log(QStringLiteral("delete %1 %2 %3 %4")
                .arg(gone.examNo)
                .arg(counts.GetInt(QStringLiteral("p")))
                .arg(counts.GetInt(QStringLiteral("r")))
                .arg(gone.name));
        const bool deleted = DeleteExamRows(personnel, gone.examNo);
        Log(QStringLiteral("deleted %1 %2").arg(gone.examNo).arg(deleted ? 1 : 0));
    }
}

// ---- The renumbering deletions of the bank and the register ----

QByteArray SomePicture(std::mt19937& random) {
    // The picture is 40..239 by 30..129 pixels, filled with one colour taken from a random 32-bit
    // value, and returned as BMP bytes.
    QImage image(40 + static_cast<int>(random() % 200), 30 + static_cast<int>(random() % 100),
                 QImage::Format_RGB32);
    image.fill(QColor::fromRgb(random()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Deletes questions at random and adds new ones, half of them with a
// picture, so that the bank never runs dry:
//   delete-question ID  /  deleted-question ID OK
//   add-question STEM  /  added-question ID picture NUMBER OK
int DeletingQuestions(std::mt19937& random) {
    SignalReady();
    for (int serial = 1;; ++serial) {
        CADOConn questions;
        if (!questions.Connect(kQuestionsDb)) {
            return 2;
        }
        // All IDs are read again each round because deletions and additions change them.
        const CRecordset ids = questions.Query(QStringLiteral("select ID from question"));
        // A question is added on a coin flip, or whenever fewer than five remain, so a deletion
        // always has at least five to choose from.
        if (random() % 2 == 0 || ids.GetRecordCount() < 5) {
            NewQuestion q;
            q.subject = QStringLiteral("安全生产");
            q.type = kSingleChoice;
            q.stem = QStringLiteral("断电题%1-%2").arg(random() % 100000).arg(serial);
            q.options[0] = QStringLiteral("甲");
            q.options[1] = QStringLiteral("乙");
            q.options[2] = QStringLiteral("丙");
            q.options[3] = QStringLiteral("丁");
            q.answer = QStringLiteral("B");
            q.difficulty = kEasy;
            q.object = QStringLiteral("职工");
            Log(QStringLiteral("add-question ") + q.stem);
            const AddResult added =
                AddQuestion(questions, q, random() % 2 == 0 ? SomePicture(random) : QByteArray());
            Log(QStringLiteral("added-question %1 picture %2 %3")
                    .arg(added.id)
                    .arg(added.picture)
                    .arg(added.outcome == AddOutcome::Added ? 1 : 0));
            continue;
        }
        // The ID comes from the rows read this round, so it names a question that existed before
        // this deletion.
        const qint64 id = ids.At(static_cast<int>(random() % ids.GetRecordCount()), 0).toLongLong();
        Log(QStringLiteral("delete-question %1").arg(id));
        const DeleteResult result = DeleteQuestion(questions, id);
        Log(QStringLiteral("deleted-question %1 %2").arg(id).arg(result.deleted ? 1 : 0));
    }
}

// Deletes subjects at random and adds new ones:
//   delete-subject 编号 NAME  /  deleted-subject 编号 OK
int DeletingSubjects(std::mt19937& random) {
    SignalReady();
    for (int serial = 1;; ++serial) {
        CADOConn questions;
        if (!questions.Connect(kQuestionsDb)) {
            return 2;
        }
        const std::vector<SubjectRow> subjects = ReadSubjectRows(questions);
        // Same pattern as the questions, with a floor of three subjects.
        if (random() % 2 == 0 || subjects.size() < 3) {
            const QString name = QStringLiteral("科目%1-%2").arg(random() % 100000).arg(serial);
            Log(QStringLiteral("add-subject ") + name);
            const AddSubjectOutcome added = AddSubject(questions, name);
            Log(QStringLiteral("added-subject %1 %2")
                    .arg(name)
                    .arg(added == AddSubjectOutcome::Added ? 1 : 0));
            continue;
        }
        const SubjectRow& gone = subjects[random() % subjects.size()];
        Log(QStringLiteral("delete-subject %1 %2").arg(gone.number).arg(gone.name));
        const bool deleted = DeleteSubject(questions, gone.number);
        Log(QStringLiteral("deleted-subject %1 %2").arg(gone.number).arg(deleted ? 1 : 0));
    }
}

// Deletes examinees of the register at random and adds new ones:
//   delete-examinee ID 编号  /  deleted-examinee ID OK
int DeletingExaminees(std::mt19937& random) {
    SignalReady();
    for (int serial = 1;; ++serial) {
        CADOConn personnel;
        if (!personnel.Connect(kPersonnelDb)) {
            return 2;
        }
        const int count = CountExaminees(personnel);
        // A new examinee is added on a coin flip, or whenever fewer than five remain.
        if (random() % 2 == 0 || count < 5) {
            const QString name = QStringLiteral("新考生%1-%2").arg(random() % 100000).arg(serial);
            Log(QStringLiteral("add-examinee ") + name);
            const AddExamineeResult added = AddExamineeToRegister(
                personnel, name, QStringLiteral("后勤部"), QStringLiteral("职员"));
            Log(QStringLiteral("added-examinee %1 %2")
                    .arg(name)
                    .arg(added == AddExamineeResult::Added ? 1 : 0));
            continue;
        }
        // The number is drawn from 1..count, which reaches every examinee when 编号 runs from 1 to
        // count without gaps.
        const int number = 1 + static_cast<int>(random() % static_cast<quint32>(count));
        // The ID is looked up before the deletion, so the log ties the 编号 to the row it named at
        // that moment.
        const qint64 id =
            personnel.Query(QStringLiteral("select ID from examinee where 编号=?"), {number})
                .GetInt(QStringLiteral("ID"));
        Log(QStringLiteral("delete-examinee %1 %2").arg(id).arg(number));
        const bool deleted = DeleteExamineeByNumber(personnel, number);
        Log(QStringLiteral("deleted-examinee %1 %2").arg(id).arg(deleted ? 1 : 0));
    }
}

// The examinee's screen: choices, moves and jumps at random, with a fast
// clock. After each step the state the files must hold is logged:
//   state CURRENT USED PENDING stored=Q:A,…
// and before each step which question it may change: "try Q".
class Answering {
public:
    // Keeps references to the generator and the dialog, which must outlive it. questions is the
    // range for jumps.
    Answering(std::mt19937& random, CKelvoDlg& dialog, int questions)
        : m_random(random), m_dialog(dialog), m_questions(questions) {}

    // Actions 0..5 click an option, 6 and 7 click Next, 8 clicks Previous, and 9 jumps to a random
    // question. m_pending becomes the new choice only when the screen shows an answer that differs
    // from the one before. A move click records the answer shown on the current question as
    // stored. The pending answer is dropped only when the question number actually changes; for
    // example, Previous on question 1 keeps it.
    void Step() {
        const int current = m_dialog.CurrentNumber();
        const int action = static_cast<int>(m_random() % 10);
        if (action < 6) {
            Log(QStringLiteral("try %1").arg(current));
            const QString before = OnScreen();
            ClickSomeOption();
            const QString onScreen = OnScreen();
            // A click on the option already chosen (the stored answer shown
            // again) gives no new choice.
            if (!onScreen.isEmpty() && onScreen != before) {
                m_pending = onScreen;
            }
        } else if (action < 9) {
            Log(QStringLiteral("try %1").arg(current));
            const QString onScreen = OnScreen();
            Click(action < 8 ? "nextButton" : "prevButton");
            if (!onScreen.isEmpty()) {
                m_stored[current] = onScreen;
            }
            if (m_dialog.CurrentNumber() != current) {
                m_pending.clear();
            }
        } else {
            const int target = 1 + static_cast<int>(m_random() % m_questions);
            Log(QStringLiteral("try %1").arg(current));
            JumpTo(target);
            if (m_dialog.CurrentNumber() != current) {
                m_pending.clear();
            }
        }
        LogState();
    }

    // USED counts 30 * 60 minus the remaining seconds, so it takes a 30-minute exam: 1750
    // remaining logs 50. The std::map keeps the stored list ordered by question, as in "3:A,7:AC".
    void LogState() {
        QStringList stored;
        for (const auto& [number, answer] : m_stored) {
            stored << QStringLiteral("%1:%2").arg(number).arg(answer);
        }
        Log(QStringLiteral("state %1 %2 %3 %4")
                .arg(m_dialog.CurrentNumber())
                .arg(30 * 60 - m_dialog.RemainingSeconds())
                .arg(m_pending.isEmpty() ? QStringLiteral("-") : m_pending)
                .arg(stored.join(QLatin1Char(','))));
    }

private:
    // A visible checked radio for A..D, or the true/false radio (read as A/B), returns its single
    // letter. Ticked check boxes are gathered in A..D order but count only when two or more are
    // ticked: A and C give "AC", while B alone gives an empty string.
    QString OnScreen() const {
        QString letters;
        for (const char* letter : {"A", "B", "C", "D"}) {
            const auto* radio = m_dialog.findChild<QRadioButton*>(
                QStringLiteral("option%1Radio").arg(QLatin1String(letter)));
            if (radio && radio->isVisible() && radio->isChecked()) {
                return QLatin1String(letter);
            }
            const auto* box = m_dialog.findChild<QCheckBox*>(
                QStringLiteral("option%1CheckBox").arg(QLatin1String(letter)));
            if (box && box->isVisible() && box->isChecked()) {
                letters += QLatin1String(letter);
            }
        }
        for (const auto& [name, letter] : {std::pair{"trueRadio", "A"}, {"falseRadio", "B"}}) {
            const auto* radio = m_dialog.findChild<QRadioButton*>(QLatin1String(name));
            if (radio && radio->isVisible() && radio->isChecked()) {
                return QLatin1String(letter);
            }
        }
        return letters.size() >= 2 ? letters : QString();
    }

    // Any visible button whose name ends in Radio or CheckBox may be clicked, true/false included.
    // Clicking a ticked box unticks it.
    void ClickSomeOption() {
        std::vector<QAbstractButton*> shown;
        for (QAbstractButton* option : m_dialog.findChildren<QAbstractButton*>()) {
            const QString name = option->objectName();
            if (option->isVisible() && (name.endsWith(QLatin1String("Radio")) ||
                                        name.endsWith(QLatin1String("CheckBox")))) {
                shown.push_back(option);
            }
        }
        if (!shown.empty()) {
            shown[m_random() % shown.size()]->click();
        }
    }

    void Click(const char* name) {
        if (auto* button = m_dialog.findChild<QAbstractButton*>(QLatin1String(name))) {
            button->click();
        }
    }

    // Labels have no click(), so a press and a release at (2, 2) are sent straight to the label;
    // sendEvent delivers both before it returns. No matching label means no jump.
    void JumpTo(int number) {
        // The grid's number labels are named by their number.
        for (QLabel* label : m_dialog.findChildren<QLabel*>()) {
            if (label->objectName() == QStringLiteral("question%1Label").arg(number)) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(label, &press);
                QApplication::sendEvent(label, &release);
                return;
            }
        }
    }

    std::mt19937& m_random;
    CKelvoDlg& m_dialog;
    int m_questions;
    // The choice made on the current question that is not yet taken as stored; it is logged as "-"
    // when empty.
    QString m_pending;
    // For each question number, the answer taken to be in the files.
    std::map<int, QString> m_stored;
};

// Uses only the first untaken person. Returns 2 when nobody is untaken, and 3 unless the entry is
// a fresh Entered.
int Answer(std::mt19937& random) {
    const std::vector<Person> people = Untaken();
    if (people.empty()) {
        return 2;
    }
    ExamTicket ticket;
    Log(QStringLiteral("enter ") + people.front().name);
    if (EnterFirst(people.front(), &ticket) != EnterResult::Entered) {
        return 3;
    }
    Log(QStringLiteral("entered ") + people.front().name);
    CKelvoDlg dialog(ticket);
    // A second of the exam passes every 20 milliseconds here.
    dialog.SetTickInterval(20);
    dialog.show();
    int questions = 0;
    {
        CADOConn exam;
        if (exam.Connect(kExamDb)) {
            // The question count is read before "ready" and bounds the jumps.
            questions = CountExamQuestions(exam).value_or(TypeCounts()).Total();
        }
    }
    SignalReady();
    // "try 0" covers whatever the start click writes before any question is shown.
    Log(QStringLiteral("try 0"));
    if (auto* start = dialog.findChild<QAbstractButton*>(QStringLiteral("startButton"))) {
        start->click();
    }
    Log(QStringLiteral("started"));
    Answering answering(random, dialog, questions);
    answering.LogState();
    for (;;) {
        // Up to 5 ms of events let the dialog's timers fire between steps. The sleep of 0..7 ms
        // varies where the kill falls.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(static_cast<unsigned long>(random() % 8));
        answering.Step();
    }
}

// The spreadsheet imports, of whole workbooks and of broken ones from the
// imports' own mutator (the fuzz run), one after another.
int Importing(std::mt19937& random, bool questions) {
    // Seeds whose names start with 'q' feed the question import, and those starting with 'e' feed
    // the examinee import.
    std::vector<QByteArray> originals;
    for (const QString& name : MutationSeeds()) {
        if (name.startsWith(questions ? QLatin1Char('q') : QLatin1Char('e'))) {
            QFile file(SheetFixture(name));
            if (file.open(QIODevice::ReadOnly)) {
                originals.push_back(file.readAll());
            }
        }
    }
    if (originals.empty()) {
        return 2;
    }
    SheetMutator mutator(static_cast<quint32>(random()));
    // The file sits in the current folder, which main has set to the working folder.
    const QString path = QDir::current().filePath(
        questions ? QStringLiteral("import-questions.xls") : QStringLiteral("import-examinee.xls"));
    SignalReady();
    for (;;) {
        const QByteArray& original = originals[random() % originals.size()];
        QString how = QStringLiteral("whole");
        // Half the rounds import an original unchanged and log "whole". The others let the mutator
        // break it and describe how it did.
        const QByteArray bytes = random() % 2 == 0 ? original : mutator.Mutate(original, &how);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0) {
            return 2;
        }
        // Closed before importing, so the importer reads the whole of what was written.
        file.close();
        Log(QStringLiteral("import ") + how);
        CADOConn conn;
        if (!conn.Connect(questions ? kQuestionsDb : kPersonnelDb)) {
            return 2;
        }
        const ImportOutcome outcome =
            questions ? ImportQuestions(conn, path) : ImportExaminees(conn, path);
        // The ImportOutcome status is logged as an integer.
        Log(QStringLiteral("imported %1").arg(int(outcome.status)));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Runs without a display unless a platform is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    // The count of five includes the program's own name.
    if (args.size() != 5) {
        std::fputs("usage: kelvo-killee OPERATION DIR SEED LOG\n", stderr);
        return 2;
    }
    QFile log(args[4]);
    // Append lets runs share one log, and Unbuffered sends each write straight to the file.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return 2;
    }
    g_log = &log;
    // Relative paths, such as the import files, then fall in the working folder.
    if (!QDir::setCurrent(args[2])) {
        return 2;
    }
    // Installed before OpenData, so any message while opening is logged and answered.
    InstallMessageSeam(std::make_unique<KilleeSeam>());
    // The folder's data as the program opens it: its files, or its server.
    if (!OpenData(args[2]).isEmpty()) {
        return 2;
    }
    // A seed that is not a number parses as 0.
    std::mt19937 random(args[3].toUInt());
    const QString operation = args[1];
    if (operation == QLatin1String("password")) {
        return Passwords(random);
    }
    if (operation == QLatin1String("enter")) {
        return Entering(random);
    }
    if (operation == QLatin1String("grade")) {
        return Grading(random);
    }
    if (operation == QLatin1String("answer")) {
        return Answer(random);
    }
    if (operation == QLatin1String("seed-results")) {
        return SeedResults(random);
    }
    if (operation == QLatin1String("create-exam")) {
        return Creating(random);
    }
    if (operation == QLatin1String("delete-exam")) {
        return Deleting(random);
    }
    if (operation == QLatin1String("delete-question")) {
        return DeletingQuestions(random);
    }
    if (operation == QLatin1String("delete-subject")) {
        return DeletingSubjects(random);
    }
    if (operation == QLatin1String("delete-examinee")) {
        return DeletingExaminees(random);
    }
    if (operation == QLatin1String("import-questions")) {
        return Importing(random, true);
    }
    if (operation == QLatin1String("import-examinees")) {
        return Importing(random, false);
    }
    std::fprintf(stderr, "unknown operation %s\n", qPrintable(operation));
    return 2;
}
