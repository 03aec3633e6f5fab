/*
 * Builds a load-test room on a server and tears it down again. PrepareRoom checks max_connections
 * against the seats or the pooler and creates a database named after this process. It may start a
 * Pooler, has kelvo-setup make a demo admin installation, creates the seats' login, and writes
 * examinees and an open exam. Last, it runs kelvo-setup once per seat folder, several at a time.
 * Each step records what it made in Room before the next step can fail, so RemoveRoom can drop the
 * database and delete the scratch folder after a partial preparation.
 */
#include "prepare.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "connection_text.h"
#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/pg_session.h"
#include "data/schema.h"
#include "figures.h"
#include "process.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "room.h"

namespace {

// The demo's one-subject paper, which the demo's bank fills.
const QString kRoomPaper = QStringLiteral("安全生产知识测验卷");
// Server connections a seat holds: one, kept open between its operations
// (its personnel and questions wrappers take turns with it).
constexpr int kConnectionsPerSeat = 1;
// Connections the room needs beyond the seats': the room itself, the
// server's own workers and the superuser's reserve.
constexpr int kSpareConnections = 20;

// A kelvo-setup beside this executable wins over the path fixed at compile time by
// KELVO_SETUP_PROGRAM.
QString SetupProgram() {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvo-setup"));
    return QFileInfo::exists(beside) ? beside : QStringLiteral(KELVO_SETUP_PROGRAM);
}

// Always returns false, so callers can return it directly; the message is prefixed with what
// failed.
bool Fail(QString* error, const QString& what, const CADOConn& conn) {
    *error = what + QStringLiteral(": ") + conn.FailureText();
    return false;
}

// kelvo-setup's orders for seat k + 1's folder: an exam seat of the room,
// through the pooler when there is one.
QStringList SeatJoinArguments(const Room& room, size_t k) {
    // Seat k + 1 gets seatFolders[k]; every seat shares the one seatConnection, which already
    // points at the pooler's socket when there is one.
    QStringList arguments{room.seatFolders[k], QStringLiteral("--server"), room.seatConnection,
                          QStringLiteral("--join"), QStringLiteral("--seat")};
    if (room.pooler) {
        arguments << QStringLiteral("--pooled");
    }
    return arguments;
}

// Every seat's folder joined to the server as an exam seat, by kelvo-setup,
// a few at a time.
bool JoinSeats(Room* room, QString* error) {
    const QString setup = SetupProgram();
    // At most atOnce setup children run: 8 with 8 ideal threads, and never fewer than 2.
    const int atOnce = std::max(2, QThread::idealThreadCount());
    std::set<pid_t> running;
    bool allJoined = true;
    // waitpid(-1) reaps whichever child ends first. Only pids in running count, and one that ended
    // by a signal or with a nonzero code marks the join as failed.
    const auto waitOne = [&running, &allJoined] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid > 0 && running.erase(pid) && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            allJoined = false;
        }
    };
    for (size_t k = 0; k < room->seatFolders.size(); ++k) {
        while (static_cast<int>(running.size()) >= atOnce) {
            waitOne();
        }
        // Every child appends to the same join.log in the room folder.
        const pid_t pid = StartProgram(setup, SeatJoinArguments(*room, k),
                                       QDir(room->folder).filePath(QStringLiteral("join.log")));
        // A spawn failure stops further launches, but the children already running are still
        // reaped below before returning.
        if (pid < 0) {
            allJoined = false;
            break;
        }
        running.insert(pid);
    }
    while (!running.empty()) {
        waitOne();
    }
    if (!allJoined) {
        *error = QStringLiteral("a seat could not join the server installation (see %1)")
                     .arg(QDir(room->folder).filePath(QStringLiteral("join.log")));
    }
    return allJoined;
}

// The seats' examinees in the register and the room's exam, open from a few
// minutes back to tomorrow, written as the administrators' PCs write them.
bool ArrangeExam(const RoomOptions& options, Room* room, QString* error) {
    CADOConn personnel;
    CADOConn questions;
    // Both databases are opened by name; PrepareRoom calls UseDataSource with the room's admin
    // connection just before calling this.
    if (!personnel.Connect(kPersonnelDb)) {
        return Fail(error, QStringLiteral("personnel.mdb"), personnel);
    }
    if (!questions.Connect(kQuestionsDb)) {
        return Fail(error, QStringLiteral("questions.mdb"), questions);
    }
    const CRecordset paper =
        questions.Query(QStringLiteral("select 总题数 from exampaper where 名称=?"), {kRoomPaper});
    // Exactly one paper of that name must exist; its question total becomes room->questions.
    if (paper.GetRecordCount() != 1) {
        *error = QStringLiteral("the demo paper %1 is not there").arg(kRoomPaper);
        return false;
    }
    room->paperName = kRoomPaper;
    room->questions = static_cast<int>(paper.GetInt(QStringLiteral("总题数")));

    std::vector<Participant> participants;
    {
        // The examinees are committed together. Their numbers run on from NextPositionNumber, one
        // per seat, and participants and examineeIds stay in seat order.
        CTransaction transaction(personnel);
        int number = NextPositionNumber(personnel, QStringLiteral("examinee"));
        for (int k = 1; k <= options.seats; ++k) {
            const qint64 id = personnel.Insert(
                QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
                {number++, SeatName(k), kRoomDepartment, kRoomJob});
            participants.push_back({SeatName(k), kRoomDepartment, kRoomJob, id});
            room->examineeIds.push_back(id);
        }
        if (!transaction.Commit()) {
            return Fail(error, QStringLiteral("the register"), personnel);
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The window opens five minutes back, so the exam is already open when seats start. It closes
    // at the same time tomorrow: started at 14:00, it runs from 13:55 to 13:55 the next day.
    const QDateTime start = now.addSecs(-5 * 60);
    // Kept equal to the arrangement's last field.
    room->passMark = 18;
    const ExamArrangement exam{kRoomExamName,
                               kRoomPaper,
                               ExamTimeText(start.date(), start.time()),
                               ExamTimeText(start.date().addDays(1), start.time()),
                               QStringLiteral("120"),
                               QStringLiteral("18")};
    room->examNo = CreateExamRows(personnel, exam, participants);
    // CreateExamRows signals failure with a negative number.
    if (room->examNo < 0) {
        return Fail(error, QStringLiteral("the room's exam"), personnel);
    }
    return true;
}

}  // namespace

bool PrepareRoom(const RoomOptions& options, Room* room, QString* error) {
    ConnectionOptions given;
    // The superuser's options as given, reused below for the admin, seat and pooler connections.
    if (!ReadLocalConnection(options.server, &given, error)) {
        return false;
    }
    room->maintenanceConnection = options.server;
    CADOConn maintenance;
    if (!maintenance.ConnectServer(options.server)) {
        return Fail(error, QStringLiteral("the server"), maintenance);
    }
    room->maxConnections =
        static_cast<int>(maintenance
                             .Query(QStringLiteral("select setting::int from pg_settings where "
                                                   "name='max_connections'"))
                             .At(0, 0)
                             .toLongLong());
    // Behind a pooler the seats share its few server connections.
    const int needed =
        (options.pool > 0 ? options.pool : options.seats * kConnectionsPerSeat) + kSpareConnections;
    if (room->maxConnections < needed) {
        *error = QStringLiteral(
                     "the server allows %1 connections (max_connections); %2 seats need at least "
                     "%3 (%4 per seat and %5 more). Start a cluster with more, e.g. "
                     "KELVO_PG_MAX_CONNECTIONS=%3 bash tests/server/pg_cluster.sh start STATE")
                     .arg(room->maxConnections)
                     .arg(options.seats)
                     .arg(needed)
                     .arg(kConnectionsPerSeat)
                     .arg(kSpareConnections);
        return false;
    }
    // The maintenance session's backend pid leads to the postmaster, whose owner the pooler runs
    // as when the room runs as root.
    room->postmaster = PostmasterOf(static_cast<pid_t>(
        maintenance.Query(QStringLiteral("select pg_backend_pid()")).At(0, 0).toLongLong()));

    // Named after this process, for example kelvo_room_4321; a leftover of that name is
    // force-dropped first. On failure the name is cleared so RemoveRoom drops nothing.
    room->database = QStringLiteral("kelvo_room_%1").arg(QCoreApplication::applicationPid());
    if (!maintenance.Execute(
            QStringLiteral("drop database if exists %1 with (force)").arg(room->database)) ||
        !maintenance.Execute(QStringLiteral("create database %1").arg(room->database))) {
        room->database.clear();
        return Fail(error, QStringLiteral("the room's database"), maintenance);
    }
    // The admin keeps the given login on the new database; seats get kSeatLogin instead.
    room->adminConnection = WithOption(given, QStringLiteral("dbname"), room->database);
    ConnectionOptions seat = given;
    seat[QStringLiteral("dbname")] = room->database;
    seat[QStringLiteral("user")] = kSeatLogin;
    room->seatConnection = ConnectionText(seat);
    // With a pooler, the seats' text is rewritten to reach the pooler's socket, while the admin
    // connection still goes to the server directly.
    if (options.pool > 0) {
        room->pooler = std::make_unique<Pooler>();
        if (!room->pooler->Start(given, room->database, options.pool, options.seats,
                                 OwnerOf(room->postmaster), error)) {
            return false;
        }
        room->seatConnection = room->pooler->Through(seat);
    }

    // Its path is stored in room at once so RemoveRoom finds it even if setup fails.
    QByteArray folder = QDir::temp().filePath(QStringLiteral("kelvo-room.XXXXXX")).toLocal8Bit();
    if (!mkdtemp(folder.data())) {
        *error = QStringLiteral("no scratch folder in %1").arg(QDir::tempPath());
        return false;
    }
    room->folder = QString::fromLocal8Bit(folder);
    const QString admin = QDir(room->folder).filePath(QStringLiteral("admin"));
    // A nonzero exit and a failed start (-1) both fail here.
    if (RunProgram(
            SetupProgram(),
            {admin, QStringLiteral("--server"), room->adminConnection, QStringLiteral("--demo")},
            QDir(room->folder).filePath(QStringLiteral("setup.log"))) != 0) {
        *error = QStringLiteral("kelvo-setup could not make the installation (see %1)")
                     .arg(QDir(room->folder).filePath(QStringLiteral("setup.log")));
        return false;
    }
    // The seats' login, as a real room's: a member of kelvo_seat (trusted by
    // the local cluster, so it needs no password).
    CADOConn server;
    // The DO block creates the role only when it is missing, so a role left by an earlier room is
    // reused; both statements run on the room's database as the superuser.
    if (!server.ConnectServer(room->adminConnection) ||
        !server.Execute(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where "
                                       "rolname='%1') then create role %1 login; end if; end $$")
                            .arg(kSeatLogin)) ||
        !server.Execute(QStringLiteral("grant kelvo_seat to %1").arg(kSeatLogin))) {
        return Fail(error, QStringLiteral("the seats' login"), server);
    }
    server.Disconnect();

    // Must come before ArrangeExam, whose Connect calls name databases rather than a connection
    // text.
    UseDataSource({room->adminConnection, false});
    if (!ArrangeExam(options, room, error)) {
        return false;
    }
    // The room's connections go back before the seats come.
    CloseIdleServerConnections();
    // Seat folders are seats/seat0001 upward inside the room folder, listed in seat order.
    for (int k = 1; k <= options.seats; ++k) {
        room->seatFolders.push_back(
            QDir(room->folder).filePath(QStringLiteral("seats/") + SeatName(k)));
    }
    return JoinSeats(room, error);
}

void RemoveRoom(const Room& room) {
    // Idle connections of the data layer are closed before the drop and again after it, so none
    // stays open to the dropped database.
    CloseIdleServerConnections();
    if (!room.database.isEmpty()) {
        CADOConn maintenance;
        // A failed connect skips the drop without any report.
        if (maintenance.ConnectServer(room.maintenanceConnection)) {
            maintenance.Execute(
                QStringLiteral("drop database if exists %1 with (force)").arg(room.database));
        }
        maintenance.Disconnect();
        CloseIdleServerConnections();
    }
    if (!room.folder.isEmpty()) {
        QDir(room.folder).removeRecursively();
    }
}
