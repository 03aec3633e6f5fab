#include "seat.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/open_data.h"
#include "data/picture_store.h"
#include "data/schema.h"
#include "records/exam_questions.h"
#include "records/progress_mark.h"
#include "records/vocabulary.h"
#include "room.h"
#include "taking/entry.h"
#include "taking/grading.h"

namespace {

// The status pipe to the room: "SEAT LIFE EVENT [TEXT]" lines, each written
// at once (shorter than a pipe's atomic write, so lines of many seats never
// mix).
class Status {
public:
    Status(int fd, int seat, int life)
        : m_fd(fd), m_prefix(QStringLiteral("%1 %2 ").arg(seat).arg(life)) {}

    void Say(const QString& event) const {
        QByteArray line = (m_prefix + event).toUtf8();
        line.replace('\n', ' ');
        line = line.left(500) + '\n';
        if (m_fd >= 0) {
            (void)!::write(m_fd, line.constData(), static_cast<size_t>(line.size()));
        }
        std::fputs(line.constData(), stderr);
    }

private:
    int m_fd;
    QString m_prefix;
};

const Status* g_status = nullptr;

// What the program would show the examinee; here each is a fault of the run.
// A program end (a tamper stop) ends the seat for real.
class SeatSeam final : public MessageSeam {
public:
    void Notice(const QString& text, const QString&) override { Shown(text); }
    bool AskYesNo(const QString& text, const QString&) override {
        Shown(text);
        return false;
    }
    void TimedNotice(const QString& text, const QString&, int) override { Shown(text); }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool OpenWithShell(const QString&) override { return false; }
    void EndProgram(int exitCode) override {
        g_status->Say(QStringLiteral("tamper ended %1 after: %2").arg(exitCode).arg(m_lastShown));
        std::fflush(stderr);
        ::_exit(3);
    }

private:
    void Shown(const QString& text) {
        m_lastShown = text;
        g_status->Say(QStringLiteral("notice ") + text);
    }
    QString m_lastShown;
};

// Appends "NAME VALUE" lines to a file of the seat's folder, each flushed, so
// that what a killed seat wrote is there for the room.
class LineFile {
public:
    explicit LineFile(const QString& path) : m_file(path) {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    void Add(const QString& name, const QString& value) {
        m_file.write((name + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
    }

private:
    QFile m_file;
};

// Runs `operation`, timed on the steady clock, and writes the milliseconds.
template <typename Operation>
auto Timed(LineFile& figures, const char* name, Operation operation) {
    const auto begin = std::chrono::steady_clock::now();
    auto result = operation();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    figures.Add(QLatin1String(name), QString::number(spent.count(), 'f', 3));
    return result;
}

void SleepUntil(qint64 nanoseconds) {
    const qint64 left = nanoseconds - SteadyNanoseconds();
    if (left > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
}

// An answer value of the question's type: one letter, true or false, or two
// to four letters in order.
QString SomeAnswer(std::mt19937& random, const QString& type) {
    if (type == kTrueFalse) {
        return random() % 2 ? QStringLiteral("A") : QStringLiteral("B");
    }
    if (type == kMultipleChoice) {
        for (;;) {
            const unsigned mask = 1 + random() % 15;
            QString letters;
            for (int i = 0; i < 4; ++i) {
                if (mask & (1u << i)) {
                    letters += QLatin1Char(static_cast<char>('A' + i));
                }
            }
            if (letters.size() >= 2) {
                return letters;
            }
        }
    }
    return QString(QLatin1Char(static_cast<char>('A' + random() % 4)));
}

const char* EnterResultName(EnterResult result) {
    switch (result) {
        case EnterResult::Entered:
            return "Entered";
        case EnterResult::Resumed:
            return "Resumed";
        case EnterResult::NoExams:
            return "NoExams";
        case EnterResult::PaperMissing:
            return "PaperMissing";
        case EnterResult::PaperMalformed:
            return "PaperMalformed";
        case EnterResult::NothingDrawn:
            return "NothingDrawn";
        case EnterResult::Closed:
            return "Closed";
        case EnterResult::Shortage:
            return "Shortage";
        case EnterResult::Stopped:
            return "Stopped";
        case EnterResult::Failed:
            return "Failed";
    }
    return "?";
}

// The seat's exam, from the entry query to the submission.
int SitExam(const SeatOrders& orders, const Status& status) {
    const QString name = SeatName(orders.seat);
    LineFile figures(QDir(orders.folder).filePath(kFiguresFile));
    LineFile answers(QDir(orders.folder).filePath(kAnswersFile));
    std::mt19937 random(orders.seed);
    const auto fail = [&status](const QString& what) {
        status.Say(QStringLiteral("error ") + what);
        return 1;
    };

    const EntryQueryResult listed = Timed(
        figures, kQueryOp, [&] { return QueryOpenExams(name, kRoomDepartment, kRoomJob, Now()); });
    if (listed.failed || listed.tampered || listed.stopped) {
        return fail(QStringLiteral("entry query: failed %1 tampered %2: %3")
                        .arg(listed.failed)
                        .arg(listed.tampered)
                        .arg(DataFailureText()));
    }
    const OpenExam* exam = nullptr;
    for (const OpenExam& open : listed.exams) {
        if (open.examName == kRoomExamName) {
            exam = &open;
        }
    }
    if (!exam) {
        return fail(QStringLiteral("entry query: the room's exam is not offered (%1 exams)")
                        .arg(listed.exams.size()));
    }

    ExamTicket ticket;
    QString refusal;
    const EnterResult entered = Timed(figures, kEnterOp, [&] {
        return EnterExam(exam->examNo, exam->examName, name, kRoomDepartment, kRoomJob, Now(),
                         &ticket, &refusal);
    });
    const EnterResult expected = orders.life == 0 ? EnterResult::Entered : EnterResult::Resumed;
    if (entered != expected) {
        return fail(QStringLiteral("entering: %1 where %2 was due: %3 %4")
                        .arg(QLatin1String(EnterResultName(entered)),
                             QLatin1String(EnterResultName(expected)), refusal, DataFailureText()));
    }

    // Opening the local file (keying it) is part of every entering and
    // grading; timed apart, it tells the local share of those figures.
    CADOConn sheet;
    if (!Timed(figures, kOpenOp, [&] { return sheet.Connect(kExamDb); })) {
        return fail(QStringLiteral("exam.mdb: ") + sheet.FailureText());
    }
    const std::optional<TypeCounts> counts = CountExamQuestions(sheet);
    if (!counts || counts->Total() == 0) {
        return fail(QStringLiteral("the sheet has no questions"));
    }
    const int total = counts->Total();
    status.Say(
        QStringLiteral("entered %1 %2").arg(total).arg(QLatin1String(EnterResultName(entered))));

    ResumeTicket progress;
    progress.participantId = ticket.participantId;
    progress.examNo = ticket.examNo;
    progress.drawnAt = ticket.drawnAt;
    progress.drawId = ticket.drawId;
    progress.secondsUsed = ticket.secondsUsed;
    progress.current = ticket.current;
    // The exam's own clock: the time used so far plus the seconds since now.
    const qint64 startedAt = SteadyNanoseconds() - qint64(ticket.secondsUsed) * 1000000000;
    const auto usedSeconds = [startedAt] {
        return static_cast<int>((SteadyNanoseconds() - startedAt) / 1000000000);
    };
    const auto save = [&](int current) {
        progress.secondsUsed = usedSeconds();
        progress.current = current;
        progress.pending.clear();
        return Timed(figures, kSaveOp, [&] { return SaveSheetProgress(progress, total, Now()); });
    };

    // 开始考试 (or the screen of a continued exam coming up): the mark says
    // the exam has begun before a question is shown.
    if (save(std::max(ticket.current, 1)) != MarkWrite::Written) {
        return fail(QStringLiteral("the start's progress save was not written: ") +
                    DataFailureText());
    }
    // What an interrupted exam kept is there as it was answered.
    std::map<int, QString> given;
    const std::optional<std::vector<int>> kept = AnsweredNumbers(sheet);
    if (!kept) {
        return fail(QStringLiteral("the answered questions cannot be read"));
    }
    for (const int number : *kept) {
        ExamQuestion question;
        if (!LoadExamQuestion(sheet, number, &question)) {
            return fail(QStringLiteral("question %1 cannot be read").arg(number));
        }
        given[number] = question.answer;
        answers.Add(QString::number(number), question.answer);
    }

    std::uniform_int_distribution<int> think(orders.thinkMs / 2, orders.thinkMs * 3 / 2);
    int sinceSave = 0;
    for (int number = 1; number <= total; ++number) {
        if (given.count(number)) {
            continue;
        }
        // The question on screen, its picture fetched as the screen does.
        ExamQuestion question;
        if (!LoadExamQuestion(sheet, number, &question)) {
            return fail(QStringLiteral("question %1 cannot be read").arg(number));
        }
        const QString picture =
            question.picture.isNull() ? QString() : question.picture.toString().trimmed();
        if (!picture.isEmpty()) {
            LocalPicture(PicturePath(picture), picture.toLongLong());
        }
        QThread::msleep(static_cast<unsigned long>(think(random)));
        const QString answer = SomeAnswer(random, question.type);
        if (!Timed(figures, kAnswerOp, [&] { return StoreAnswer(sheet, number, answer); })) {
            return fail(
                QStringLiteral("answer %1 not stored: %2").arg(number).arg(sheet.FailureText()));
        }
        answers.Add(QString::number(number), answer);
        status.Say(QStringLiteral("answered %1").arg(number));
        if (++sinceSave >= kAnswersPerSave && number < total) {
            sinceSave = 0;
            if (save(number + 1) != MarkWrite::Written) {
                return fail(QStringLiteral("progress save after %1 not written: %2")
                                .arg(number)
                                .arg(DataFailureText()));
            }
        }
    }

    // 交卷
    const GradeOutcome outcome = Timed(
        figures, kSubmitOp, [&] { return GradeAndRecord(sheet, ticket, usedSeconds(), Now()); });
    if (outcome.failed || outcome.stopped || outcome.alreadyTaken) {
        return fail(QStringLiteral("submitting: failed %1 stopped %2 taken %3: %4")
                        .arg(outcome.failed)
                        .arg(outcome.stopped)
                        .arg(outcome.alreadyTaken)
                        .arg(DataFailureText()));
    }
    // The result is recorded; the report's close leaves the sheet empty.
    DropResumeTicket(sheet);
    ClearExamQuestions(sheet);
    status.Say(QStringLiteral("done %1").arg(outcome.score));
    return 0;
}

}  // namespace

qint64 SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QStringList SeatArguments(const SeatOrders& o) {
    return {o.folder,
            QString::number(o.seat),
            QString::number(o.offsetMs),
            QString::number(o.thinkMs),
            QString::number(o.seed),
            QString::number(o.life),
            QString::number(o.statusFd),
            QString::number(o.goFd),
            o.goFile};
}

bool ReadSeatOrders(const QStringList& a, SeatOrders* o) {
    if (a.size() != 9) {
        return false;
    }
    bool ok[8] = {};
    o->folder = a[0];
    o->seat = a[1].toInt(&ok[0]);
    o->offsetMs = a[2].toLongLong(&ok[1]);
    o->thinkMs = a[3].toInt(&ok[2]);
    o->seed = a[4].toUInt(&ok[3]);
    o->life = a[5].toInt(&ok[4]);
    o->statusFd = a[6].toInt(&ok[5]);
    o->goFd = a[7].toInt(&ok[6]);
    o->goFile = a[8];
    ok[7] = o->seat > 0 && o->thinkMs >= 0;
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

int RunSeat(const SeatOrders& orders) {
    // A seat never outlives its room.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const Status status(orders.statusFd, orders.seat, orders.life);
    g_status = &status;
    if (!QDir::setCurrent(orders.folder)) {
        status.Say(QStringLiteral("error no folder ") + orders.folder);
        return 1;
    }
    InstallMessageSeam(std::make_unique<SeatSeam>());
    // The folder's data as the program opens it at its start.
    const QString problem = OpenData(orders.folder);
    if (!problem.isEmpty()) {
        status.Say(QStringLiteral("error opening the data: ") + problem);
        return 1;
    }
    // What the start cost (the program's start, its data opened): on a real
    // room that is paid on each PC before the exam, apart from the run.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 startMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    status.Say(QStringLiteral("ready %1").arg(startMs));
    if (orders.goFd >= 0) {
        // The room closes the pipe at its go moment.
        char byte;
        while (::read(orders.goFd, &byte, 1) > 0) {
        }
        ::close(orders.goFd);
        QFile go(orders.goFile);
        bool read = false;
        const qint64 goAt =
            go.open(QIODevice::ReadOnly) ? go.readAll().trimmed().toLongLong(&read) : 0;
        if (!read) {
            status.Say(QStringLiteral("error no go moment"));
            return 1;
        }
        SleepUntil(goAt + orders.offsetMs * 1000000);
    }
    status.Say(QStringLiteral("begin"));
    return SitExam(orders, status);
}
