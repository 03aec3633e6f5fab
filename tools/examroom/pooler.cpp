/*
 * Runs a PgBouncer child for the room and rewrites connection texts so they go through it. Start
 * finds the program, makes a private temporary folder, writes pgbouncer.ini and users.txt there,
 * and hands the folder to the server's user when run as root. It then spawns the pooler and polls
 * its Unix socket until the pooler answers. Through only makes sense after a successful Start;
 * Stop, run by the destructor, terminates and reaps the child and deletes the folder with its
 * logs.
 */
#include "pooler.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>

#include "data/pg_session.h"
#include "process.h"
#include "room.h"

namespace {

// Its socket lies in a folder of its own, so the port clashes with nothing.
const QString kPoolerPort = QStringLiteral("6432");

// The KELVO_PGBOUNCER variable wins, then PATH, then sbin folders that an ordinary user's PATH
// often lacks; the result is empty when none holds the program.
QString PoolerProgram() {
    const QString named = qEnvironmentVariable("KELVO_PGBOUNCER");
    if (!named.isEmpty()) {
        return named;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pgbouncer"));
    if (!onPath.isEmpty()) {
        return onPath;
    }
    return QStandardPaths::findExecutable(
        QStringLiteral("pgbouncer"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

// A value of pgbouncer.ini's connection strings, quoted as it reads them.
QString Quoted(QString value) {
    // Single quotes are doubled and the whole value is wrapped: O'Brien becomes 'O''Brien'.
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

}  // namespace

// A /proc/<pid> folder belongs to the process's user; a pid without one gives -1 cast to uid_t.
uid_t OwnerOf(pid_t pid) {
    struct stat info {};
    const QByteArray path = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    return ::stat(path.constData(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

Pooler::~Pooler() {
    Stop();
}

bool Pooler::Start(const ConnectionOptions& server, const QString& database, int serverConnections,
                   int clients, uid_t owner, QString* error) {
    const QString program = PoolerProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral(
            "--pool needs PgBouncer (the Debian package pgbouncer; or name it in KELVO_PGBOUNCER)");
        return false;
    }
    // mkdtemp fills in XXXXXX and creates the folder with mode 0700; m_folder is set at once so
    // Stop removes the folder even if a later step fails.
    QByteArray folder = QDir::temp().filePath(QStringLiteral("kelvo-pool.XXXXXX")).toLocal8Bit();
    if (!mkdtemp(folder.data())) {
        *error = QStringLiteral("no folder for the pooler in %1").arg(QDir::tempPath());
        return false;
    }
    m_folder = QString::fromLocal8Bit(folder);

    // The server as the room was given it; the seat's login comes from the
    // seat, trusted on this machine as by the server.
    QString target = QStringLiteral("dbname=") + Quoted(database);
    // Only the server's location passes to the pooler, each value quoted; the login comes from
    // each seat.
    for (const char* key : {"host", "hostaddr", "port"}) {
        const auto found = server.find(QLatin1String(key));
        if (found != server.end()) {
            target += QStringLiteral(" %1=%2").arg(QLatin1String(key), Quoted(found->second));
        }
    }
    // The doubled quotes survive inside connect_query='...', so each new server connection runs
    // set lock_timeout with its value in single quotes.
    const QString lockWait =
        QStringLiteral("set lock_timeout = ''%1''").arg(QLatin1String(kServerLockWait));
    const QString dir = m_folder;
    // An empty listen_addr leaves only the Unix socket. default_pool_size and max_db_connections
    // both cap server connections at serverConnections; max_client_conn leaves 50 over the seats,
    // so 300 seats allow 350 clients.
    const QString settings =
        QStringLiteral("[databases]\n%1 = %2 connect_query='%3'\n\n[pgbouncer]\n")
            .arg(database, target, lockWait) +
        QStringLiteral("listen_addr =\nlisten_port = %1\nunix_socket_dir = %2\n")
            .arg(kPoolerPort, dir) +
        QStringLiteral("auth_type = trust\nauth_file = %1/users.txt\n").arg(dir) +
        QStringLiteral("pool_mode = transaction\ndefault_pool_size = %1\nmax_db_connections = %1\n")
            .arg(serverConnections) +
        QStringLiteral("max_client_conn = %1\nlogfile = %2/pgbouncer.log\n")
            .arg(clients + 50)
            .arg(dir);
    const QString ini = QDir(dir).filePath(QStringLiteral("pgbouncer.ini"));
    // Under auth_type trust the seat login must still be listed in users.txt, here with an empty
    // password.
    if (!WriteText(ini, settings) || !WriteText(QDir(dir).filePath(QStringLiteral("users.txt")),
                                                QStringLiteral("\"%1\" \"\"\n").arg(kSeatLogin))) {
        *error = QStringLiteral("the pooler's settings cannot be written in %1").arg(dir);
        return false;
    }
    QStringList arguments;
    if (::geteuid() == 0) {
        // PgBouncer will not run as root: it runs as the server does.
        const passwd* user = owner != static_cast<uid_t>(-1) ? getpwuid(owner) : nullptr;
        if (!user || owner == 0) {
            *error = QStringLiteral("the pooler has no user to run as");
            return false;
        }
        ::chmod(folder.constData(), 0755);
        for (const QString& name :
             {QString(), QStringLiteral("/pgbouncer.ini"), QStringLiteral("/users.txt")}) {
            if (::chown((dir + name).toLocal8Bit().constData(), owner, user->pw_gid) != 0) {
                *error = QStringLiteral("the pooler's folder cannot be given to its user");
                return false;
            }
        }
        arguments << QStringLiteral("-u") << QString::fromLocal8Bit(user->pw_name);
    }
    arguments << ini;
    // A descriptor per seat and per server connection: the hard limit, not
    // the usual soft 1024.
    rlimit files{};
    // The raised limit is the room's own and is inherited by the spawned pooler; if either call
    // fails, the soft limit stays.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    m_pid = StartProgram(program, arguments, QDir(dir).filePath(QStringLiteral("start.log")));
    if (m_pid < 0) {
        *error = QStringLiteral("%1 could not start").arg(program);
        return false;
    }
    ConnectionOptions probe;
    probe[QStringLiteral("dbname")] = database;
    const QByteArray probeText = Through(probe).toUtf8();
    // Up to 100 rounds of 100 ms, about the 10 s of the message. An exit seen without blocking
    // clears m_pid so Stop does not signal a reaped pid.
    for (int wait = 0; wait < 100; ++wait) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            *error = QStringLiteral("the pooler ended at its start (see %1)").arg(dir);
            return false;
        }
        // Any answer, even a refusal of the login, says it listens.
        if (PQping(probeText.constData()) != PQPING_NO_RESPONSE) {
            return true;
        }
        QThread::msleep(100);
    }
    *error = QStringLiteral("the pooler did not answer in 10 s (see %1)").arg(dir);
    return false;
}

// With hostaddr, libpq would connect over TCP; without it, host as a folder path makes libpq use
// the socket file .s.PGSQL.6432 in m_folder.
QString Pooler::Through(ConnectionOptions seat) const {
    seat.erase(QStringLiteral("hostaddr"));
    seat[QStringLiteral("host")] = m_folder;
    seat[QStringLiteral("port")] = kPoolerPort;
    return ConnectionText(seat);
}

// Each part is skipped once its field is cleared, so after a failed Start this undoes only what
// was made.
void Pooler::Stop() {
    if (m_pid > 0) {
        // SIGTERM: it closes every connection and ends at once.
        ::kill(m_pid, SIGTERM);
        WaitProgram(m_pid);
        m_pid = -1;
    }
    if (!m_folder.isEmpty()) {
        QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
}
