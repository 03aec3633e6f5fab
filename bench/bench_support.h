#pragma once

// Shared pieces of the exam-road benchmarks: a temporary installation as the
// working folder, a thin raw engine handle for the physical limit (the bare
// engine reading only the rows an operation must read, and computing only the
// seals it must compute), and timing by medians of alternating runs. With
// KELVO_BENCH_SERVER set, both sides run on a PostgreSQL server: Kelvo through
// its wrapper, the limit on bare libpq.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#define SQLITE_HAS_CODEC 1
#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/database_key.h"
#include "data/open_data.h"
#include "data/pg_session.h"
#include "installation.h"
#include "kelvo_build_settings.h"

namespace bench {

// The server a benchmark runs against: KELVO_BENCH_SERVER, a maintenance
// connection (dbname=postgres) of a PostgreSQL cluster the benchmark may
// make databases on; empty for the encrypted files.
inline QString BenchServer() {
    return qEnvironmentVariable("KELVO_BENCH_SERVER").trimmed();
}

// "files" or "server": which engine the figures are of.
inline const char* EngineName() {
    return BenchServer().isEmpty() ? "files" : "server";
}

// A fresh installation that is the working folder while it lives: the three
// files, or with KELVO_BENCH_SERVER a new database of that server with this
// folder as the PC's working folder.
class Installation {
public:
    Installation() : m_previous(QDir::currentPath()) {
        QString error;
        const QString server = BenchServer();
        if (!server.isEmpty()) {
            static int made = 0;
            m_database = QStringLiteral("kelvo_bench_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++made);
            CADOConn maintenance;
            if (!maintenance.ConnectServer(server) ||
                !maintenance.Execute(QStringLiteral("create database %1").arg(m_database))) {
                std::fprintf(stderr, "cannot make a database: %s\n",
                             qPrintable(maintenance.FailureText()));
                std::exit(1);
            }
            QString connection = server;
            connection.replace(QStringLiteral("dbname=postgres"),
                               QStringLiteral("dbname=") + m_database);
            if (CreateServerInstallation({connection, m_dir.path(), false}, &error).isEmpty() ||
                !(error = OpenData(m_dir.path())).isEmpty()) {
                std::fprintf(stderr, "cannot create installation: %s\n", qPrintable(error));
                std::exit(1);
            }
        } else if (CreateInstallation(m_dir.path(), &error).isEmpty()) {
            std::fprintf(stderr, "cannot create installation: %s\n", qPrintable(error));
            std::exit(1);
        }
        QDir::setCurrent(m_dir.path());
    }
    ~Installation() {
        QDir::setCurrent(m_previous);
        if (!m_database.isEmpty()) {
            UseDataSource({});
            CloseIdleServerConnections();
            CADOConn maintenance;
            if (maintenance.ConnectServer(BenchServer())) {
                maintenance.Execute(
                    QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
            }
        }
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_database;
};

// The raw engine: the file opened and keyed with the database password, or,
// for personnel.mdb and questions.mdb with a server in use, a bare libpq
// connection to it.
class RawDb {
public:
    explicit RawDb(const QString& file) {
        const DataSource& source = CurrentDataSource();
        if (source.IsServer() && IsSharedDatabaseName(file)) {
            m_pg = PQconnectdb(source.server.toUtf8().constData());
            if (PQstatus(m_pg) != CONNECTION_OK) {
                std::fprintf(stderr, "connect failed: %s\n", PQerrorMessage(m_pg));
                std::exit(1);
            }
            return;
        }
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray& key = DatabaseKey();
        sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
        Exec("select count(*) from sqlite_master");
    }
    ~RawDb() {
        if (m_pg) {
            PQfinish(m_pg);
        }
        sqlite3_close(m_db);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool IsServer() const { return m_pg != nullptr; }
    sqlite3* Handle() const { return m_db; }
    PGconn* Server() const { return m_pg; }
    void Exec(const QString& sql) {
        if (m_pg) {
            // The server's transactions begin without taking a lock first.
            const QString text = sql.startsWith(QLatin1String("begin immediate"))
                                     ? QStringLiteral("begin") + sql.mid(15)
                                     : sql;
            PGresult* result = PQexec(m_pg, text.toUtf8().constData());
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "exec failed: %s\n%s\n", PQresultErrorMessage(result),
                             qPrintable(text));
                std::exit(1);
            }
            PQclear(result);
            return;
        }
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "exec failed: %s\n", message);
            sqlite3_free(message);
            std::exit(1);
        }
    }
    qint64 LastId() const {
        if (m_pg) {
            PGresult* result = PQexec(m_pg, "select lastval()");
            const qint64 id = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
            PQclear(result);
            return id;
        }
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3* m_db = nullptr;
    PGconn* m_pg = nullptr;
};

// One prepared statement of the raw engine.
class Stmt {
public:
    Stmt(RawDb& db, const QString& sql) : m_pg(db.Server()) {
        if (m_pg) {
            static int named = 0;
            m_name = "b" + QByteArray::number(++named);
            int parameters = 0;
            const QByteArray text = PostgresText(sql, &parameters).toUtf8();
            PGresult* prepared = PQprepare(m_pg, m_name.constData(), text.constData(), 0, nullptr);
            if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
                std::fprintf(stderr, "prepare failed: %s\n%s\n", PQresultErrorMessage(prepared),
                             text.constData());
                std::exit(1);
            }
            PQclear(prepared);
            m_values.resize(static_cast<size_t>(parameters));
            m_null.assign(static_cast<size_t>(parameters), true);
            return;
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db.Handle(), text.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db.Handle()),
                         text.constData());
            std::exit(1);
        }
    }
    ~Stmt() {
        if (m_pg) {
            Clear();
            PQclear(PQexec(m_pg, ("deallocate " + m_name).constData()));
        }
        sqlite3_finalize(m_stmt);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int slot, const QVariant& value) {
        if (m_pg) {
            const auto at = static_cast<size_t>(slot - 1);
            m_null[at] = !value.isValid() || value.isNull();
            m_values[at] = value.typeId() == QMetaType::Double
                               ? QByteArray::number(value.toDouble(), 'g', 17)
                               : value.toString().toUtf8();
            return *this;
        }
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(m_stmt, slot);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(m_stmt, slot, value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(m_stmt, slot, text.constData(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(m_stmt, slot, value.toLongLong());
        }
        return *this;
    }
    bool Step() {
        if (m_pg) {
            if (!m_result) {
                std::vector<const char*> values(m_values.size());
                for (size_t i = 0; i < m_values.size(); ++i) {
                    values[i] = m_null[i] ? nullptr : m_values[i].constData();
                }
                m_result = PQexecPrepared(m_pg, m_name.constData(),
                                          static_cast<int>(values.size()), values.data(), nullptr,
                                          nullptr, 0);
                const ExecStatusType status = PQresultStatus(m_result);
                if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                    std::fprintf(stderr, "step failed: %s\n", PQresultErrorMessage(m_result));
                    std::exit(1);
                }
                m_row = -1;
            }
            return ++m_row < PQntuples(m_result);
        }
        return sqlite3_step(m_stmt) == SQLITE_ROW;
    }
    void Run() {
        while (Step()) {
        }
        Reset();
    }
    void Reset() {
        if (m_pg) {
            Clear();
            m_null.assign(m_null.size(), true);
            return;
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    bool IsNull(int column) const {
        return m_pg ? PQgetisnull(m_result, m_row, column) != 0
                    : sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    qint64 Int(int column) const {
        return m_pg ? QByteArray(PQgetvalue(m_result, m_row, column)).toLongLong()
                    : sqlite3_column_int64(m_stmt, column);
    }
    double Double(int column) const {
        return m_pg ? QByteArray(PQgetvalue(m_result, m_row, column)).toDouble()
                    : sqlite3_column_double(m_stmt, column);
    }
    const unsigned char* Raw(int column) const {
        return m_pg ? reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, column))
                    : sqlite3_column_text(m_stmt, column);
    }
    int Bytes(int column) const {
        return m_pg ? PQgetlength(m_result, m_row, column) : sqlite3_column_bytes(m_stmt, column);
    }
    QString Text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(Raw(column)), Bytes(column));
    }
    // A value copied out the way a caller keeping it must.
    QVariant Value(int column) const {
        if (m_pg) {
            if (IsNull(column)) {
                return QVariant();
            }
            switch (PQftype(m_result, column)) {
                case 20:
                case 23:
                    return QVariant(Int(column));
                case 701:
                    return QVariant(Double(column));
                default:
                    return QVariant(Text(column));
            }
        }
        switch (sqlite3_column_type(m_stmt, column)) {
            case SQLITE_INTEGER:
                return QVariant(Int(column));
            case SQLITE_FLOAT:
                return QVariant(Double(column));
            case SQLITE_TEXT:
                return QVariant(Text(column));
            default:
                return QVariant();
        }
    }

private:
    void Clear() {
        if (m_result) {
            PQclear(m_result);
            m_result = nullptr;
        }
    }
    sqlite3_stmt* m_stmt = nullptr;
    PGconn* m_pg = nullptr;
    QByteArray m_name;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

// The MD5 of a text's GB18030 bytes as upper-case hexadecimal, with one
// encoder and one hash object reused: what the limit pays for a seal.
class SealHasher {
public:
    QByteArray Hex(const QString& text) {
        m_md5.reset();
        const QByteArray bytes = m_encoder.encode(text);
        m_md5.addData(bytes);
        return m_md5.result().toHex().toUpper();
    }
    // Compares with a stored seal as the engine hands it out.
    bool Matches(const QString& text, const unsigned char* stored, int bytes) {
        const QByteArray hex = Hex(text);
        return hex.size() == bytes && std::memcmp(hex.constData(), stored, bytes) == 0;
    }

private:
    QStringEncoder m_encoder{"GB18030"};
    QCryptographicHash m_md5{QCryptographicHash::Md5};
};

// Kelvo's figure and the physical limit of the same operation, in
// milliseconds: the medians of runs that alternate between the two (K L L K
// K L …), so neither side always meets the warm process or the other
// engineers' load. `prepare` runs untimed before every run of either side.
struct Figures {
    double kelvo = 0;
    double limit = 0;
    double Ratio() const { return limit > 0 ? kelvo / limit : 0; }
};

inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double TimeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

inline Figures MedianAlternating(int rounds, const std::function<void()>& kelvo,
                                 const std::function<void()>& limit,
                                 const std::function<void()>& prepare = {}) {
    std::vector<double> kelvoTimes;
    std::vector<double> limitTimes;
    const auto run = [&](bool kelvoSide) {
        if (prepare) {
            prepare();
        }
        (kelvoSide ? kelvoTimes : limitTimes).push_back(TimeMs(kelvoSide ? kelvo : limit));
    };
    for (int i = 0; i < rounds; ++i) {
        const bool kelvoFirst = i % 2 == 0;
        run(kelvoFirst);
        run(!kelvoFirst);
    }
    return {Median(kelvoTimes), Median(limitTimes)};
}

// ---- Smoke runs ----
// With KELVO_BENCH_SMOKE=1 (as CI runs every benchmark) a benchmark runs
// once at its smallest size: it must still build, run and print its lines,
// but nothing is timed for real.

inline bool Smoke() {
    return qEnvironmentVariable("KELVO_BENCH_SMOKE") == QLatin1String("1");
}

// The sizes to run: all of them, or the smallest alone in a smoke run.
inline std::vector<int> Sizes(std::vector<int> all) {
    if (Smoke() && !all.empty()) {
        all.resize(1);
    }
    return all;
}

// Runs per figure: as asked, or one in a smoke run.
inline int Rounds(int rounds) {
    return Smoke() ? 1 : rounds;
}

// ---- Output ----

// The one line every figure is printed as, for a reader or a script:
// "<name> <size> kelvo=<ms> limit=<ms> ratio=<r>", the name being the
// program's and the figure's joined by ':' with blanks as '_'.
inline void PrintFigureLine(const QString& figure, long long size, double kelvo, double limit) {
    QString name = QCoreApplication::instance()
                       ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                       : QStringLiteral("bench");
    QString slug = figure.simplified();
    slug.replace(QLatin1Char(' '), QLatin1Char('_'));
    name += QLatin1Char(':') + slug;
    std::printf("%s %lld kelvo=%.2f limit=%.2f ratio=%.2f\n", qPrintable(name), size, kelvo, limit,
                limit > 0 ? kelvo / limit : 0.0);
    std::fflush(stdout);
}

inline void PrintHeader(const char* title, const char* sizeColumn = "size") {
    std::printf("\n%s (%s)\n", title, EngineName());
    std::printf("%-44s %12s %12s %12s %7s\n", sizeColumn, "", "Kelvo", "limit", "ratio");
}

inline void PrintRow(const char* label, long long size, const Figures& figures,
                     const char* unit = "ms") {
    std::printf("%-44s %12lld %9.2f %s %9.2f %s %6.2fx\n", label, size, figures.kelvo, unit,
                figures.limit, unit, figures.Ratio());
    PrintFigureLine(QString::fromUtf8(label), size, figures.kelvo, figures.limit);
}

}  // namespace bench
