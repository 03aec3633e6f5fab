#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include "data/adoconn.h"

// One open connection of an engine behind CADOConn. The wrapper keeps the
// bookkeeping every engine shares (failures, transactions that could not
// begin, the recordsets); a session only runs statements in its engine's
// words and says what went wrong.
class SqlSession {
public:
    virtual ~SqlSession() = default;

    virtual SqlEngine Engine() const = 0;

    // How a statement is run: from the session's cache of prepared statements,
    // or as a statement of its own that statements run during its visit can
    // never disturb.
    enum class Mode { Cached, Own };
    // Runs one statement with its parameters bound. `columns` (when given)
    // receives the column names before the first row, also when there is
    // none; `row` (when given) is called for each row and returns false to
    // stop. False when the statement failed (see Error).
    virtual bool Run(const QString& sql, const QVariantList& params, Mode mode,
                     const std::function<void(const QStringList&)>& columns,
                     const std::function<bool(const CRowView&)>& row) = 0;
    // Runs an insert and returns the new row's identity, or -1.
    virtual qint64 Insert(const QString& sql, const QVariantList& params) = 0;

    virtual bool InTransaction() const = 0;
    // The statement that begins an operation's transaction of that kind.
    virtual QString BeginStatement(TxKind kind) const = 0;
    // What follows a select to lock the rows it finds for the transaction;
    // empty where the writer holds the whole database already.
    virtual QString RowLockClause() const { return {}; }
    // True when the last failure was a clash with another connection's
    // transaction, which running the operation again may get past.
    virtual bool LastFailureWasClash() const = 0;
    // Run right after the begin: what makes the operation wait for the
    // other writers of `scope` (the database name the wrapper stands for;
    // empty for all of them), as a file's writers wait for its lock. None
    // where the begin itself waits.
    virtual QStringList LockStatements(const QString& scope) const {
        Q_UNUSED(scope);
        return {};
    }
    // Ends a transaction without keeping anything; never fails visibly.
    virtual void Rollback() = 0;

    // The column that orders a table's rows (table order) in this engine.
    virtual QString RowIdentity(const QString& table) const = 0;

    // The last failure: the engine's own text, its code, and a short Chinese
    // reason for the user.
    virtual QString ErrorText() const = 0;
    virtual int ErrorCode() const = 0;
    virtual QString Reason() const = 0;
    // "数据库文件<path>" or "数据库服务器<name>", for messages.
    virtual QString Place() const = 0;
    // Marks the session failed with a text of the wrapper's own.
    virtual void SetError(const QString& text) = 0;
};
