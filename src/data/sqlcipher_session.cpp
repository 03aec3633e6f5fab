/*
 * Opens an encrypted SQLite (SQLCipher) database file and runs statements on it behind the
 * SqlSession interface. OpenSqlCipherFile first checks the file itself, then opens it, applies the
 * key from DatabaseKey and reads the schema to prove that key, and only then hands the handle to
 * SqlCipherSession, which owns it and closes it. Run either prepares a statement of its own or
 * takes one from the bounded per-connection cache kept by Prepare. It then binds the parameters,
 * reports the column names and steps the rows to the callback. Every failure is recorded in
 * m_error and m_code, which ErrorText, ErrorCode, Reason and LastFailureWasClash read back.
 */
#include "data/sqlcipher_session.h"

#include <QFileInfo>
#include <string>
#include <unordered_map>

// Defined before the header so that it declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "data/database_key.h"

namespace {

// Statements kept prepared per connection; an operation uses a handful.
constexpr size_t kStatementCacheSize = 64;

// Maps the storage class of the current row's column to a QVariant; NULL and any other class give
// an invalid QVariant. Text and blobs are taken with their byte count, so bytes past an embedded
// zero are kept.
QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                  sqlite3_column_bytes(stmt, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                       sqlite3_column_bytes(stmt, column)));
        default:
            return QVariant();
    }
}

// Reads the statement's current row, so it is only meaningful after a step has returned SQLITE_ROW
// and before the next step or reset; Text gives a null QString for a NULL column.
class StatementRow final : public CRowView {
public:
    explicit StatementRow(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    bool IsNull(int column) const override {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    QString Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    qint64 Int(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    QVariant Value(int column) const override { return ColumnValue(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt;
};

class SqlCipherSession final : public SqlSession {
public:
    SqlCipherSession(sqlite3* db, QString file) : m_db(db), m_file(std::move(file)) {
        // A locked file is retried for up to five seconds before a call fails with SQLITE_BUSY,
        // which LastFailureWasClash then reports.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~SqlCipherSession() override {
        // Statements are finalized first because the engine does not close a connection while
        // prepared statements remain.
        FinalizeStatements();
        sqlite3_close(m_db);
    }

    SqlEngine Engine() const override { return SqlEngine::SqlCipher; }

    bool Run(const QString& sql, const QVariantList& params, Mode mode,
             const std::function<void(const QStringList&)>& columns,
             const std::function<bool(const CRowView&)>& row) override;
    qint64 Insert(const QString& sql, const QVariantList& params) override {
        if (!Run(sql, params, Mode::Cached, {}, {})) {
            return -1;
        }
        return sqlite3_last_insert_rowid(m_db);
    }

    // The connection leaves autocommit mode exactly while a begin is open.
    bool InTransaction() const override { return !sqlite3_get_autocommit(m_db); }
    // A writer takes the file's lock at once, so two operations never both
    // read and then find they cannot write; a reader shares the file with
    // other readers.
    QString BeginStatement(TxKind kind) const override {
        return kind == TxKind::Snapshot ? QStringLiteral("begin")
                                        : QStringLiteral("begin immediate");
    }
    bool LastFailureWasClash() const override {
        // Masking with 0xff reduces an extended code to its primary one, e.g. 517
        // (SQLITE_BUSY_SNAPSHOT) & 0xff = 5 = SQLITE_BUSY, so both plain and extended codes count
        // as a clash.
        return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
    }
    // The result is dropped, so a rollback with no transaction open passes silently.
    void Rollback() override { sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr); }

    QString RowIdentity(const QString&) const override { return QStringLiteral("rowid"); }

    QString ErrorText() const override { return m_error; }
    int ErrorCode() const override { return m_code; }
    QString Reason() const override { return ReasonText(m_code); }
    QString Place() const override {
        return QStringLiteral("数据库文件%1").arg(QFileInfo(m_file).absoluteFilePath());
    }
    void SetError(const QString& text) override {
        m_error = text;
        // SQLITE_MISUSE gives wrapper errors a code that Reason can word and that is never taken
        // for a clash.
        m_code = SQLITE_MISUSE;
    }

private:
    void EngineFailed() {
        // Copies the connection's latest message and code; it must run before any other call on
        // m_db can replace them.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_code = sqlite3_errcode(m_db);
    }
    sqlite3_stmt* Prepare(const QString& sql);
    bool Bind(sqlite3_stmt* stmt, const QVariantList& params);
    void FinalizeStatements();

    sqlite3* m_db;
    QString m_file;
    // Keyed by the statement text; the map owns every statement in it until FinalizeStatements.
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    // The statement prepared or found last, with its text.
    QString m_lastSql;
    sqlite3_stmt* m_lastStatement = nullptr;
    QString m_error;
    int m_code = SQLITE_OK;
};

void SqlCipherSession::FinalizeStatements() {
    for (auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    m_statements.clear();
    // The shortcut points into the map, so it is dropped together with it.
    m_lastStatement = nullptr;
    m_lastSql.clear();
}

sqlite3_stmt* SqlCipherSession::Prepare(const QString& sql) {
    // A loop runs one statement row after row; it is found without
    // converting and hashing its text each time.
    if (m_lastStatement && sql == m_lastSql) {
        // Reset and cleared so the statement starts from its first row with no values left from
        // the previous run.
        sqlite3_reset(m_lastStatement);
        sqlite3_clear_bindings(m_lastStatement);
        return m_lastStatement;
    }
    std::string key = sql.toStdString();
    auto it = m_statements.find(key);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        m_lastSql = sql;
        m_lastStatement = it->second;
        return it->second;
    }
    // The cache is bounded: statements with numbers in their text would
    // otherwise pile up, one per row of a long operation.
    if (m_statements.size() >= kStatementCacheSize) {
        // At 64 statements the whole cache is finalized at once rather than one evicted. A cached
        // statement still being stepped by an outer Run would be finalized with it, which
        // Mode::Own avoids.
        FinalizeStatements();
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is prepared; any further text is ignored.
    if (sqlite3_prepare_v2(m_db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        EngineFailed();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Preparation succeeds with no statement when the text holds only whitespace or comments.
    if (!stmt) {  // an empty statement
        SetError(QStringLiteral("empty statement"));
        return nullptr;
    }
    m_statements.emplace(std::move(key), stmt);
    m_lastSql = sql;
    m_lastStatement = stmt;
    return stmt;
}

bool SqlCipherSession::Bind(sqlite3_stmt* stmt, const QVariantList& params) {
    // Checked before anything is bound, e.g. a text with two ? and one parameter fails without
    // running.
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        SetError(QStringLiteral("parameter count mismatch"));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        // The engine numbers parameters from 1.
        const int slot = i + 1;
        int rc = SQLITE_OK;
        // An invalid or null QVariant binds NULL.
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(stmt, slot);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                // Integers and booleans bind as 64-bit integers, a bool as 0 or 1.
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt, slot, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, slot, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    // SQLITE_TRANSIENT makes the engine copy the bytes, since the QByteArray dies
                    // at the end of this block.
                    rc = sqlite3_bind_blob(stmt, slot, bytes.constData(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Any other type binds as its QString text in UTF-8.
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text(stmt, slot, text.constData(),
                                           static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) {
            EngineFailed();
            return false;
        }
    }
    return true;
}

bool SqlCipherSession::Run(const QString& sql, const QVariantList& params, Mode mode,
                           const std::function<void(const QStringList&)>& columns,
                           const std::function<bool(const CRowView&)>& row) {
    sqlite3_stmt* stmt = nullptr;
    // Finalizes a Mode::Own statement on every return path; stays empty for cached statements.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> own(nullptr, sqlite3_finalize);
    if (mode == Mode::Own) {
        // Outside the cache, so that statements run by the visit can never
        // reset or finalize it.
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt,
                               nullptr) != SQLITE_OK ||
            !stmt) {
            EngineFailed();
            sqlite3_finalize(stmt);
            return false;
        }
        own.reset(stmt);
    } else {
        stmt = Prepare(sql);
        if (!stmt) {
            return false;
        }
    }
    if (!Bind(stmt, params)) {
        return false;
    }
    // Column names are known right after preparation, so they are reported even when no row
    // follows.
    if (columns) {
        QStringList names;
        const int count = sqlite3_column_count(stmt);
        for (int c = 0; c < count; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        }
        columns(names);
    }
    // One view serves every row, since it always reads whatever row the statement stands on.
    const StatementRow view(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // A callback returning false stops early and still counts as success; a cached statement
        // is reset so the next caller finds it ready.
        if (row && !row(view)) {
            if (!own) {
                sqlite3_reset(stmt);
            }
            return true;
        }
    }
    // Anything but SQLITE_DONE is a failure, e.g. SQLITE_BUSY once the busy timeout has passed.
    if (rc != SQLITE_DONE) {
        EngineFailed();
        if (!own) {
            sqlite3_reset(stmt);
        }
        return false;
    }
    if (!own) {
        sqlite3_reset(stmt);
    }
    return true;
}

}  // namespace

// Returns the session, or null with *problem and *code filled in, so both pointers must be valid.
// With create set, a missing file is created instead of refused.
std::unique_ptr<SqlSession> OpenSqlCipherFile(const QString& file, bool create, QString* problem,
                                              int* code) {
    const QFileInfo info(file);
    // The engine's "unable to open database file" says neither which file nor
    // why; the common reasons are told apart before it is asked.
    if (!create && !info.exists()) {
        *code = SQLITE_CANTOPEN;
        *problem = FileProblemText(file, QStringLiteral("文件不存在"), QString());
        return nullptr;
    }
    if (info.isDir()) {
        *code = SQLITE_CANTOPEN;
        *problem =
            FileProblemText(file, QStringLiteral("这是一个文件夹，不是数据库文件"), QString());
        return nullptr;
    }
    if (!create && info.size() == 0) {
        // The engine takes an empty file for an empty database, which no
        // installation holds and which proves no key.
        *code = SQLITE_NOTADB;
        *problem = FileProblemText(file, QStringLiteral("文件已损坏（文件是空的）"), QString());
        return nullptr;
    }
    sqlite3* db = nullptr;
    const QByteArray path = file.toUtf8();
    // Opened read-write, never read-only, so a file that cannot be written to fails to open.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray& key = DatabaseKey();
        // The key is applied before anything is read, as the engine needs it before the first page
        // is decrypted.
        rc = sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    }
    // Reading the schema proves the key: a wrong key or a foreign file fails
    // here.
    if (rc == SQLITE_OK) {
        // Counting sqlite_master forces the first page to be read and decrypted, so a wrong key
        // shows as a failure here and not at a later statement.
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        *code = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
        const QString engine =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        *problem = FileProblemText(file, ReasonText(*code), engine);
        // Closing also frees a handle whose open failed; with db null the call does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqlCipherSession>(db, file);
}
