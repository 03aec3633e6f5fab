// The wrapper against the bare engine: bank questions inserted through
// CADOConn in one transaction and read back with one snapshot query, beside
// the same rows written and read on the raw SQLCipher handle (the physical
// limit), at 1,000, 10,000 and 100,000 rows; medians of alternating runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// SQLCipher's header declares sqlite3_key only when SQLITE_HAS_CODEC is defined, so the definition
// must come before the include.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "data/adoconn.h"
#include "data/database_key.h"
#include "data/schema.h"

namespace {

// Both sides prepare this same statement, so they insert identical rows through identical SQL.
const char* const kInsertSql =
    "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

struct Row {
    std::string stem, a, b, c, d;
};

// The rows are built once per size, outside any timer, so building the strings is never counted on
// either side.
std::vector<Row> MakeRows(int count) {
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"第" + n + "题：下列关于安全生产的说法中，哪一项是正确的？", "选项甲" + n,
                        "选项乙" + n, "选项丙" + n, "选项丁" + n});
    }
    return rows;
}

// Returns the insert time in milliseconds and writes the read time through readMs. Connect runs
// before the timer starts, so opening and keying the file are not counted.
double Wrapped(const QString& path, const std::vector<Row>& rows, double* readMs) {
    CADOConn conn;
    conn.Connect(path);
    QElapsedTimer timer;
    timer.start();
    {
        CTransaction transaction(conn);
        const QString sql = QString::fromUtf8(kInsertSql);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const Row& r = rows[i];
            conn.Execute(sql, {i + 1, QStringLiteral("安全"), QStringLiteral("单选题"),
                               QString::fromStdString(r.stem), QStringLiteral("A"),
                               QString::fromStdString(r.a), QString::fromStdString(r.b),
                               QString::fromStdString(r.c), QString::fromStdString(r.d),
                               QStringLiteral("简单"), QStringLiteral("职工")});
        }
        transaction.Commit();
    }
    const double insertMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    CRecordset rs = conn.Query(QStringLiteral("select * from question"));
    qint64 sum = 0;
    // Summing the stem lengths makes every row's value actually be fetched. The sum is also
    // checked below to catch a read that returned nothing.
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        sum += rs.GetString(QStringLiteral("题干")).size();
    }
    *readMs = timer.nsecsElapsed() / 1e6;
    if (rs.GetRecordCount() != static_cast<int>(rows.size()) || sum == 0) {
        std::fprintf(stderr, "wrapped read saw %d rows\n", rs.GetRecordCount());
    }
    return insertMs;
}

// Mirrors Wrapped step for step on the bare handle: opening and keying stay outside the timer, and
// the insert and the read are timed separately.
double Raw(const QString& path, const std::vector<Row>& rows, double* readMs) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray& key = DatabaseKey();
    // The key has to be set before the first statement touches the file, or the encrypted pages
    // cannot be read.
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    QElapsedTimer timer;
    timer.start();
    // "begin immediate" takes the write lock at the start, so all the inserts go into one
    // transaction.
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kInsertSql, -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because calls such as text(2,
    // "安全") bind a temporary std::string that is destroyed when the call returns.
    auto text = [&](int slot, const std::string& value) {
        sqlite3_bind_text(stmt, slot, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    };
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Row& r = rows[i];
        sqlite3_bind_int(stmt, 1, i + 1);
        text(2, "安全");
        text(3, "单选题");
        text(4, r.stem);
        text(5, "A");
        text(6, r.a);
        text(7, r.b);
        text(8, r.c);
        text(9, r.d);
        text(10, "简单");
        text(11, "职工");
        sqlite3_step(stmt);
        // The reset lets the one prepared statement be reused for the next row; every slot is
        // bound again anyway.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double insertMs = timer.nsecsElapsed() / 1e6;

    // The raw read copies every value out, as any caller keeping the rows must.
    timer.restart();
    sqlite3_prepare_v2(db, "select * from question", -1, &stmt, nullptr);
    std::vector<std::string> cells;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* value = sqlite3_column_text(stmt, c);
            // A null column becomes an empty string. sqlite3_column_bytes is called after
            // sqlite3_column_text, so it gives the length of the text just returned.
            cells.emplace_back(value ? reinterpret_cast<const char*>(value) : "",
                               static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
    }
    sqlite3_finalize(stmt);
    *readMs = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return insertMs;
}

// The vector is taken by value, so sorting leaves the caller's copy as it was. With 5 runs this
// picks the third smallest; a smoke run has one value and picks it.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Every database file is created inside this temporary directory, which is removed when the
    // program ends.
    QTemporaryDir dir;
    std::printf("\nthe wrapper (CADOConn) against the bare engine\n");
    std::printf("%-34s %10s %12s %12s %7s\n", "", "rows", "Kelvo", "limit", "ratio");
    int file = 0;
    // A smoke run (KELVO_BENCH_SMOKE=1) goes once through the smallest size.
    const bool smoke = qEnvironmentVariable("KELVO_BENCH_SMOKE") == QLatin1String("1");
    std::vector<int> counts{1000, 10000, 100000};
    if (smoke) {
        counts.resize(1);
    }
    for (const int count : counts) {
        const std::vector<Row> rows = MakeRows(count);
        std::vector<double> insert[2], read[2];
        // Run 0 times the wrapper first and run 1 the bare engine first, so over 5 runs neither
        // side always runs first (the wrapper leads 3 times, the bare engine 2).
        for (int run = 0; run < (smoke ? 1 : 5); ++run) {
            for (int side : {run % 2, 1 - run % 2}) {
                // Each run gets a new file name from the counter and a newly created file, so
                // every insert starts on an empty table.
                const QString path = dir.filePath(QStringLiteral("f%1.mdb").arg(++file));
                QString error;
                if (!CreateDatabaseFile(path, DatabaseFile::Questions, &error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return 1;
                }
                double readMs = 0;
                insert[side].push_back(side == 0 ? Wrapped(path, rows, &readMs)
                                                 : Raw(path, rows, &readMs));
                read[side].push_back(readMs);
                // Removing the file after each run keeps the directory from holding every size's
                // data at once.
                QFile::remove(path);
            }
        }
        // A ratio above 1 means the wrapper took longer than the bare engine, for example 12.0 ms
        // against 10.0 ms gives 1.20x.
        const double ki = Median(insert[0]), li = Median(insert[1]);
        const double kr = Median(read[0]), lr = Median(read[1]);
        std::printf("%-34s %10d %9.2f ms %9.2f ms %6.2fx\n", "insert in one transaction", count, ki,
                    li, ki / li);
        std::printf("%-34s %10d %9.2f ms %9.2f ms %6.2fx\n", "read back with one snapshot query",
                    count, kr, lr, kr / lr);
        // The same figures in the one line form of every benchmark.
        std::printf(
            "bench_database:insert_in_one_transaction %d kelvo=%.2f limit=%.2f ratio=%.2f\n", count,
            ki, li, ki / li);
        std::printf(
            "bench_database:read_back_with_one_snapshot_query %d kelvo=%.2f limit=%.2f "
            "ratio=%.2f\n",
            count, kr, lr, kr / lr);
        // Flushing makes each size's lines appear before the next, larger size starts.
        std::fflush(stdout);
    }
    return 0;
}
