#include "adoconn.h"

#include <QFileInfo>
#include <algorithm>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "database_key.h"

namespace {

// Statements kept prepared per connection; an operation uses a handful.
constexpr size_t kStatementCacheSize = 64;

const QVariant& NullValue() {
    static const QVariant null;
    return null;
}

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

}  // namespace

namespace {

// The latest failure of any connection, for the message of the operation
// that met it.
QString& LatestFailure() {
    static QString text;
    return text;
}

}  // namespace

void ClearDataFailure() {
    LatestFailure().clear();
}

QString DataFailureText() {
    return LatestFailure();
}

QString WithDataFailure(const QString& message) {
    return WithFailure(message, DataFailureText());
}

QString WithFailure(const QString& message, const QString& failure) {
    return failure.isEmpty() ? message : message + QLatin1Char('\n') + failure;
}

QString ReasonText(int engineCode) {
    switch (engineCode & 0xff) {
        case SQLITE_NOTADB:
            return QStringLiteral("文件已损坏，或不是用本程序的密钥加密的数据库");
        case SQLITE_CORRUPT:
            return QStringLiteral("文件已损坏");
        case SQLITE_READONLY:
            return QStringLiteral("文件是只读的，无法写入");
        case SQLITE_FULL:
            return QStringLiteral("磁盘已满");
        case SQLITE_CANTOPEN:
            return QStringLiteral("无法打开文件（文件不存在或没有访问权限）");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("没有访问权限");
        case SQLITE_IOERR:
            return QStringLiteral("读写文件时出错");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("文件正被另一个程序使用");
        case SQLITE_NOMEM:
            return QStringLiteral("内存不足");
        default:
            return QStringLiteral("数据库出错");
    }
}

QString FileProblemText(const QString& file, const QString& reason, const QString& engineText) {
    QString text =
        QStringLiteral("数据库文件%1：%2。").arg(QFileInfo(file).absoluteFilePath(), reason);
    if (!engineText.isEmpty()) {
        text += QStringLiteral("\n（%1）").arg(engineText);
    }
    return text;
}

// ---- CRowView ----

bool CRowView::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString CRowView::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 CRowView::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QVariant CRowView::Value(int column) const {
    return ColumnValue(m_stmt, column);
}

// ---- CRecordset ----

int CRecordset::GetRecordCount() const {
    if (!m_data || m_data->columns.isEmpty()) {
        return 0;
    }
    return static_cast<int>(m_data->cells.size() / m_data->columns.size());
}

QStringList CRecordset::ColumnNames() const {
    return m_data ? m_data->columns : QStringList();
}

bool CRecordset::IsEOF() const {
    return m_pos < 0 || m_pos >= GetRecordCount();
}

int CRecordset::ColumnIndex(const QString& column) const {
    if (!m_data) {
        return -1;
    }
    auto it = m_data->index.constFind(column);
    if (it != m_data->index.constEnd()) {
        return it.value();
    }
    // Column names are case-insensitive in SQL; accept the same here.
    for (int i = 0; i < m_data->columns.size(); ++i) {
        if (m_data->columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const QVariant& CRecordset::At(int row, int column) const {
    if (!m_data || row < 0 || row >= GetRecordCount() || column < 0 ||
        column >= m_data->columns.size()) {
        return NullValue();
    }
    return m_data->cells[static_cast<size_t>(row) * m_data->columns.size() + column];
}

QVariant CRecordset::GetValue(const QString& column) const {
    return At(m_pos, ColumnIndex(column));
}

// ---- CADOConn ----

CADOConn::CADOConn() = default;

CADOConn::~CADOConn() {
    Disconnect();
}

bool CADOConn::Connect(const QString& file) {
    return Open(file, SQLITE_OPEN_READWRITE);
}

bool CADOConn::CreateFile(const QString& file) {
    return Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool CADOConn::Open(const QString& file, int flags) {
    Disconnect();
    m_failures = 0;
    m_lastError.clear();
    m_lastCode = SQLITE_OK;
    m_file = file;
    m_openError.clear();

    QString error;
    int code = SQLITE_OK;
    const QFileInfo info(file);
    // The engine's "unable to open database file" says neither which file nor
    // why; the common reasons are told apart before it is asked.
    if (!(flags & SQLITE_OPEN_CREATE) && !info.exists()) {
        code = SQLITE_CANTOPEN;
        error = FileProblemText(file, QStringLiteral("文件不存在"), QString());
    } else if (info.isDir()) {
        code = SQLITE_CANTOPEN;
        error = FileProblemText(file, QStringLiteral("这是一个文件夹，不是数据库文件"), QString());
    } else if (!(flags & SQLITE_OPEN_CREATE) && info.size() == 0) {
        // The engine takes an empty file for an empty database, which no
        // installation holds and which proves no key.
        code = SQLITE_NOTADB;
        error = FileProblemText(file, QStringLiteral("文件已损坏（文件是空的）"), QString());
    }

    sqlite3* db = nullptr;
    if (error.isEmpty()) {
        const QByteArray path = file.toUtf8();
        int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray& key = DatabaseKey();
            rc = sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
        }
        // Reading the schema proves the key: a wrong key or a foreign file
        // fails here.
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            code = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
            const QString engine =
                db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
            error = FileProblemText(file, ReasonText(code), engine);
        }
    }
    if (!error.isEmpty()) {
        sqlite3_close(db);
        m_lastError = error;
        m_openError = error;
        m_lastCode = code;
        ++m_failures;
        LatestFailure() = error;
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

QString CADOConn::FailureText() const {
    if (m_failures == 0) {
        return {};
    }
    // A failed open already says everything in its own words.
    if (!m_openError.isEmpty()) {
        return m_openError;
    }
    return FileProblemText(m_file, ReasonText(m_lastCode), m_lastError);
}

void CADOConn::FinalizeStatements() {
    for (auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    m_statements.clear();
    m_lastStatement = nullptr;
    m_lastSql.clear();
}

void CADOConn::Disconnect() {
    FinalizeStatements();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void CADOConn::Fail(const QString& message) {
    ++m_failures;
    m_lastError = message;
    m_lastCode = m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
    LatestFailure() = FailureText();
}

sqlite3_stmt* CADOConn::Prepare(const QString& sql) {
    if (!m_db) {
        Fail(QStringLiteral("not connected"));
        return nullptr;
    }
    if (m_unbegunTransactions > 0) {
        Fail(QStringLiteral("the operation's transaction could not begin"));
        return nullptr;
    }
    // A loop runs one statement row after row; it is found without
    // converting and hashing its text each time.
    if (m_lastStatement && sql == m_lastSql) {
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
        FinalizeStatements();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {  // an empty statement
        Fail(QStringLiteral("empty statement"));
        return nullptr;
    }
    m_statements.emplace(std::move(key), stmt);
    m_lastSql = sql;
    m_lastStatement = stmt;
    return stmt;
}

bool CADOConn::Bind(sqlite3_stmt* stmt, const QVariantList& params) {
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        Fail(QStringLiteral("parameter count mismatch"));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        const int slot = i + 1;
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(stmt, slot);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt, slot, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, slot, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    rc = sqlite3_bind_blob(stmt, slot, bytes.constData(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text(stmt, slot, text.constData(),
                                           static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) {
            Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
            return false;
        }
    }
    return true;
}

CRecordset CADOConn::Query(const QString& sql, const QVariantList& params) {
    CRecordset result;
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt || !Bind(stmt, params)) {
        return result;
    }
    auto data = std::make_shared<CRecordset::Snapshot>();
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        data->columns << name;
        if (!data->index.contains(name)) {
            data->index.insert(name, c);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            data->cells.push_back(ColumnValue(stmt, c));
        }
    }
    if (rc != SQLITE_DONE) {
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(stmt);
        return result;
    }
    sqlite3_reset(stmt);
    result.m_data = std::move(data);
    return result;
}

bool CADOConn::ForEachRow(const QString& sql, const QVariantList& params,
                          const std::function<bool(const CRowView&)>& visit) {
    if (!m_db) {
        Fail(QStringLiteral("not connected"));
        return false;
    }
    if (m_unbegunTransactions > 0) {
        Fail(QStringLiteral("the operation's transaction could not begin"));
        return false;
    }
    // A statement of its own, outside the cache, so that statements run by
    // the visit can never reset or finalize it.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
            SQLITE_OK ||
        !raw) {
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(raw);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (!Bind(raw, params)) {
        return false;
    }
    const CRowView row(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (!visit(row)) {
            return true;
        }
    }
    if (rc != SQLITE_DONE) {
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    return true;
}

bool CADOConn::Execute(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = Prepare(sql);
    if (!stmt || !Bind(stmt, params)) {
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    return true;
}

qint64 CADOConn::Insert(const QString& sql, const QVariantList& params) {
    if (!Execute(sql, params)) {
        return -1;
    }
    return sqlite3_last_insert_rowid(m_db);
}

// ---- CTransaction ----

CTransaction::CTransaction(CADOConn& conn) : m_conn(conn) {
    m_failuresAtBegin = conn.m_failures;
    if (conn.m_db && !sqlite3_get_autocommit(conn.m_db)) {
        m_nested = true;
        m_active = true;
        return;
    }
    m_active = conn.m_db && conn.Execute(QStringLiteral("begin immediate"));
    if (!m_active && conn.m_db) {
        m_unbegun = true;
        ++conn.m_unbegunTransactions;
    }
}

CTransaction::~CTransaction() {
    if (m_unbegun) {
        --m_conn.m_unbegunTransactions;
    }
    // A nested part leaves the outcome to the outer transaction, which sees
    // any statement that failed in here.
    if (m_active && !m_nested) {
        Rollback();
    }
}

void CTransaction::Rollback() {
    m_active = false;
    if (m_conn.m_db) {
        sqlite3_exec(m_conn.m_db, "rollback", nullptr, nullptr, nullptr);
    }
}

bool CTransaction::Commit() {
    if (!m_active) {
        return false;
    }
    if (m_nested) {
        m_active = false;
        return m_conn.m_failures == m_failuresAtBegin;
    }
    if (m_conn.m_failures != m_failuresAtBegin) {
        Rollback();
        return false;
    }
    m_active = false;
    if (!m_conn.Execute(QStringLiteral("commit"))) {
        sqlite3_exec(m_conn.m_db, "rollback", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}
