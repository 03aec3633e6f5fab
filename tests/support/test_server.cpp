/*
 * Connects tests to a PostgreSQL test cluster when one is configured: TestServer reads the
 * connection text, TestServerDatabase copies a template into a database of its own and drops it on
 * destruction, and ExecuteInEngine rewrites SQLite-style abort triggers into the server's
 * function-and-trigger form.
 */
#include "test_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "data/adoconn.h"

QString TestServer() {
    const QString file = qEnvironmentVariable("KELVO_TEST_SERVER_FILE");
    // No file named: this is not a server run.
    if (file.isEmpty()) {
        return {};
    }
    QFile state(file);
    if (!state.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
                     "the test server's connection file %s is missing: was the cluster "
                     "started (test pg_cluster_start)?\n",
                     qPrintable(file));
        // A server run was asked for but its connection cannot be read, so the process stops
        // rather than run the tests without it.
        std::abort();
    }
    return QString::fromUtf8(state.readAll()).trimmed();
}

TestServerDatabase::TestServerDatabase(const QString& copyOf) {
    static std::atomic<int> made{0};
    const QString server = TestServer();
    if (server.isEmpty()) {
        return;
    }
    // Process id plus a shared counter keep names distinct across parallel processes and objects:
    // the second database made by process 4321 is kelvo_t4321_2.
    m_name = QStringLiteral("kelvo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    CADOConn maintenance;
    // A plain copy of the template: the server's quickest way to a new database.
    if (!maintenance.ConnectServer(server) ||
        !maintenance.Execute(
            QStringLiteral("drop database if exists %1 with (force)").arg(m_name)) ||
        !maintenance.Execute(
            QStringLiteral("create database %1 template %2 strategy=file_copy")
                .arg(m_name, copyOf.isEmpty() ? QStringLiteral("template1") : copyOf))) {
        std::fprintf(stderr, "cannot make a test database: %s\n",
                     qPrintable(maintenance.FailureText()));
        return;
    }
    m_connection = server;
    // The new database is reached by swapping the maintenance database in the connection text; a
    // text without "dbname=postgres" is kept as it is.
    m_connection.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_name);
}

TestServerDatabase::~TestServerDatabase() {
    // m_name is set before the create, so a database whose creation failed still gets a drop
    // attempt here.
    if (m_name.isEmpty()) {
        return;
    }
    CADOConn maintenance;
    if (maintenance.ConnectServer(TestServer())) {
        maintenance.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    }
}

bool ExecuteInEngine(CADOConn& conn, const QString& sql, const QVariantList& params) {
    static const QRegularExpression trigger(
        QStringLiteral("^\\s*create trigger (\\w+) before (.+?) on (\\w+)(?: when (.+?))? begin "
                       "select raise\\(abort, '([^']*)'\\); end\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // PostgreSQL's drop trigger needs the table, which the SQLite form omits, so each rewritten
    // trigger's table is remembered for the process.
    static QHash<QString, QString> tableOf;  // trigger -> table, for dropping it
    static const QRegularExpression drop(QStringLiteral("^\\s*drop trigger (\\w+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = trigger.match(sql);
    const QRegularExpressionMatch dropping = drop.match(sql);
    if (conn.Engine() != SqlEngine::PostgreSql || (!match.hasMatch() && !dropping.hasMatch())) {
        return conn.Execute(sql, params);
    }
    if (dropping.hasMatch()) {
        return conn.Execute(QStringLiteral("drop trigger %1 on %2")
                                .arg(dropping.captured(1), tableOf.value(dropping.captured(1))));
    }
    // E.g. "create trigger t1 before delete on exam begin select raise(abort, 'in use'); end"
    // becomes function kelvo_t1 raising 'in use' when true, plus a row trigger on exam calling it;
    // the function returns old on DELETE because new is null there and a null return would skip
    // the row.
    const QString name = match.captured(1);
    tableOf.insert(name, match.captured(3));
    const QString condition =
        match.captured(4).isEmpty() ? QStringLiteral("true") : match.captured(4);
    // The condition may read other rows, which a server's trigger condition
    // may not: it is tested in the function.
    return conn.Execute(QStringLiteral("create or replace function kelvo_%1() returns trigger "
                                       "language plpgsql as $$ begin if %2 then raise exception "
                                       "'%3'; end if; if tg_op = 'DELETE' then return old; end "
                                       "if; return new; end $$")
                            .arg(name, condition, match.captured(5))) &&
           conn.Execute(QStringLiteral("create trigger %1 before %2 on %3 for each row execute "
                                       "function kelvo_%1()")
                            .arg(name, match.captured(2), match.captured(3)));
}

QString PlaceOf(const QString& file) {
    CADOConn conn;
    conn.Connect(file);
    return conn.Place();
}
