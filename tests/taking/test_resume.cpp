// An exam cut off by a crash continues: the same questions, the answers given
// and the time left, for the same examinee only.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "fixtures.h"
#include "kelvo_build_settings.h"
#include "records/exam_questions.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "taking/entry.h"
#include "widgets.h"

using namespace fixtures;

namespace {

const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
const QString kExamName = QStringLiteral("安全考试");

// The ticket seal from its formula, hashed here over the GBK bytes.
QString ExpectedTicketSeal(qint64 participantId, qint64 examNo, const QString& drawnAt,
                           int secondsUsed, int questions) {
    QStringEncoder gbk("GB18030");
    const QByteArray bytes =
        gbk(QLatin1String(kelvo_build::kTicketPrefix) + QString::number(participantId) +
            QString::number(examNo) + drawnAt + QString::number(secondsUsed) +
            QString::number(questions));
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

struct Examinee {
    QString name;
    qint64 examNo = 0;
};

// The exam screen on a ticket, with the timers slowed down so that the test
// gives every tick itself.
struct Screen {
    explicit Screen(const ExamTicket& ticket) : dialog(ticket) {
        dialog.SetTickInterval(3600 * 1000);
        dialog.show();
    }
    QDateTime now = TestNow();
    ScopedClock clock{[this] { return now; }};
    CKelvoDlg dialog;
};

// Clicks where the user would: on the indicator at the left of an option.
void ClickOption(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The sheet as it stands: every question with its answer.
QStringList Sheet() {
    return Dump(kExamDb, {QStringLiteral("question")});
}

EnterResult Enter(const Examinee& who, ExamTicket* ticket, int minutes = 0,
                  QString* refusal = nullptr) {
    return EnterExam(who.examNo, kExamName, who.name, kDepartment, kJob,
                     TestNow().addSecs(minutes * 60), ticket, refusal);
}

}  // namespace

class TestResume : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ticketIsWrittenWithTheDraw();
    void ownSheetContinues();
    void otherSheetsAreHandledAsBefore_data();
    void otherSheetsAreHandledAsBefore();
    void endedOrTakenExamDoesNotContinue();
    void screenGoesOnWhereItStood();
    void screenKeepsTheTicketUpToDate();
    void cutOffOnTheRulesShowsThemAgain();
    void gradingEndsTheTicket();

private:
    // The usual bank and papers; 张三 and 李四 of 教务处/科员 sit one exam.
    ScreenFixture m_fixture;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
    Examinee m_me;
    Examinee m_other;
};

void TestResume::initTestCase() {
    m_me.name = QStringLiteral("张三");
    m_other.name = QStringLiteral("李四");
    Scene scene;
    scene.bankAndPapers = true;
    scene.examinees = {{m_me.name, kDepartment, kJob, 0}, {m_other.name, kDepartment, kJob, 0}};
    scene.exams = {{kExamName, QStringLiteral("安全试卷"), -10, 60, {0, 1}}};
    QVERIFY(m_fixture.Prepare(scene));
    m_me.examNo = m_other.examNo = m_fixture.ExamNo(0);
}

void TestResume::init() {
    QVERIFY(m_fixture.Fresh());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

void TestResume::cleanup() {
    m_seam.reset();
    m_fixture.Leave();
}

void TestResume::ticketIsWrittenWithTheDraw() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    QVERIFY(!ticket.resumed);
    const CRecordset row = Read(kExamDb, QStringLiteral("select * from ticket"));
    QCOMPARE(row.GetRecordCount(), 1);
    QCOMPARE(row.GetInt(QStringLiteral("参考ID")), ticket.participantId);
    QCOMPARE(row.GetInt(QStringLiteral("考试号")), m_me.examNo);
    QCOMPARE(row.GetString(QStringLiteral("抽题时间")), PaperTimeText(TestNow()));
    QCOMPARE(row.GetInt(QStringLiteral("已用秒数")), qint64(0));
    QCOMPARE(row.GetInt(QStringLiteral("当前题号")), qint64(0));
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             ExpectedTicketSeal(ticket.participantId, m_me.examNo, PaperTimeText(TestNow()), 0, 6));
}

void TestResume::ownSheetContinues() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    {
        auto exam = Open(kExamDb);
        QVERIFY(StoreAnswer(*exam, 1, QStringLiteral("C")));
        QVERIFY(StoreAnswer(*exam, 5, QStringLiteral("ABD")));
        QVERIFY(WriteResumeTicket(
            *exam, {first.participantId, m_me.examNo, first.drawnAt, 754, 4, QStringLiteral("B")},
            6));
    }
    const QStringList sheet = Sheet();

    // A crash later, the same examinee enters the same exam again.
    ExamTicket again;
    QCOMPARE(Enter(m_me, &again, 20), EnterResult::Resumed);
    QVERIFY(again.resumed);
    QCOMPARE(again.participantId, first.participantId);
    QCOMPARE(again.secondsUsed, 754);
    QCOMPARE(again.current, 4);
    QCOMPARE(again.pending, QStringLiteral("B"));
    QCOMPARE(again.drawnAt, first.drawnAt);
    QCOMPARE(again.paperTime, first.paperTime);
    QCOMPARE(again.timeLimit, first.timeLimit);
    QCOMPARE(Sheet(), sheet);
    QVERIFY(!(*m_seam)->ended);
}

enum class Left {
    OtherExaminee,
    NoTicket,
    BrokenTicketOfOther,
    BrokenTicket,
    BrokenQuestion,
    MissingQuestion
};

void TestResume::otherSheetsAreHandledAsBefore_data() {
    QTest::addColumn<Left>("left");
    QTest::addColumn<int>("result");
    const int entered = int(EnterResult::Entered);
    const int stopped = int(EnterResult::Stopped);
    QTest::newRow("someone else's sheet") << Left::OtherExaminee << entered;
    QTest::newRow("a sheet without ticket") << Left::NoTicket << entered;
    QTest::newRow("someone else's, seal broken") << Left::BrokenTicketOfOther << entered;
    QTest::newRow("his own, time used altered") << Left::BrokenTicket << stopped;
    QTest::newRow("his own, a question altered") << Left::BrokenQuestion << stopped;
    QTest::newRow("his own, a question removed") << Left::MissingQuestion << stopped;
}

void TestResume::otherSheetsAreHandledAsBefore() {
    QFETCH(Left, left);
    QFETCH(int, result);
    const Examinee& owner =
        left == Left::OtherExaminee || left == Left::BrokenTicketOfOther ? m_other : m_me;
    ExamTicket first;
    QCOMPARE(Enter(owner, &first), EnterResult::Entered);
    QVERIFY(StoreAnswer(*Open(kExamDb), 2, QStringLiteral("A")));
    switch (left) {
        case Left::OtherExaminee:
            break;
        case Left::NoTicket:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from ticket")));
            break;
        case Left::BrokenTicketOfOther:
        case Left::BrokenTicket:
            QVERIFY(Exec(kExamDb, QStringLiteral("update ticket set 已用秒数=3")));
            break;
        case Left::BrokenQuestion:
            QVERIFY(Exec(kExamDb, QStringLiteral("update question set 分值=9 where 编号=3")));
            break;
        case Left::MissingQuestion:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from question where 编号=6")));
            break;
    }
    const QStringList sheet = Sheet();
    (*m_seam)->Clear();

    ExamTicket ticket;
    QCOMPARE(int(Enter(m_me, &ticket)), result);
    if (result == int(EnterResult::Entered)) {
        // Emptied before a fresh draw, as any sheet left behind.
        QVERIFY(!ticket.resumed);
        QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question where 答题 is not "
                                               "null")),
                 qint64(0));
        QCOMPARE(Read(kExamDb, QStringLiteral("select 参考ID from ticket"))
                     .GetInt(QStringLiteral("参考ID")),
                 ticket.participantId);
        QVERIFY(!(*m_seam)->ended);
    } else {
        QVERIFY((*m_seam)->ended);
        QCOMPARE((*m_seam)->LastText(), kExamQuestionsTamperedText);
        QCOMPARE(Sheet(), sheet);
    }
}

void TestResume::endedOrTakenExamDoesNotContinue() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    const QStringList sheet = Sheet();
    // The exam ended while the program was down: no way back into it.
    ExamTicket ticket;
    QString refusal;
    QCOMPARE(Enter(m_me, &ticket, 61, &refusal), EnterResult::Closed);
    QCOMPARE(refusal, QStringLiteral("本次考试已经结束，不能进入！"));
    QCOMPARE(Sheet(), sheet);
}

void TestResume::screenGoesOnWhereItStood() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    QVERIFY(StoreAnswer(*Open(kExamDb), 1, QStringLiteral("C")));
    QVERIFY(WriteResumeTicket(
        *Open(kExamDb),
        {first.participantId, m_me.examNo, first.drawnAt, 600, 6, QStringLiteral("ABD")}, 6));
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Resumed);

    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    // Running at once, at question 6 with its choice, 20 of 30 minutes left.
    QVERIFY(dialog.IsStarted());
    QCOMPARE(dialog.CurrentNumber(), 6);
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60 - 600);
    QVERIFY(!Child<QWidget>(&dialog, "startButton")->isVisible());
    QVERIFY(!Child<QWidget>(&dialog, "backButton")->isVisible());
    QCOMPARE(Child<QLabel>(&dialog, "remainingLabel")->text(), QStringLiteral("00:20:00"));
    QVERIFY(Child<QCheckBox>(&dialog, "optionACheckBox")->isChecked());
    QVERIFY(Child<QCheckBox>(&dialog, "optionBCheckBox")->isChecked());
    QVERIFY(!Child<QCheckBox>(&dialog, "optionCCheckBox")->isChecked());
    QVERIFY(Child<QCheckBox>(&dialog, "optionDCheckBox")->isChecked());
    // The choice on screen is stored as any other when moving on.
    Click(&dialog, "prevButton");
    QCOMPARE(Read(kExamDb, QStringLiteral("select 答题 from question where 编号=6"))
                 .GetString(QStringLiteral("答题")),
             QStringLiteral("ABD"));
    // The answer stored before the crash is still there.
    Click(&dialog, "prevButton");
    Click(&dialog, "prevButton");
    Click(&dialog, "prevButton");
    Click(&dialog, "prevButton");
    QCOMPARE(dialog.CurrentNumber(), 1);
    QVERIFY(Child<QRadioButton>(&dialog, "optionCRadio")->isChecked());

    // The countdown goes on from where it stood.
    dialog.OnCountdownTick();
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60 - 601);
}

void TestResume::screenKeepsTheTicketUpToDate() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    Click(&dialog, "startButton");
    const auto stored = [] {
        const CRecordset row = Read(kExamDb, QStringLiteral("select * from ticket"));
        return QStringLiteral("%1 %2 %3")
            .arg(row.GetInt(QStringLiteral("已用秒数")))
            .arg(row.GetInt(QStringLiteral("当前题号")))
            .arg(row.GetString(QStringLiteral("当前答案")));
    };
    QCOMPARE(stored(), QStringLiteral("0 1 "));

    // A choice reaches the ticket as it is made, before any move.
    ClickOption(Child<QRadioButton>(&dialog, "optionBRadio"));
    QCOMPARE(stored(), QStringLiteral("0 1 B"));
    ClickOption(Child<QRadioButton>(&dialog, "optionDRadio"));
    QCOMPARE(stored(), QStringLiteral("0 1 D"));

    // The time used, every few ticks; the seal follows it.
    for (int tick = 0; tick < 5; ++tick) {
        screen.now = screen.now.addSecs(1);
        dialog.OnCountdownTick();
    }
    QCOMPARE(stored(), QStringLiteral("5 1 D"));
    const CRecordset row = Read(kExamDb, QStringLiteral("select 备注 from ticket"));
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             ExpectedTicketSeal(ticket.participantId, m_me.examNo, ticket.drawnAt, 5, 6));

    // Moving on stores the answer and starts the next question with no choice.
    Click(&dialog, "nextButton");
    QCOMPARE(stored(), QStringLiteral("5 2 "));
    // A lone tick of a multiple-choice question is no answer.
    for (int k = 2; k < 5; ++k) {
        Click(&dialog, "nextButton");
    }
    QCOMPARE(dialog.CurrentNumber(), 5);
    ClickOption(Child<QCheckBox>(&dialog, "optionACheckBox"));
    QCOMPARE(stored(), QStringLiteral("5 5 "));
    ClickOption(Child<QCheckBox>(&dialog, "optionCCheckBox"));
    QCOMPARE(stored(), QStringLiteral("5 5 AC"));
}

void TestResume::cutOffOnTheRulesShowsThemAgain() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    const QStringList sheet = Sheet();
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Resumed);
    QCOMPARE(Sheet(), sheet);
    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    QVERIFY(!dialog.IsStarted());
    QVERIFY(Child<QWidget>(&dialog, "startButton")->isVisible());
    Click(&dialog, "startButton");
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60);
}

void TestResume::gradingEndsTheTicket() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    Screen screen(ticket);
    Click(&screen.dialog, "startButton");
    (*m_seam)->answers = {true};
    Click(&screen.dialog, "submitButton");
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), qint64(1));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from ticket")), qint64(0));
    // The report still shows the sheet; the examinee cannot come back to it.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), qint64(6));
    ExamTicket again;
    QCOMPARE(Enter(m_me, &again), EnterResult::Closed);
}

QTEST_MAIN(TestResume)
#include "test_resume.moc"
