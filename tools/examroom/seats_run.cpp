/*
 * Drives a whole room run by starting one seat process per seat, each a fresh run of this program
 * with --seat-run. It reads the status lines they all write into one shared pipe and turns them
 * into a SeatRecord per seat. The order is fixed: pipes, plan, starts, and a wait for every ready
 * line. Then the go moment is written to a file before the go pipe is closed, and a loop reads
 * status, kills due victims, reaps ended seats and samples the server. A seat killed by the room
 * is started again at once with its life counted up, so the new process must continue the
 * interrupted exam.
 */
#include "seats_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

#include "data/adoconn.h"
#include "figures.h"
#include "process.h"
#include "room.h"
#include "seat.h"

namespace {

// Every moment kept here (go, deadlines, kills) is in steady-clock nanoseconds, the clock the
// seats share through SteadyNanoseconds.
constexpr qint64 kSecond = 1000000000;
// Generous bounds for a slow machine (sanitizers, two loaded cores): every
// seat must be ready this long after the last was started, and end this long
// after its window's share of work.
constexpr qint64 kReadyLimit = 300 * kSecond;
constexpr qint64 kSeatSlack = 300 * kSecond;

// RunSeats builds one per run and calls Run once; m_out starts empty, is filled from the seats'
// lines and is returned by value.
class RoomRun {
public:
    RoomRun(const Room& room, const RoomOptions& options) : m_room(room), m_options(options) {}

    RunOutcome Run() {
        m_out.seats.resize(static_cast<size_t>(m_options.seats));
        // The mean think time spreads the questions over the window: a 600 second window with 40
        // questions gives 15000 ms; the max guards a zero question count.
        m_out.thinkMs = m_options.windowSeconds * 1000 / std::max(1, m_room.questions);
        if (!OpenPipes()) {
            m_out.problems << QStringLiteral("no pipes: %1").arg(qt_error_string(errno));
            return m_out;
        }
        // Planning comes before the starts because Start reads each seat's offset from
        // m_offsetsMs.
        PlanSeats();
        m_goFile = QDir(m_room.folder).filePath(QStringLiteral("go"));
        for (int k = 1; k <= m_options.seats; ++k) {
            Start(k);
        }
        WaitUntilReady();

        const double serverBefore = ServerCpuSeconds(m_room.postmaster) + PoolerCpuSeconds();
        const double seatsBefore = ChildrenCpuSeconds();
        // The go moment lies ahead by the time every seat takes to wake and
        // read it (a few milliseconds of processor time each, all at once on
        // this machine's cores): a real room's PCs do not wake on one pipe, and
        // the first seats must not start in that crowd.
        m_goAt = SteadyNanoseconds() + kSecond / 5 + qint64(m_options.seats) * 3 * 1000000;
        // With 100 seats the go lies 0.2 s + 300 ms = 0.5 s ahead. The file is written before the
        // pipe closes, because each seat reads it as soon as its read of the pipe ends.
        QFile go(m_goFile);
        if (!go.open(QIODevice::WriteOnly) || go.write(QByteArray::number(m_goAt)) < 0) {
            m_out.problems << QStringLiteral("the go moment cannot be written");
        }
        // Closing the room's write end ends every seat's read at once; that end keeps
        // close-on-exec, so no seat holds a write end that would keep the pipe open.
        go.close();
        ::close(m_goWrite);
        ::close(m_goRead);
        m_goRead = -1;
        // A seat may run three windows past its own start, plus slack, before it counts as
        // overdue; a restart gets a fresh deadline in Reap.
        for (size_t i = 0; i < m_out.seats.size(); ++i) {
            m_out.seats[i].deadline =
                m_goAt + m_offsetsMs[i] * 1000000 + 3 * WindowNs() + kSeatSlack;
        }

        // The connection serves only the sampling; if it does not connect, the run goes on and the
        // peaks stay 0.
        CADOConn maintenance;
        maintenance.ConnectServer(m_room.maintenanceConnection);
        qint64 nextSample = 0;
        // Each round waits up to 50 ms for lines, so kills land within about that of their moment;
        // the loop ends only when no seat runs, restarts included.
        while (Running() > 0) {
            Pump(50);
            KillDue();
            Reap();
            if (SteadyNanoseconds() >= nextSample && maintenance.IsConnected()) {
                nextSample = SteadyNanoseconds() + kSecond;
                // Connections, and those waiting for a lock (the shared
                // databases' transaction locks are advisory ones).
                const CRecordset count = maintenance.Query(
                    QStringLiteral("select (select count(*) from pg_stat_activity where "
                                   "datname=?), (select count(*) from pg_locks l join "
                                   "pg_database d on d.oid=l.database where d.datname=? and "
                                   "not l.granted)"),
                    {m_room.database, m_room.database});
                // Peaks are the highest of once-a-second samples; shorter spikes between two
                // samples are not seen.
                m_out.peakConnections =
                    std::max(m_out.peakConnections, static_cast<int>(count.At(0, 0).toLongLong()));
                m_out.peakLockWaits =
                    std::max(m_out.peakLockWaits, static_cast<int>(count.At(0, 1).toLongLong()));
            }
        }
        // Takes the lines still in the pipe after the last seat ended.
        Pump(0);
        m_out.wallSeconds = static_cast<double>(SteadyNanoseconds() - m_goAt) / kSecond;
        m_out.seatCpuSeconds = ChildrenCpuSeconds() - seatsBefore;
        for (const SeatRecord& seat : m_out.seats) {
            // Only first lives report a start cost (see Handle), so this sums one start per seat.
            m_out.seatStartCpuSeconds += static_cast<double>(seat.startCpuMs) / 1000;
        }
        m_out.serverCpuSeconds =
            ServerCpuSeconds(m_room.postmaster) + PoolerCpuSeconds() - serverBefore;
        ::close(m_statusRead);
        ::close(m_statusWrite);
        return m_out;
    }

private:
    // The pooler works for the server: its time is the server's.
    double PoolerCpuSeconds() const {
        return m_room.pooler ? ProcessCpuSeconds(m_room.pooler->Pid()) : 0;
    }

    qint64 WindowNs() const { return qint64(m_options.windowSeconds) * kSecond; }

    // Both pipes begin close-on-exec, and then only the seats' ends, the status write end and the
    // go read end, are made inheritable.
    bool OpenPipes() {
        int status[2];
        int go[2];
        if (pipe2(status, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
            return false;
        }
        m_statusRead = status[0];
        m_statusWrite = status[1];
        m_goRead = go[0];
        m_goWrite = go[1];
        // The seats' ends stay open in them.
        fcntl(m_statusWrite, F_SETFD, 0);
        fcntl(m_goRead, F_SETFD, 0);
        // Nonblocking lets Pump drain the pipe until it is empty; the room keeps its own write end
        // open, so a blocking read would never see an end.
        fcntl(m_statusRead, F_SETFL, O_NONBLOCK);
        // Room for the lines of many seats while the room is busy.
        fcntl(m_statusRead, F_SETPIPE_SZ, 1 << 20);
        return true;
    }

    // Start moments spread uniformly over the window; a tenth of the seats
    // killed after a random share of their answers, a moment later.
    void PlanSeats() {
        // One generator drives offsets, victim choice, shares and delays, so the same seed and
        // seat count give the same plan.
        std::mt19937 random(m_options.seed);
        std::uniform_int_distribution<qint64> offset(0, qint64(m_options.windowSeconds) * 1000 - 1);
        for (int k = 0; k < m_options.seats; ++k) {
            m_offsetsMs.push_back(offset(random));
        }
        std::vector<int> order(static_cast<size_t>(m_options.seats));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        // A tenth of the seats, but at least one when there are two or more: 25 seats give 2
        // victims, 5 give 1, and a single seat gives none.
        const int victims = m_options.seats >= 2 ? std::max(1, m_options.seats / 10) : 0;
        std::uniform_real_distribution<double> share(0.1, 0.9);
        // A delay under half the mean think time lands the kill while the seat thinks about its
        // next question, since a seat's think time is at least half the mean.
        std::uniform_int_distribution<int> delay(0, std::max(0, m_out.thinkMs / 2 - 1));
        for (int v = 0; v < victims; ++v) {
            SeatRecord& seat = m_out.seats[static_cast<size_t>(order[static_cast<size_t>(v)])];
            seat.victim = true;
            seat.killShare = share(random);
            seat.killDelayMs = delay(random);
        }
    }

    // Starts seat k (1-based) for its first life and for each restart, which is why killedByRoom
    // is reset here.
    void Start(int k) {
        SeatRecord& seat = m_out.seats[static_cast<size_t>(k - 1)];
        SeatOrders orders;
        orders.folder = m_room.seatFolders[static_cast<size_t>(k - 1)];
        orders.seat = k;
        orders.offsetMs = m_offsetsMs[static_cast<size_t>(k - 1)];
        orders.thinkMs = m_out.thinkMs;
        // The seed differs per seat and per life, so a restart does not repeat the answers of its
        // killed life.
        orders.seed = m_options.seed * 1000003u + static_cast<quint32>(k) * 7919u +
                      static_cast<quint32>(seat.life);
        orders.life = seat.life;
        orders.statusFd = m_statusWrite;
        // Only the first life waits for the go; a restart begins at once.
        orders.goFd = seat.life == 0 ? m_goRead : -1;
        orders.goFile = m_goFile;
        const pid_t pid =
            StartProgram(QCoreApplication::applicationFilePath(),
                         QStringList{QStringLiteral("--seat-run")} + SeatArguments(orders),
                         QDir(orders.folder).filePath(kSeatLogFile));
        // A seat that cannot start counts as not running, so neither the ready wait nor the main
        // loop waits on it.
        if (pid < 0) {
            seat.problems << QStringLiteral("could not start");
            seat.running = false;
            return;
        }
        seat.pid = pid;
        seat.running = true;
        seat.killedByRoom = false;
        // Reap finds the seat by pid; a killed life's pid was erased there before the restart.
        m_byPid[pid] = k;
    }

    int Running() const {
        return static_cast<int>(std::count_if(m_out.seats.begin(), m_out.seats.end(),
                                              [](const SeatRecord& s) { return s.running; }));
    }

    // Seats already reaped do not hold the wait; only running seats without a ready line do.
    void WaitUntilReady() {
        const qint64 limit = SteadyNanoseconds() + kReadyLimit;
        for (;;) {
            Pump(100);
            Reap();
            const bool waiting =
                std::any_of(m_out.seats.begin(), m_out.seats.end(),
                            [](const SeatRecord& s) { return s.running && !s.ready; });
            if (!waiting) {
                return;
            }
            if (SteadyNanoseconds() > limit) {
                m_out.problems << QStringLiteral("not every seat was ready in time");
                return;
            }
        }
    }

    // Reads the seats' status lines for up to `waitMs`.
    void Pump(int waitMs) {
        // A partial line stays in m_pending until its newline arrives in a later call; each seat
        // writes whole lines at once, so lines of different seats do not interleave.
        pollfd fd{m_statusRead, POLLIN, 0};
        if (poll(&fd, 1, waitMs) <= 0) {
            return;
        }
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(m_statusRead, chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            m_pending.append(chunk, static_cast<int>(got));
        }
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            Handle(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    // "SEAT LIFE EVENT [TEXT]"
    void Handle(const QString& line) {
        // Lines with fewer than three words or a seat number out of range are dropped; the words
        // after the event form the text.
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 3) {
            return;
        }
        const int k = parts[0].toInt();
        if (k < 1 || k > m_options.seats) {
            return;
        }
        SeatRecord& seat = m_out.seats[static_cast<size_t>(k - 1)];
        const int life = parts[1].toInt();
        const QString& event = parts[2];
        const QString text = parts.mid(3).join(QLatin1Char(' '));
        if (event == QLatin1String("ready")) {
            seat.ready = true;
            if (life == 0) {
                // Only the first life's start cost is kept; a restart's start falls into the seat
                // total alone.
                seat.startCpuMs = parts.value(3).toLongLong();
            }
        } else if (event == QLatin1String("entered")) {
            seat.questions = parts.value(3).toInt();
            if (life > 0 && parts.value(4) == QLatin1String("Resumed")) {
                seat.resumed = true;
            }
        } else if (event == QLatin1String("answered")) {
            const int number = parts.value(3).toInt();
            // The kill point is the answer number at the share, kept within 1..questions-1 so at
            // least one answer is left: share 0.35 of 40 questions gives 14.
            const int after = std::clamp(static_cast<int>(seat.killShare * seat.questions), 1,
                                         std::max(1, seat.questions - 1));
            if (seat.victim && life == 0 && number == after) {
                seat.killAt = SteadyNanoseconds() + qint64(seat.killDelayMs) * 1000000;
            }
        } else if (event == QLatin1String("done")) {
            seat.done = true;
        } else if (event == QLatin1String("tamper")) {
            seat.tamperStop = true;
            seat.problems << QStringLiteral("life %1: tamper stop: %2").arg(life).arg(text);
        } else if (event == QLatin1String("error") || event == QLatin1String("notice")) {
            seat.problems << QStringLiteral("life %1: %2 %3").arg(life).arg(event, text);
        }
    }

    void KillDue() {
        const qint64 now = SteadyNanoseconds();
        for (SeatRecord& seat : m_out.seats) {
            // A due kill is checked before the deadline in the same round. killedByRoom is set
            // only when the signal was sent, and Reap restarts only then.
            if (seat.running && seat.killAt && now >= seat.killAt && seat.life == 0 && !seat.done) {
                seat.killAt = 0;
                if (::kill(seat.pid, SIGKILL) == 0) {
                    seat.killedByRoom = true;
                }
            } else if (seat.running && now > seat.deadline && seat.deadline) {
                // An overdue seat is reported once, because deadline goes to 0, and then killed;
                // without killedByRoom, Reap records it as ended by a signal and does not restart
                // it.
                seat.problems << QStringLiteral("life %1: did not end in time").arg(seat.life);
                seat.deadline = 0;
                ::kill(seat.pid, SIGKILL);
            }
        }
    }

    void Reap() {
        int status = 0;
        pid_t pid;
        // Reaps every ended child without blocking; pids not in m_byPid are skipped.
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            const auto found = m_byPid.find(pid);
            if (found == m_byPid.end()) {
                continue;
            }
            const int k = found->second;
            m_byPid.erase(found);
            // Its last lines may still be in the pipe: read them before it
            // is judged.
            Pump(0);
            SeatRecord& seat = m_out.seats[static_cast<size_t>(k - 1)];
            seat.running = false;
            // Only a room kill confirmed by SIGKILL as the cause of death leads to a restart;
            // every other end is judged below.
            if (seat.killedByRoom && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                // A kill that came after the hand-in (its line read only
                // now) leaves nothing to continue.
                if (seat.done) {
                    continue;
                }
                // The examinee starts the program again at once.
                ++m_out.kills;
                // The new life's deadline runs from now, since the restart begins at once.
                ++seat.life;
                seat.deadline = SteadyNanoseconds() + 3 * WindowNs() + kSeatSlack;
                Start(k);
                continue;
            }
            // A nonzero exit or any other signal is a problem, and so is a clean exit with no done
            // line.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                seat.problems << QStringLiteral("life %1: ended with %2 %3")
                                     .arg(seat.life)
                                     .arg(WIFEXITED(status) ? QStringLiteral("exit code")
                                                            : QStringLiteral("signal"))
                                     .arg(WIFEXITED(status) ? WEXITSTATUS(status)
                                                            : WTERMSIG(status));
            } else if (!seat.done) {
                seat.problems << QStringLiteral("life %1: ended without submitting").arg(seat.life);
            }
        }
    }

    // Both references must outlive the RoomRun.
    const Room& m_room;
    const RoomOptions& m_options;
    RunOutcome m_out;
    // Each seat's start offset after the go, by 0-based seat index.
    std::vector<qint64> m_offsetsMs;
    // Maps the pid of each running seat process to its 1-based seat number.
    std::map<pid_t, int> m_byPid;
    QByteArray m_pending;
    QString m_goFile;
    // Stays 0 until the go moment is set.
    qint64 m_goAt = 0;
    int m_statusRead = -1;
    int m_statusWrite = -1;
    int m_goRead = -1;
    int m_goWrite = -1;
};

}  // namespace

// What went wrong is reported in the outcome's problem lists, not by a failure code.
RunOutcome RunSeats(const Room& room, const RoomOptions& options) {
    return RoomRun(room, options).Run();
}
