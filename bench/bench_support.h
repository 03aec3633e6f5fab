#pragma once

// Shared pieces of the exam-road benchmarks: a temporary installation as the
// working folder, a thin raw SQLCipher handle for the physical limit (the
// bare engine reading only the rows an operation must read, and computing
// only the seals it must compute), and timing by medians of alternating runs.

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
#include <sqlcipher/sqlite3.h>

#include "data/database_key.h"
#include "installation.h"
#include "kelvo_build_settings.h"

namespace bench {

// A fresh installation that is the working folder while it lives.
class Installation {
public:
    Installation() : m_previous(QDir::currentPath()) {
        QString error;
        if (CreateInstallation(m_dir.path(), &error).isEmpty()) {
            std::fprintf(stderr, "cannot create installation: %s\n", qPrintable(error));
            std::exit(1);
        }
        QDir::setCurrent(m_dir.path());
    }
    ~Installation() { QDir::setCurrent(m_previous); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// One prepared statement of the raw engine.
class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int slot, const QVariant& value) {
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
    bool Step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    void Run() {
        while (Step()) {
        }
        Reset();
    }
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double Double(int column) const { return sqlite3_column_double(m_stmt, column); }
    const unsigned char* Raw(int column) const { return sqlite3_column_text(m_stmt, column); }
    int Bytes(int column) const { return sqlite3_column_bytes(m_stmt, column); }
    QString Text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    // A value copied out the way a caller keeping it must.
    QVariant Value(int column) const {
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
    sqlite3_stmt* m_stmt = nullptr;
};

// The raw engine: the file opened and keyed with the database password.
class RawDb {
public:
    explicit RawDb(const QString& file) {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray& key = DatabaseKey();
        sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
        Exec("select count(*) from sqlite_master");
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    sqlite3* Handle() const { return m_db; }
    void Exec(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "exec failed: %s\n", message);
            sqlite3_free(message);
            std::exit(1);
        }
    }
    qint64 LastId() const { return sqlite3_last_insert_rowid(m_db); }

private:
    sqlite3* m_db = nullptr;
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
    std::printf("\n%s\n", title);
    std::printf("%-44s %12s %12s %12s %7s\n", sizeColumn, "", "Kelvo", "limit", "ratio");
}

inline void PrintRow(const char* label, long long size, const Figures& figures,
                     const char* unit = "ms") {
    std::printf("%-44s %12lld %9.2f %s %9.2f %s %6.2fx\n", label, size, figures.kelvo, unit,
                figures.limit, unit, figures.Ratio());
    PrintFigureLine(QString::fromUtf8(label), size, figures.kelvo, figures.limit);
}

}  // namespace bench
