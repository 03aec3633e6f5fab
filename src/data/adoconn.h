#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SqlSession;

// A snapshot of the rows a query returned (a static cursor): all rows are read
// at once, the record count is exact and moving never touches the database.
class CRecordset {
public:
    CRecordset() = default;

    // False when the query failed; such a recordset has no rows and no columns.
    bool IsOpen() const { return m_data != nullptr; }
    int GetRecordCount() const;
    QStringList ColumnNames() const;

    bool IsEOF() const;
    void MoveFirst() { m_pos = 0; }
    void MoveNext() { ++m_pos; }
    void MoveLast() { m_pos = GetRecordCount() - 1; }
    void Move(int count) { m_pos += count; }

    // Null (an invalid QVariant) for a null value, an unknown column or a
    // position off the rows.
    QVariant GetValue(const QString& column) const;
    bool IsNull(const QString& column) const { return !GetValue(column).isValid(); }
    QString GetString(const QString& column) const { return GetValue(column).toString(); }
    qint64 GetInt(const QString& column) const { return GetValue(column).toLongLong(); }
    double GetDouble(const QString& column) const { return GetValue(column).toDouble(); }

    int ColumnIndex(const QString& column) const;
    const QVariant& At(int row, int column) const;

private:
    friend class CADOConn;
    struct Snapshot {
        QStringList columns;
        QHash<QString, int> index;
        std::vector<QVariant> cells;  // row-major
    };
    std::shared_ptr<const Snapshot> m_data;
    int m_pos = 0;
};

// The current row of a statement being stepped by CADOConn::ForEachRow; valid
// only inside the visit. Columns are taken by their place in the select list.
// Each engine reads its own rows.
class CRowView {
public:
    virtual bool IsNull(int column) const = 0;
    // Empty for a null value; a number as its decimal text.
    virtual QString Text(int column) const = 0;
    // 0 for a null value.
    virtual qint64 Int(int column) const = 0;
    virtual QVariant Value(int column) const = 0;

protected:
    CRowView() = default;
    ~CRowView() = default;
};

// The engines behind the wrapper: SQLCipher files (the default, one PC) and a
// PostgreSQL server (an exam room).
enum class SqlEngine { SqlCipher, PostgreSql };

// Whom a transaction waits for. A file has one writer at a time whatever the
// kind; on a server the kinds let a room of seats work side by side.
enum class TxKind {
    // Waits for every other writer of the database: numbering, counts and
    // anything read and then written across rows.
    Writers,
    // Reads only, every statement seeing the same state; waits for nobody.
    Snapshot,
    // Writes rows it locks itself first (CADOConn::LockRow); waits only for
    // the writers of those rows.
    OwnRows,
};

// The database wrapper: one SQLCipher file keyed with the database password,
// or the PostgreSQL server of the data source in use. It opens, keys and runs
// statements, nothing more. Every value from outside is bound with '?'; only
// integers the program computed are formatted into SQL text. Where the two
// engines need different words, the wrapper and the schema module hold the
// variants (placeholders, transaction start, the inserted id, "like" without
// regard to case, DDL, renumbering); the subsystems' SQL is the same text for
// both.
class CADOConn {
public:
    CADOConn();
    virtual ~CADOConn();
    CADOConn(const CADOConn&) = delete;
    CADOConn& operator=(const CADOConn&) = delete;

    // Opens a database of the working folder (or a file at any path). With a
    // server in use, personnel.mdb and questions.mdb are the server's
    // database; exam.mdb and every path stay files. A missing file, a wrong
    // key, a file that is not a database, a server that cannot be reached or
    // refuses the login leave the wrapper unconnected, and FailureText says
    // what failed, where, and the engine's message; showing it is the
    // caller's part.
    bool Connect(const QString& file);
    // Connects to a PostgreSQL server by its connection text (tools).
    bool ConnectServer(const QString& connection);
    void Disconnect();
    bool IsConnected() const { return m_session != nullptr; }
    SqlEngine Engine() const { return m_engine; }
    // The file or server connection text the wrapper was last asked to open.
    QString Target() const { return m_file; }
    // "数据库文件<path>" or "数据库服务器<name>", for messages.
    QString Place() const;
    // The column that orders a table's rows (its table order): the row
    // identity in this engine.
    QString RowIdentity(const QString& table) const;

    // A failed query returns a recordset that is not open.
    CRecordset Query(const QString& sql, const QVariantList& params = {});
    bool Execute(const QString& sql, const QVariantList& params = {});
    // Runs an insert and returns the new row's id, or -1 on failure.
    qint64 Insert(const QString& sql, const QVariantList& params = {});
    // Hands out `count` consecutive autonumber IDs of `table`'s ID column that
    // no row has had, for rows whose other fields are computed from their ID
    // before they are written; -1 on failure. Call it inside the writing
    // transaction, which keeps other writers out until the rows are in.
    qint64 ReserveIds(const QString& table, int count);
    // Steps through the rows of a query without holding them, for reads of
    // whole tables; `visit` returns false to stop early. False when the
    // statement failed. The visit may run other statements on this wrapper.
    bool ForEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const CRowView&)>& visit);

    // Locks the row of `table` whose `column` is `key` until the transaction
    // ends (a file is locked whole by its writer already); false when the
    // statement failed, else whether there is such a row. `table` and
    // `column` are the program's own names.
    std::optional<bool> LockRow(const QString& table, const QString& column, const QVariant& key);

    // True once any statement has failed since Connect.
    bool Failed() const { return m_failures > 0; }
    // True when the last failure was a clash with another PC's transaction
    // (a deadlock, a serialization failure, a lock not granted in time):
    // running the operation again may succeed.
    bool LastFailureWasClash() const { return m_lastClash; }
    QString LastError() const { return m_lastError; }
    // A short Chinese reason for the last failure.
    QString LastReason() const { return m_lastReason; }
    // The last failure for the user: the file or server, a short Chinese
    // reason and the engine's own text; empty when nothing failed.
    QString FailureText() const;

    // The same as Connect, for callers that say so.
    bool ConnectQuietly(const QString& file) { return Connect(file); }
    // Creates a new, empty, keyed database file (installation creator only).
    bool CreateFile(const QString& file);

private:
    friend class CTransaction;
    bool Opened(std::unique_ptr<SqlSession> session, const QString& problem);
    bool Ready();
    void Fail();
    void Fail(const QString& message);

    std::unique_ptr<SqlSession> m_session;
    SqlEngine m_engine = SqlEngine::SqlCipher;
    // Transactions in scope whose begin failed: until they end, every
    // statement is refused, so that none of the operation's writes lands
    // outside the transaction it was meant for.
    int m_unbegunTransactions = 0;
    int m_failures = 0;
    QString m_lastError;
    QString m_lastReason;
    bool m_lastClash = false;
    QString m_file;
    // The shared database the wrapper stands for on a server
    // (personnel.mdb or questions.mdb); empty when connected directly.
    QString m_scope;
    QString m_openError;
};

// The failure text of the latest connection that failed to open or to run a
// statement since ClearDataFailure, for the message of the operation that met
// it; empty when none failed.
QString DataFailureText();
void ClearDataFailure();
// The operation's own message, followed by what failed where when known.
QString WithDataFailure(const QString& message);
QString WithFailure(const QString& message, const QString& failure);

// A short Chinese reason for an engine result code (damaged or wrong key,
// read-only, disk full, …).
QString ReasonText(int engineCode);
// "数据库文件<absolute path>：<reason>。" and the engine's text on a line of
// its own.
QString FileProblemText(const QString& file, const QString& reason, const QString& engineText);
// "<place>：<reason>。" and the engine's text on a line of its own.
QString PlaceProblemText(const QString& place, const QString& reason, const QString& engineText);

// Runs the statements of one operation as a unit: rolls back when it goes out
// of scope uncommitted, and Commit refuses when a statement failed inside.
// Begun while the connection is already inside a transaction, it is part of
// that one: its Commit only reports, and the outermost decides.
class CTransaction {
public:
    explicit CTransaction(CADOConn& conn, TxKind kind = TxKind::Writers);
    ~CTransaction();
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    bool IsActive() const { return m_active; }
    bool Commit();

private:
    void Rollback();
    CADOConn& m_conn;
    bool m_active = false;
    bool m_nested = false;
    bool m_unbegun = false;
    int m_failuresAtBegin = 0;
};
