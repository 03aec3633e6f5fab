#pragma once

#include <QString>

// The PostgreSQL server of a test run. A test registered to run against the
// server gets KELVO_TEST_SERVER_FILE, the file in which the run's throwaway
// cluster (tests/server/pg_cluster.sh) wrote its maintenance connection;
// installations of such a test live on that server.

// The maintenance connection of the test cluster, or empty when this test
// runs against the files. A test run that names a cluster which is not
// there fails here, loudly, rather than passing on the files.
QString TestServer();

class CADOConn;
#include <QVariantList>

// Runs a statement of a test; a failure planted the file engine's way
// ("create trigger NAME before EVENT on TABLE [when CONDITION] begin select
// raise(abort, 'TEXT'); end") is planted on a server in the server's words.
bool ExecuteInEngine(CADOConn& conn, const QString& sql, const QVariantList& params = {});

// Where a database of the working folder is, as messages name it: its file's
// absolute path, or the server ("数据库文件…" or "数据库服务器…").
QString PlaceOf(const QString& file);

// A new database on the test cluster, empty or a copy of `copyOf` (which no
// one may be connected to), dropped again when the object goes (with
// whatever connections are still open on it).
class TestServerDatabase {
public:
    explicit TestServerDatabase(const QString& copyOf = QString());
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;

    bool IsValid() const { return !m_connection.isEmpty(); }
    // The connection text of the new database.
    QString Connection() const { return m_connection; }
    QString Name() const { return m_name; }

private:
    QString m_name;
    QString m_connection;
};
