#include "data/pg_session.h"

#include <libpq-fe.h>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Type identities of the results (pg_type.oid, fixed by the server).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Statements kept prepared per connection; an operation uses a handful.
constexpr int kStatementCacheSize = 64;
// Idle connections kept per thread for the next wrapper.
constexpr size_t kPoolSize = 4;
// A connection idle longer than this is checked before it is used again.
constexpr qint64 kTrustIdleMs = 2000;
// How long a transaction waits for a lock before it gives up, as a file's
// writer gives up on a busy file.
constexpr int kLockClass = kServerLockClass;
const QByteArray kLockWait = QByteArray("-c lock_timeout=") + kServerLockWait;

struct PgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, PgResultFree>;

struct PgConnFree {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, PgConnFree>;

QVariant CellValue(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) {
        return QVariant();
    }
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
        case kInt8Oid:
        case kInt4Oid:
        case kInt2Oid:
        case kOidOid:
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        case kFloat4Oid:
        case kFloat8Oid:
            return QVariant(QByteArray::fromRawData(text, length).toDouble());
        case kNumericOid: {
            // A sum of integers is a whole number, as the file engine gives it.
            const QByteArray number = QByteArray::fromRawData(text, length);
            bool whole = false;
            const qlonglong value = number.toLongLong(&whole);
            return whole ? QVariant(value) : QVariant(number.toDouble());
        }
        case kBoolOid:
            return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case kByteaOid:
            if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
                return QVariant(QByteArray::fromHex(QByteArray(text + 2, length - 2)));
            }
            return QVariant(QByteArray(text, length));
        default:
            return QVariant(QString::fromUtf8(text, length));
    }
}

class ResultRow final : public CRowView {
public:
    ResultRow(const PGresult* result, int row) : m_result(result), m_row(row) {}
    void SetRow(int row) { m_row = row; }
    bool IsNull(int column) const override { return PQgetisnull(m_result, m_row, column) != 0; }
    QString Text(int column) const override {
        if (PQgetisnull(m_result, m_row, column)) {
            return {};
        }
        if (PQftype(m_result, column) == kBoolOid) {
            return QString::number(Value(column).toLongLong());
        }
        return QString::fromUtf8(PQgetvalue(m_result, m_row, column),
                                 PQgetlength(m_result, m_row, column));
    }
    qint64 Int(int column) const override { return Value(column).toLongLong(); }
    QVariant Value(int column) const override { return CellValue(m_result, m_row, column); }

private:
    const PGresult* m_result;
    int m_row;
};

// A short Chinese reason for a server's error class (SQLSTATE).
QString StateReason(const QByteArray& state) {
    if (state.startsWith("08")) {
        return QStringLiteral("与数据库服务器的连接断开了");
    }
    if (state.startsWith("28")) {
        return QStringLiteral("数据库服务器拒绝了登录");
    }
    if (state == "42501") {
        return QStringLiteral("没有权限（这台电脑登录服务器所用的角色不允许这样做）");
    }
    if (state == "53100") {
        return QStringLiteral("数据库服务器的磁盘已满");
    }
    if (state.startsWith("53")) {
        return QStringLiteral("数据库服务器资源不足");
    }
    if (state == "40001" || state == "40P01" || state == "55P03") {
        return QStringLiteral("与其他电脑同时进行的操作冲突，请重试");
    }
    if (state.startsWith("57")) {
        return QStringLiteral("数据库服务器正在关闭或已取消操作");
    }
    if (state == "23505") {
        return QStringLiteral("数据重复");
    }
    return QStringLiteral("数据库服务器出错");
}

// Why a connection could not be made, from libpq's own words.
QString ConnectReason(const QString& message) {
    const auto has = [&message](const char* part) {
        return message.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    if (has("password authentication failed") || has("authentication failed") ||
        has("no pg_hba.conf entry") || (has("role \"") && has("does not exist")) ||
        has("permission denied for database") || has("not permitted to log in")) {
        return QStringLiteral("服务器拒绝了登录（用户名、密码或权限不对）");
    }
    if (has("no password supplied") || has("password is required")) {
        return QStringLiteral(
            "服务器要求密码，但没有找到（密码应放在libpq的密码文件~/.pgpass或服务文件中）");
    }
    if (has("database \"") && has("does not exist")) {
        return QStringLiteral("服务器上没有这个数据库");
    }
    if (has("SSL") || has("certificate")) {
        return QStringLiteral("无法建立安全连接（TLS证书或设置不对）");
    }
    if (has("service file") || has("definition of service")) {
        return QStringLiteral("找不到连接设置中的服务");
    }
    if (has("invalid connection option") || has("missing \"=\"") || has("invalid URI")) {
        return QStringLiteral("连接设置写得不对");
    }
    return QStringLiteral("无法连接到服务器（服务器没有运行、地址不对或网络不通）");
}

class PgSession;

// Connections given back by wrappers of this thread, with their prepared
// statements, for the next wrapper: one user action opens a connection, and
// a server connection costs far more than a file's.
struct Pool {
    struct Idle {
        QString connection;
        std::unique_ptr<PgSession> session;
        QElapsedTimer since;
    };
    std::vector<Idle> idle;
    ~Pool();
};

Pool& ThreadPool() {
    static thread_local Pool pool;
    return pool;
}

// The connection texts that reach the server through a transaction pooler.
struct PooledConnections {
    std::mutex lock;
    std::set<QString> texts;
};

PooledConnections& Pooled() {
    static PooledConnections pooled;
    return pooled;
}

bool IsPooled(const QString& connection) {
    PooledConnections& pooled = Pooled();
    const std::lock_guard<std::mutex> hold(pooled.lock);
    return pooled.texts.count(connection) > 0;
}

class PgSession final : public SqlSession {
public:
    PgSession(Connection conn, QString connection, bool pooled)
        : m_conn(std::move(conn)), m_connection(std::move(connection)), m_pooled(pooled) {}
    ~PgSession() override = default;

    const QString& ConnectionText() const { return m_connection; }
    // True when the connection can serve another wrapper as it is.
    bool Reusable() const {
        return PQstatus(m_conn.get()) == CONNECTION_OK &&
               PQtransactionStatus(m_conn.get()) == PQTRANS_IDLE;
    }
    bool Alive() {
        const Result result(PQexec(m_conn.get(), ""));
        return PQresultStatus(result.get()) == PGRES_EMPTY_QUERY;
    }
    void ClearError() {
        m_error.clear();
        m_state.clear();
    }

    SqlEngine Engine() const override { return SqlEngine::PostgreSql; }

    bool Run(const QString& sql, const QVariantList& params, Mode mode,
             const std::function<void(const QStringList&)>& columns,
             const std::function<bool(const CRowView&)>& row) override;
    qint64 Insert(const QString& sql, const QVariantList& params) override;

    bool InTransaction() const override {
        const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }
    QString BeginStatement(TxKind kind) const override {
        return kind == TxKind::Snapshot
                   ? QStringLiteral("begin isolation level repeatable read read only")
                   : QStringLiteral("begin");
    }
    QString RowLockClause() const override { return QStringLiteral(" for update"); }
    bool LastFailureWasClash() const override {
        return m_state == "40001" || m_state == "40P01" || m_state == "55P03";
    }
    // Many PCs write the same rows (the next 编号, an exam's count, a
    // participant's taken mark) after reading them; the file engine's writers
    // take the file's lock first, and so do a server's, one lock per shared
    // database. A wrapper connected directly takes both, always in the same
    // order.
    QStringList LockStatements(const QString& scope) const override {
        const QString lock = QStringLiteral("select pg_advisory_xact_lock(%1, %2)");
        if (scope == QLatin1String("personnel.mdb")) {
            return {lock.arg(kLockClass).arg(1)};
        }
        if (scope == QLatin1String("questions.mdb")) {
            return {lock.arg(kLockClass).arg(2)};
        }
        return {lock.arg(kLockClass).arg(1), lock.arg(kLockClass).arg(2)};
    }
    void Rollback() override { Result(PQexec(m_conn.get(), "rollback")); }

    QString RowIdentity(const QString& table) const override {
        const QString name = table.toLower();
        if (name == QLatin1String("examinee") || name == QLatin1String("joinexam") ||
            name == QLatin1String("examscore") || name == QLatin1String("question") ||
            name == QLatin1String("examprogress") || name == QLatin1String("examanswer")) {
            return QStringLiteral("ID");
        }
        if (name == QLatin1String("examarrange")) {
            return QStringLiteral("考试号");
        }
        return QStringLiteral("rowid");
    }

    QString ErrorText() const override { return m_error; }
    int ErrorCode() const override { return m_state.isEmpty() ? 0 : 1; }
    QString Reason() const override {
        if (PQstatus(m_conn.get()) != CONNECTION_OK) {
            return QStringLiteral("与数据库服务器的连接断开了");
        }
        return StateReason(m_state);
    }
    QString Place() const override {
        return QStringLiteral("数据库服务器%1").arg(ServerName(m_connection));
    }
    void SetError(const QString& text) override {
        m_error = text;
        m_state = "XX000";
    }

private:
    struct Prepared {
        QString text;  // in the server's words
        int parameters = 0;
        QByteArray name;  // empty until the text is seen a second time
    };
    const Prepared* Find(const QString& sql);
    Result Execute(const Prepared& statement, const QVariantList& params);
    void Failed(const PGresult* result);

    Connection m_conn;
    QString m_connection;
    bool m_pooled;
    std::unordered_map<QString, Prepared> m_statements;
    int m_named = 0;
    QString m_error;
    QByteArray m_state;
};

Pool::~Pool() {
    idle.clear();
}

const PgSession::Prepared* PgSession::Find(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        return &it->second;
    }
    // The cache is bounded: statements with numbers in their text would
    // otherwise pile up, one per row of a long operation.
    if (static_cast<int>(m_statements.size()) >= kStatementCacheSize) {
        Result(PQexec(m_conn.get(), "deallocate all"));
        m_statements.clear();
    }
    Prepared prepared;
    prepared.text = PostgresText(sql, &prepared.parameters);
    return &m_statements.emplace(sql, std::move(prepared)).first->second;
}

Result PgSession::Execute(const Prepared& statement, const QVariantList& params) {
    const int count = static_cast<int>(params.size());
    std::vector<QByteArray> storage(static_cast<size_t>(count));
    std::vector<const char*> values(static_cast<size_t>(count), nullptr);
    std::vector<int> lengths(static_cast<size_t>(count), 0);
    std::vector<int> formats(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant& value = params[i];
        const auto slot = static_cast<size_t>(i);
        if (!value.isValid() || value.isNull()) {
            continue;
        }
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Bool:
                storage[slot] = QByteArray::number(value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // Enough digits that the server reads back the same double.
                storage[slot] = QByteArray::number(value.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray:
                storage[slot] = value.toByteArray();
                formats[slot] = 1;  // the bytes as they are
                break;
            default:
                storage[slot] = value.toString().toUtf8();
                break;
        }
        values[slot] = storage[slot].constData();
        lengths[slot] = static_cast<int>(storage[slot].size());
    }
    // Types are left to the server, which reads each value as its place in
    // the statement needs it, as the file engine converts on storing.
    if (statement.name.isEmpty()) {
        const QByteArray text = statement.text.toUtf8();
        return Result(PQexecParams(m_conn.get(), text.constData(), count, nullptr, values.data(),
                                   lengths.data(), formats.data(), 0));
    }
    return Result(PQexecPrepared(m_conn.get(), statement.name.constData(), count, values.data(),
                                 lengths.data(), formats.data(), 0));
}

void PgSession::Failed(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray("08000");
    // In a transaction that already failed, the first failure says why.
    if (code == "25P02" && !m_error.isEmpty()) {
        return;
    }
    m_state = code;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    m_error = QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn.get())).trimmed();
}

bool PgSession::Run(const QString& sql, const QVariantList& params, Mode,
                    const std::function<void(const QStringList&)>& columns,
                    const std::function<bool(const CRowView&)>& row) {
    const Prepared* statement = nullptr;
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        statement = Find(sql);
    } else {
        // A text seen before is prepared once and then only run: one round
        // trip each time, as with a text run once.
        if (!m_pooled && it->second.name.isEmpty() && it->second.parameters == params.size()) {
            const QByteArray name = "k" + QByteArray::number(++m_named);
            const QByteArray text = it->second.text.toUtf8();
            const Result prepared(
                PQprepare(m_conn.get(), name.constData(), text.constData(), 0, nullptr));
            if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                Failed(prepared.get());
                return false;
            }
            it->second.name = name;
        }
        statement = &it->second;
    }
    if (statement->parameters != params.size()) {
        SetError(QStringLiteral("parameter count mismatch"));
        return false;
    }
    // Every row arrives before the first visit, so the visit may run other
    // statements on this connection.
    const Result result = Execute(*statement, params);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        Failed(result.get());
        return false;
    }
    const int columnCount = PQnfields(result.get());
    if (columns) {
        QStringList names;
        for (int c = 0; c < columnCount; ++c) {
            names << QString::fromUtf8(PQfname(result.get(), c));
        }
        columns(names);
    }
    if (row) {
        ResultRow view(result.get(), 0);
        const int rows = PQntuples(result.get());
        for (int r = 0; r < rows; ++r) {
            view.SetRow(r);
            if (!row(view)) {
                break;
            }
        }
    }
    return true;
}

qint64 PgSession::Insert(const QString& sql, const QVariantList& params) {
    // The new row's identity comes back with the insert itself.
    static const QRegularExpression table(QStringLiteral("^\\s*insert\\s+into\\s+\"?([^\\s(\"]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = table.match(sql);
    if (!match.hasMatch()) {
        SetError(QStringLiteral("not an insert"));
        return -1;
    }
    qint64 id = -1;
    const bool ran = Run(sql + QStringLiteral(" returning ") + RowIdentity(match.captured(1)),
                         params, Mode::Cached, {}, [&id](const CRowView& view) {
                             id = view.Int(0);
                             return true;
                         });
    return ran ? id : -1;
}

// The length of a dollar-quote tag ("$$", "$name$") starting at `at`, or 0.
int DollarTagAt(const QString& sql, int at) {
    int end = at + 1;
    while (end < sql.size() && (sql[end].isLetter() || sql[end] == QLatin1Char('_'))) {
        ++end;
    }
    return end < sql.size() && sql[end] == QLatin1Char('$') ? end - at + 1 : 0;
}

}  // namespace

QString PostgresText(const QString& sql, int* parameterCount) {
    QString out;
    out.reserve(sql.size() + 16);
    int parameters = 0;
    const int size = static_cast<int>(sql.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name, with its doubled quotes, as it is.
            int end = i + 1;
            while (end < size) {
                if (sql[end] == c) {
                    if (end + 1 < size && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            out += QStringView(sql).mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('$') && DollarTagAt(sql, i) > 0) {
            // A dollar-quoted body (a DO block's), as it is.
            const int tagLength = DollarTagAt(sql, i);
            const QStringView tag = QStringView(sql).mid(i, tagLength);
            const int close = static_cast<int>(sql.indexOf(tag, i + tagLength));
            const int end = close < 0 ? size : close + tagLength;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++parameters);
        } else if ((c == QLatin1Char('l') || c == QLatin1Char('L')) && i + 4 <= size &&
                   QStringView(sql).mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) ==
                       0 &&
                   (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                   (i + 4 == size || !sql[i + 4].isLetterOrNumber())) {
            out += QLatin1String("ilike");
            i += 3;
        } else {
            out += c;
        }
    }
    if (parameterCount) {
        *parameterCount = parameters;
    }
    return out;
}

QString ServerName(const QString& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options) {
        return connection;
    }
    QHash<QString, QString> given;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val) {
            given.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
        }
    }
    PQconninfoFree(options);
    if (given.contains(QStringLiteral("service"))) {
        return QStringLiteral("（服务%1）").arg(given.value(QStringLiteral("service")));
    }
    QString host = given.value(QStringLiteral("host"), given.value(QStringLiteral("hostaddr")));
    if (host.isEmpty()) {
        host = QStringLiteral("localhost");
    }
    QString name = host;
    if (given.contains(QStringLiteral("port"))) {
        name += QLatin1Char(':') + given.value(QStringLiteral("port"));
    }
    if (given.contains(QStringLiteral("dbname"))) {
        name += QLatin1Char('/') + given.value(QStringLiteral("dbname"));
    }
    return name;
}

QString ConnectionTextProblem(const QString& connection) {
    if (connection.trimmed().isEmpty()) {
        return QStringLiteral("没有给出数据库服务器的连接设置");
    }
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        const QString why = QString::fromUtf8(error ? error : "").trimmed();
        PQfreemem(error);
        return QStringLiteral("数据库服务器的连接设置“%1”写得不对（%2）").arg(connection, why);
    }
    bool password = false;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val) {
            password = true;
        }
    }
    PQconninfoFree(options);
    if (password) {
        return QStringLiteral(
            "数据库服务器的连接设置中不能写密码：请把密码放在libpq的密码文件（~/.pgpass）"
            "或服务文件中");
    }
    return {};
}

std::unique_ptr<SqlSession> OpenPostgres(const QString& connection, QString* problem) {
    Pool& pool = ThreadPool();
    for (auto it = pool.idle.begin(); it != pool.idle.end(); ++it) {
        if (it->connection != connection) {
            continue;
        }
        std::unique_ptr<PgSession> session = std::move(it->session);
        const bool trusted = it->since.elapsed() < kTrustIdleMs;
        pool.idle.erase(it);
        if (session->Reusable() && (trusted || session->Alive())) {
            session->ClearError();
            return session;
        }
        break;
    }
    const QString textProblem = ConnectionTextProblem(connection);
    if (!textProblem.isEmpty()) {
        *problem = textProblem + QStringLiteral("。");
        return nullptr;
    }
    // The connection text may set anything but the encoding; a server that
    // does not answer is given up after a while instead of never.
    // A pooler takes no startup options (its own connections set the lock
    // wait limit), and an empty value here is left out.
    const bool pooled = IsPooled(connection);
    const QByteArray text = connection.toUtf8();
    const char* keywords[] = {"connect_timeout", "application_name", "options",
                              "dbname",          "client_encoding",  nullptr};
    const char* values[] = {"10",   "kelvo", pooled ? "" : kLockWait.constData(), text.constData(),
                            "UTF8", nullptr};
    Connection conn(PQconnectdbParams(keywords, values, 1));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        const QString engine =
            QString::fromUtf8(conn ? PQerrorMessage(conn.get()) : "out of memory").trimmed();
        *problem = QStringLiteral("无法使用数据库服务器%1：%2。\n（%3）")
                       .arg(ServerName(connection), ConnectReason(engine), engine);
        return nullptr;
    }
    // Warnings of the server are not the user's business.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return std::make_unique<PgSession>(std::move(conn), connection, pooled);
}

void UsePooledConnection(const QString& connection) {
    PooledConnections& pooled = Pooled();
    const std::lock_guard<std::mutex> hold(pooled.lock);
    pooled.texts.insert(connection);
}

// Gives a session back to the thread's pool when it can serve again.
void ReturnPostgres(std::unique_ptr<SqlSession> session) {
    auto* pg = dynamic_cast<PgSession*>(session.get());
    if (!pg || !pg->Reusable()) {
        return;
    }
    Pool& pool = ThreadPool();
    if (pool.idle.size() >= kPoolSize) {
        pool.idle.erase(pool.idle.begin());
    }
    Pool::Idle idle;
    idle.connection = pg->ConnectionText();
    session.release();
    idle.session.reset(pg);
    idle.since.start();
    pool.idle.push_back(std::move(idle));
}

void CloseIdleServerConnections() {
    ThreadPool().idle.clear();
}
