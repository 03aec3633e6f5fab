#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
class CRowView {
public:
    explicit CRowView(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    bool IsNull(int column) const;
    // Empty for a null value; a number as its decimal text.
    QString Text(int column) const;
    // 0 for a null value.
    qint64 Int(int column) const;
    QVariant Value(int column) const;

private:
    sqlite3_stmt* m_stmt;
};

// The engines behind the wrapper.
enum class SqlEngine { SqlCipher };

// The database wrapper: one SQLCipher file keyed with the database password.
// It opens, keys and runs statements, nothing more. Every value from outside
// is bound with '?'; only integers the program computed are formatted into SQL
// text.
class CADOConn {
public:
    CADOConn();
    virtual ~CADOConn();
    CADOConn(const CADOConn&) = delete;
    CADOConn& operator=(const CADOConn&) = delete;

    // Opens a database file of the working folder (or any path). A missing
    // file, a wrong key or a file that is not a database leaves the wrapper
    // unconnected and FailureText says what failed, where, and the engine's
    // message; showing it is the caller's part.
    bool Connect(const QString& file);
    void Disconnect();
    bool IsConnected() const { return m_db != nullptr; }
    SqlEngine Engine() const { return SqlEngine::SqlCipher; }
    // The file the wrapper was last asked to open.
    QString Target() const { return m_file; }

    // A failed query returns a recordset that is not open.
    CRecordset Query(const QString& sql, const QVariantList& params = {});
    bool Execute(const QString& sql, const QVariantList& params = {});
    // Runs an insert and returns the new row's id, or -1 on failure.
    qint64 Insert(const QString& sql, const QVariantList& params = {});
    // Steps through the rows of a query without holding them, for reads of
    // whole tables; `visit` returns false to stop early. False when the
    // statement failed. The visit may run other statements on this wrapper.
    bool ForEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const CRowView&)>& visit);

    // True once any statement has failed since Connect.
    bool Failed() const { return m_failures > 0; }
    QString LastError() const { return m_lastError; }
    // The engine's result code of the last failure.
    int LastEngineCode() const { return m_lastCode; }
    // The last failure for the user: the file, a short Chinese reason and the
    // engine's own text; empty when nothing failed.
    QString FailureText() const;

    // The same as Connect, for callers that say so.
    bool ConnectQuietly(const QString& file) { return Connect(file); }
    // Creates a new, empty, keyed database file (installation creator only).
    bool CreateFile(const QString& file);

private:
    friend class CTransaction;
    bool Open(const QString& file, int flags);
    sqlite3_stmt* Prepare(const QString& sql);
    bool Bind(sqlite3_stmt* stmt, const QVariantList& params);
    void Fail(const QString& message);
    void FinalizeStatements();

    sqlite3* m_db = nullptr;
    // Transactions in scope whose begin failed: until they end, every
    // statement is refused, so that none of the operation's writes lands
    // outside the transaction it was meant for.
    int m_unbegunTransactions = 0;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    // The statement prepared or found last, with its text.
    QString m_lastSql;
    sqlite3_stmt* m_lastStatement = nullptr;
    int m_failures = 0;
    QString m_lastError;
    int m_lastCode = 0;
    QString m_file;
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

// Runs the statements of one operation as a unit: rolls back when it goes out
// of scope uncommitted, and Commit refuses when a statement failed inside.
// Begun while the connection is already inside a transaction, it is part of
// that one: its Commit only reports, and the outermost decides.
class CTransaction {
public:
    explicit CTransaction(CADOConn& conn);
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
