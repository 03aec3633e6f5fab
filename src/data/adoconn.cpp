/*
 * Implements the wrapper over engine sessions: each open resets the failure state and passes its
 * session to Opened, and each statement passes Ready before the session runs it. Query copies all
 * rows into a shared snapshot that CRecordset reads by position and column name. Each failure
 * raises a counter and records its texts on the wrapper and in one process-wide latest-failure
 * text. CTransaction works with the wrapper's private counters to refuse statements after a failed
 * begin and commits after a failed statement.
 */
#include "adoconn.h"

#include <QFileInfo>

// The SQLCipher header reads this macro, so it must be defined before the include for the key
// functions to be declared.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "data/data_source.h"
#include "data/pg_session.h"
#include "data/sql_session.h"
#include "data/sqlcipher_session.h"

namespace {

// A static instance lets At return a reference for a cell that does not exist.
const QVariant& NullValue() {
    static const QVariant null;
    return null;
}

// The latest failure of any connection, for the message of the operation
// that met it.
QString& LatestFailure() {
    // One text for every connection of the process; each failure overwrites it.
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
    // Extended result codes keep the primary code in their low eight bits, so each kind of I/O
    // error, for example, maps onto SQLITE_IOERR.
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

QString PlaceProblemText(const QString& place, const QString& reason, const QString& engineText) {
    QString text = QStringLiteral("%1：%2。").arg(place, reason);
    if (!engineText.isEmpty()) {
        text += QStringLiteral("\n（%1）").arg(engineText);
    }
    return text;
}

QString FileProblemText(const QString& file, const QString& reason, const QString& engineText) {
    return PlaceProblemText(QStringLiteral("数据库文件%1").arg(QFileInfo(file).absoluteFilePath()),
                            reason, engineText);
}

// ---- CRecordset ----

int CRecordset::GetRecordCount() const {
    // A snapshot without columns counts as no rows, which also keeps the division away from zero.
    if (!m_data || m_data->columns.isEmpty()) {
        return 0;
    }
    return static_cast<int>(m_data->cells.size() / m_data->columns.size());
}

QStringList CRecordset::ColumnNames() const {
    return m_data ? m_data->columns : QStringList();
}

// Move can take the position below zero or past the end; both read as end of rows.
bool CRecordset::IsEOF() const {
    return m_pos < 0 || m_pos >= GetRecordCount();
}

int CRecordset::ColumnIndex(const QString& column) const {
    if (!m_data) {
        return -1;
    }
    // The hash holds the first column of each name, since Query skips repeats; the
    // case-insensitive scan also returns the first match.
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
    // Row-major: row 2, column 3 of a 10-column snapshot is cell 23.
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

// A failed open stores its problem as error, reason and open error, so FailureText returns it
// unchanged; m_engine changes only when a session opened.
bool CADOConn::Opened(std::unique_ptr<SqlSession> session, const QString& problem) {
    if (!session) {
        m_lastError = problem;
        m_lastReason = problem;
        m_openError = problem;
        ++m_failures;
        LatestFailure() = problem;
        return false;
    }
    m_engine = session->Engine();
    m_session = std::move(session);
    return true;
}

bool CADOConn::Connect(const QString& file) {
    const DataSource& source = CurrentDataSource();
    // m_scope is set after ConnectServer because that call clears it; Writers transactions use it
    // for their lock statements.
    if (source.IsServer() && IsSharedDatabaseName(file)) {
        const bool connected = ConnectServer(source.server);
        m_scope = file;
        return connected;
    }
    Disconnect();
    m_failures = 0;
    m_lastClash = false;
    m_lastError.clear();
    m_lastReason.clear();
    m_openError.clear();
    m_file = file;
    m_scope.clear();
    QString problem;
    int code = 0;
    return Opened(OpenSqlCipherFile(file, false, &problem, &code), problem);
}

bool CADOConn::ConnectServer(const QString& connection) {
    Disconnect();
    m_scope.clear();
    m_failures = 0;
    m_lastClash = false;
    m_lastError.clear();
    m_lastReason.clear();
    m_openError.clear();
    m_file = connection;
    QString problem;
    return Opened(OpenPostgres(connection, &problem), problem);
}

bool CADOConn::CreateFile(const QString& file) {
    Disconnect();
    m_failures = 0;
    m_lastClash = false;
    m_lastError.clear();
    m_lastReason.clear();
    m_openError.clear();
    m_file = file;
    m_scope.clear();
    QString problem;
    int code = 0;
    return Opened(OpenSqlCipherFile(file, true, &problem, &code), problem);
}

QString CADOConn::Place() const {
    if (m_session) {
        return m_session->Place();
    }
    return QStringLiteral("数据库文件%1").arg(QFileInfo(m_file).absoluteFilePath());
}

QString CADOConn::RowIdentity(const QString& table) const {
    return m_session ? m_session->RowIdentity(table) : QStringLiteral("rowid");
}

QString CADOConn::FailureText() const {
    if (m_failures == 0) {
        return {};
    }
    // A failed open already says everything in its own words.
    if (!m_openError.isEmpty()) {
        return m_openError;
    }
    return PlaceProblemText(Place(), m_lastReason, m_lastError);
}

void CADOConn::Disconnect() {
    if (!m_session) {
        return;
    }
    // A server connection serves the next wrapper of this thread.
    if (m_session->Engine() == SqlEngine::PostgreSql) {
        ReturnPostgres(std::move(m_session));
    }
    m_session.reset();
}

// Reads the failure from the session, so it is called only after Ready has found one.
void CADOConn::Fail() {
    ++m_failures;
    m_lastClash = m_session->LastFailureWasClash();
    m_lastError = m_session->ErrorText();
    m_lastReason = m_session->Reason();
    LatestFailure() = FailureText();
}

void CADOConn::Fail(const QString& message) {
    ++m_failures;
    m_lastClash = false;
    m_lastError = message;
    m_lastReason = m_session ? QStringLiteral("数据库出错") : QStringLiteral("没有连接数据库");
    LatestFailure() = FailureText();
}

// Each refusal counts as a failure, so a transaction around it will not commit.
bool CADOConn::Ready() {
    if (!m_session) {
        Fail(QStringLiteral("not connected"));
        return false;
    }
    if (m_unbegunTransactions > 0) {
        Fail(QStringLiteral("the operation's transaction could not begin"));
        return false;
    }
    return true;
}

// The names callback fills the columns and index; the row callback appends every value of each row
// to the flat cells and returns true to keep stepping.
CRecordset CADOConn::Query(const QString& sql, const QVariantList& params) {
    CRecordset result;
    if (!Ready()) {
        return result;
    }
    auto data = std::make_shared<CRecordset::Snapshot>();
    int columns = 0;
    const bool ran = m_session->Run(
        sql, params, SqlSession::Mode::Cached,
        [&](const QStringList& names) {
            columns = static_cast<int>(names.size());
            data->columns = names;
            for (int c = 0; c < columns; ++c) {
                if (!data->index.contains(names[c])) {
                    data->index.insert(names[c], c);
                }
            }
        },
        [&](const CRowView& row) {
            for (int c = 0; c < columns; ++c) {
                data->cells.push_back(row.Value(c));
            }
            return true;
        });
    // The partly filled snapshot is dropped, so the result is not open.
    if (!ran) {
        Fail();
        return result;
    }
    result.m_data = std::move(data);
    return result;
}

bool CADOConn::ForEachRow(const QString& sql, const QVariantList& params,
                          const std::function<bool(const CRowView&)>& visit) {
    if (!Ready()) {
        return false;
    }
    if (!m_session->Run(sql, params, SqlSession::Mode::Own, {}, visit)) {
        Fail();
        return false;
    }
    return true;
}

bool CADOConn::Execute(const QString& sql, const QVariantList& params) {
    if (!Ready()) {
        return false;
    }
    if (!m_session->Run(sql, params, SqlSession::Mode::Cached, {}, {})) {
        Fail();
        return false;
    }
    return true;
}

qint64 CADOConn::Insert(const QString& sql, const QVariantList& params) {
    if (!Ready()) {
        return -1;
    }
    const qint64 id = m_session->Insert(sql, params);
    if (id < 0) {
        Fail();
    }
    return id;
}

qint64 CADOConn::ReserveIds(const QString& table, int count) {
    // A count below 1 gives -1 without recording a failure.
    if (!Ready() || count < 1) {
        return -1;
    }
    // pg_get_serial_sequence takes the table as an identifier, hence the lower-case name; each
    // series row draws one value, sorted.
    if (m_engine == SqlEngine::PostgreSql) {
        // Drawn from the identity's own sequence, so rows written later
        // without an ID never meet these.
        const CRecordset ids =
            Query(QStringLiteral("select nextval(pg_get_serial_sequence(?, 'id')) as id from "
                                 "generate_series(1, ?) order by 1"),
                  {table.toLower(), count});
        if (!ids.IsOpen() || ids.GetRecordCount() != count) {
            return -1;
        }
        const qint64 first = ids.At(0, 0).toLongLong();
        // Accepted only when consecutive: first 41 with count 3 needs the last to be 43.
        return ids.At(count - 1, 0).toLongLong() == first + count - 1 ? first : -1;
    }
    // An autonumber never hands out an ID again, also of rows deleted since:
    // sqlite_sequence remembers the highest it gave.
    const CRecordset next = Query(
        QStringLiteral("select max(coalesce((select seq from sqlite_sequence where name=?), 0), "
                       "coalesce((select max(ID) from \"%1\"), 0)) + 1 as next")
            .arg(table),
        {table});
    // One past the larger of the remembered sequence and the highest ID: seq 40 with max ID 35
    // gives 41. Nothing is written here.
    return next.IsOpen() && next.GetRecordCount() == 1 ? next.At(0, 0).toLongLong() : -1;
}

std::optional<bool> CADOConn::LockRow(const QString& table, const QString& column,
                                      const QVariant& key) {
    // Without a session the clause is empty and Query refuses anyway.
    const CRecordset row = Query(QStringLiteral("select 1 from %1 where %2=?").arg(table, column) +
                                     (m_session ? m_session->RowLockClause() : QString()),
                                 {key});
    if (!row.IsOpen()) {
        return std::nullopt;
    }
    return row.GetRecordCount() > 0;
}

// ---- CTransaction ----

CTransaction::CTransaction(CADOConn& conn, TxKind kind) : m_conn(conn) {
    // Failures counted from here tell Commit whether anything inside failed.
    m_failuresAtBegin = conn.m_failures;
    if (conn.m_session && conn.m_session->InTransaction()) {
        m_nested = true;
        m_active = true;
        return;
    }
    // For Writers the session's lock statements for m_scope run after the begin; the first that
    // fails rolls the begun transaction back.
    m_active = conn.m_session && conn.Execute(conn.m_session->BeginStatement(kind));
    if (m_active && kind == TxKind::Writers) {
        for (const QString& lock : conn.m_session->LockStatements(conn.m_scope)) {
            if (!conn.Execute(lock)) {
                conn.m_session->Rollback();
                m_active = false;
                break;
            }
        }
    }
    // Only a connected wrapper is blocked; without a session Ready refuses every statement
    // already.
    if (!m_active && conn.m_session) {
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
    if (m_conn.m_session) {
        m_conn.m_session->Rollback();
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
    // Any failure since the begin, refused statements and nested parts included, rolls back
    // instead.
    if (m_conn.m_failures != m_failuresAtBegin) {
        Rollback();
        return false;
    }
    // Cleared first so the destructor never rolls back a committed transaction; a failed commit is
    // rolled back here.
    m_active = false;
    if (!m_conn.Execute(QStringLiteral("commit"))) {
        m_conn.m_session->Rollback();
        return false;
    }
    return true;
}
