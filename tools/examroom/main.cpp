// kelvo-examroom: an exam room of N seats on one PostgreSQL server. Each seat
// is a process of its own that sits the exam with the program's own entry,
// answers, progress saves and grading; a tenth of them are killed while
// answering and continue. Reports the latencies and checks every row after.
//
//   KELVO_SERVER=CONNECTION kelvo-examroom --seats N [--window SECONDS] [--seed S]
//                                          [--pool CONNECTIONS] [--keep]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <map>
#include <vector>

#include "checks.h"
#include "figures.h"
#include "prepare.h"
#include "room.h"
#include "seat.h"
#include "seats_run.h"

namespace {

void PrintUsage() {
    std::fputs(
        "Usage: kelvo-examroom --seats N [--window SECONDS] [--seed S] [--pool CONNECTIONS]\n"
        "                      [--keep]\n"
        "\n"
        "Simulates an exam room of N seats on the PostgreSQL server that KELVO_SERVER\n"
        "names (a libpq connection string of a superuser, on this machine; without it\n"
        "the file KELVO_TEST_SERVER_FILE holds one). It makes a fresh installation in a\n"
        "database of its own, an exam open now for N examinees and N seat folders\n"
        "joined as exam seats (login room_seat, a member of kelvo_seat), then runs one\n"
        "process per seat: the seats log in over the window (default: 60 s for 500\n"
        "seats or more, else N/10 s and at least 10 s), answer every question with a\n"
        "think time that makes the exam last about the window again, save their\n"
        "progress and submit. A tenth of the seats are killed while answering and\n"
        "restarted at once. Then it checks every row on the server and prints the\n"
        "latencies. Exit status 0 only when every check holds and nothing failed.\n"
        "--pool puts a PgBouncer in transaction mode (found on the path, in /usr/sbin or\n"
        "as KELVO_PGBOUNCER) with CONNECTIONS server connections between the seats\n"
        "and the server, as the README advises for an exam room.\n"
        "--keep leaves the database and the folders for a look afterwards.\n",
        stderr);
}

struct Parsed {
    RoomOptions options;
    bool ok = false;
};

// "--keep" is removed first, wherever it stands, and the rest is read as flag-value pairs. An
// unknown flag, a value that is not a number, is negative or is out of range, a leftover argument,
// or a missing --seats leaves ok false.
Parsed ParseArguments(QStringList args) {
    Parsed parsed;
    RoomOptions& o = parsed.options;
    // -1 marks that no --window was given, so the default is set below.
    o.windowSeconds = -1;
    o.keep = args.removeAll(QStringLiteral("--keep")) > 0;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        bool number = false;
        const qint64 value = args[i + 1].toLongLong(&number);
        if (!number || value < 0) {
            return parsed;
        }
        if (args[i] == QLatin1String("--seats") && value >= 1 && value <= 9999) {
            o.seats = static_cast<int>(value);
        } else if (args[i] == QLatin1String("--window") && value >= 1 && value <= 3600) {
            o.windowSeconds = static_cast<int>(value);
        } else if (args[i] == QLatin1String("--pool") && value >= 1 && value <= 1000) {
            o.pool = static_cast<int>(value);
        } else if (args[i] == QLatin1String("--seed") && value <= 0xffffffffLL) {
            // The upper bound 0xffffffff is the largest value a quint32 seed can hold.
            o.seed = static_cast<quint32>(value);
        } else {
            return parsed;
        }
    }
    if (args.size() % 2 != 0 || o.seats == 0) {
        return parsed;
    }
    if (o.windowSeconds < 0) {
        // 500 seats or more get 60 s; fewer get seats/10 but at least 10 s. 50 seats give 10 s,
        // and 250 give 25 s.
        o.windowSeconds = o.seats >= 500 ? 60 : std::max(10, o.seats / 10);
    }
    parsed.ok = true;
    return parsed;
}

QString ServerConnection() {
    // KELVO_SERVER comes first, then the file named by KELVO_TEST_SERVER_FILE. When neither yields
    // text, the result is empty and main stops.
    QString server = qEnvironmentVariable("KELVO_SERVER").trimmed();
    if (server.isEmpty()) {
        QFile file(qEnvironmentVariable("KELVO_TEST_SERVER_FILE"));
        if (file.open(QIODevice::ReadOnly)) {
            server = QString::fromUtf8(file.readAll()).trimmed();
        }
    }
    return server;
}

// Every figure the seats wrote, by operation.
std::map<QString, std::vector<double>> ReadFigures(const Room& room) {
    // Merges every seat's figures file, one "operation value" per line. A seat without a readable
    // file adds nothing, and lines not of exactly two parts are skipped.
    std::map<QString, std::vector<double>> figures;
    for (const QString& folder : room.seatFolders) {
        QFile file(QDir(folder).filePath(kFiguresFile));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2) {
                figures[QString::fromUtf8(parts[0])].push_back(parts[1].toDouble());
            }
        }
    }
    return figures;
}

// Prepares the room, runs the seats, checks the rows, reads the figures and prints the report.
// Returns 2 when preparing fails, 1 when any check fails or any problem was reported, and 0
// otherwise.
int RunRoom(const RoomOptions& options) {
    QElapsedTimer clock;
    clock.start();
    Room room;
    QString error;
    std::printf(
        "kelvo-examroom: %d seats, window %d s, seed %u, %s\n", options.seats,
        options.windowSeconds, options.seed,
        options.pool > 0
            ? qPrintable(
                  QStringLiteral("through a pooler of %1 server connections").arg(options.pool))
            : "each seat connected to the server");
    std::fflush(stdout);
    // A failed prepare may leave part of the room behind; it is removed unless --keep was given.
    if (!PrepareRoom(options, &room, &error)) {
        std::fprintf(stderr, "kelvo-examroom: %s\n", qPrintable(error));
        if (!options.keep) {
            RemoveRoom(room);
        }
        return 2;
    }
    const double prepareSeconds = static_cast<double>(clock.elapsed()) / 1000;
    std::printf("prepared in %.1f s: database %s, folder %s, %d questions a sheet\n",
                prepareSeconds, qPrintable(room.database), qPrintable(room.folder), room.questions);
    std::fflush(stdout);

    const RunOutcome run = RunSeats(room, options);
    const std::vector<CheckLine> checks = CheckRoom(room, run);
    const std::map<QString, std::vector<double>> figures = ReadFigures(room);

    std::printf("seats ran in %.1f s (think time %d ms a question, %d killed and restarted)\n",
                run.wallSeconds, run.thinkMs, run.kills);
    std::printf(
        "server: max_connections %d; sampled each second: peak %d connections to the "
        "room's database, peak %d of them waiting for a lock\n",
        room.maxConnections, run.peakConnections, run.peakLockWaits);
    std::printf("%-26s %7s %9s %9s %9s %9s\n", "operation (ms)", "count", "p50", "p95", "p99",
                "max");
    // The order of this table is the print order. An operation with no figures prints a count of 0
    // and zeros.
    const struct {
        const char* op;
        const char* title;
    } rows[] = {{kQueryOp, "entry query"},
                {kEnterOp, "entering"},
                {kSaveOp, "progress save"},
                {kSubmitOp, "submitting"},
                {kAnswerOp, "answer (exam.mdb, local)"},
                {kOpenOp, "exam.mdb open (local)"}};
    std::map<QString, Summary> summaries;
    for (const auto& row : rows) {
        const auto found = figures.find(QLatin1String(row.op));
        const Summary s = Summarize(found == figures.end() ? std::vector<double>() : found->second);
        summaries[QLatin1String(row.op)] = s;
        std::printf("%-26s %7zu %9.1f %9.1f %9.1f %9.1f\n", row.title, s.count, s.p50, s.p95, s.p99,
                    s.max);
    }
    std::printf("wall time: %.1f s in all (prepare %.1f s, seats %.1f s)\n",
                static_cast<double>(clock.elapsed()) / 1000, prepareSeconds, run.wallSeconds);
    // The seats' time before the go is subtracted, so the first seat figure covers only the run
    // itself.
    std::printf(
        "processor time while the seats ran: server%s %.1f s, seats %.1f s (and %.1f s before the "
        "go: their programs' starts)\n",
        room.pooler ? " with its pooler" : "", run.serverCpuSeconds,
        run.seatCpuSeconds - run.seatStartCpuSeconds, run.seatStartCpuSeconds);

    bool allHold = true;
    for (const CheckLine& check : checks) {
        std::printf("check %-4s %s: %s\n", check.ok ? "ok" : "FAIL", qPrintable(check.name),
                    qPrintable(check.detail));
        allHold = allHold && check.ok;
    }
    int errors = 0;
    for (const SeatRecord& seat : run.seats) {
        errors += static_cast<int>(seat.problems.size());
    }
    errors += static_cast<int>(run.problems.size());
    // `met` adds the latency goals, but only the printed line depends on it; the exit status
    // ignores latency.
    const bool met = errors == 0 && allHold && summaries[QLatin1String(kEnterOp)].p99 <= 1000 &&
                     summaries[QLatin1String(kSubmitOp)].p99 <= 500;
    std::printf("goal: enter p99 <= 1000 ms, submit p99 <= 500 ms, errors 0 -> %s\n",
                met ? "met" : "missed");
    // With --keep, everything stays. Otherwise the room is removed only when every check held and
    // no problem was reported.
    if (options.keep) {
        std::printf("kept: database %s (%s), folder %s\n", qPrintable(room.database),
                    qPrintable(room.adminConnection), qPrintable(room.folder));
    } else if (allHold && errors == 0) {
        RemoveRoom(room);
    } else {
        // A failed run's rows and logs are what tells why.
        std::printf("left for a look: database %s (%s), folder %s\n", qPrintable(room.database),
                    qPrintable(room.adminConnection), qPrintable(room.folder));
    }
    std::fflush(stdout);
    return allHold && errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // With --seat-run first, this process acts as one seat: it reads its orders from the remaining
    // arguments and returns RunSeat's status, or 2 when the orders cannot be read.
    if (args.value(0) == QLatin1String("--seat-run")) {
        SeatOrders orders;
        if (!ReadSeatOrders(args.mid(1), &orders)) {
            std::fputs("kelvo-examroom: bad seat orders\n", stderr);
            return 2;
        }
        return RunSeat(orders);
    }
    const Parsed parsed = ParseArguments(args);
    if (!parsed.ok) {
        PrintUsage();
        return 2;
    }
    RoomOptions options = parsed.options;
    // Read after argument parsing, so bad arguments print the usage before the server is looked
    // for.
    options.server = ServerConnection();
    if (options.server.isEmpty()) {
        std::fputs("kelvo-examroom: name the server in KELVO_SERVER\n", stderr);
        return 2;
    }
    // The seats and kelvo-setup take their server from their folders'
    // settings, never from the superuser's connection here.
    qunsetenv("KELVO_SERVER");
    return RunRoom(options);
}
