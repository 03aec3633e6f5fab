/*
 * Reads the [server] settings of a working folder, checks every database the chosen source needs,
 * and only then makes that source current. OpenData opens the server or the two shared files, then
 * the local exam file, and returns the first failure text. WriteServerSetting stores the three
 * keys ConfiguredDataSource reads.
 */
#include "data/open_data.h"

#include <QDir>

#include "data/adoconn.h"
#include "data/pg_session.h"
#include "data/schema.h"
#include "data/settings_file.h"

namespace {

const QString kServerSection = QStringLiteral("server");
const QString kConnectionKey = QStringLiteral("connection");
const QString kSeatKey = QStringLiteral("seat");
const QString kPooledKey = QStringLiteral("pooled");

// Only "1" or any casing of "yes", after trimming, counts; "true", "2" and an empty value are
// false.
bool IsYes(const QString& value) {
    const QString text = value.trimmed();
    return text == QLatin1String("1") ||
           text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString SettingsPathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("kelvoconf.ini"));
}

// An older database is brought up to this program's tables; a newer one, or
// one without Kelvo's tables, is refused.
QString CheckDatabase(CADOConn& conn, bool connected) {
    // A failed connection reports the connection's own failure text; UpgradeDatabase runs only on
    // a connected database.
    if (!connected) {
        return conn.FailureText();
    }
    return UpgradeDatabase(conn);
}

}  // namespace

DataSource ConfiguredDataSource(const QString& folder, QString* problem) {
    const ProfileFile settings(SettingsPathIn(folder));
    DataSource source;
    source.server = settings.GetString(kServerSection, kConnectionKey).trimmed();
    source.seat = IsYes(settings.GetString(kServerSection, kSeatKey));
    source.pooled = IsYes(settings.GetString(kServerSection, kPooledKey));
    // A non-empty KELVO_SERVER replaces the file's connection but leaves seat and pooled as the
    // file set them.
    const QString fromEnvironment = qEnvironmentVariable("KELVO_SERVER").trimmed();
    if (!fromEnvironment.isEmpty()) {
        source.server = fromEnvironment;
    }
    if (source.IsServer() && problem) {
        const QString textProblem = ConnectionTextProblem(source.server);
        if (!textProblem.isEmpty()) {
            *problem = textProblem + QStringLiteral("。");
        }
    }
    return source;
}

QString OpenData(const QString& folder) {
    QString problem;
    DataSource source = ConfiguredDataSource(folder, &problem);
    if (!problem.isEmpty()) {
        return problem;
    }
    if (source.IsServer()) {
        // Registering the text as pooled before the first connection makes its sessions skip named
        // prepared statements and the lock-wait startup option.
        if (source.pooled) {
            UsePooledConnection(source.server);
        }
        CADOConn server;
        problem = CheckDatabase(server, server.ConnectServer(source.server));
        if (!problem.isEmpty()) {
            return problem;
        }
        // A seat's login may read what an exam needs and nothing of the
        // administrators'.
        const CRecordset rights = server.Query(QStringLiteral(
            "select has_table_privilege(current_user, 'lastpass', 'select') as admin"));
        if (!rights.IsOpen()) {
            return server.FailureText();
        }
        // A login without select rights on lastpass reads 0 and forces seat; a login with them
        // keeps the file's choice.
        if (rights.GetInt(QStringLiteral("admin")) == 0) {
            source.seat = true;
        }
    } else {
        // Personnel is checked before questions, and the first failure returns before exam.mdb is
        // opened.
        for (const QString& file : {kPersonnelDb, kQuestionsDb}) {
            CADOConn conn;
            problem = CheckDatabase(conn, conn.Connect(QDir(folder).filePath(file)));
            if (!problem.isEmpty()) {
                return problem;
            }
        }
        // Without a server there are no seats, whatever the settings say.
        source.seat = false;
    }
    CADOConn exam;
    problem = CheckDatabase(exam, exam.Connect(QDir(folder).filePath(kExamDb)));
    if (!problem.isEmpty()) {
        return problem;
    }
    // Reached only when every check passed, so any failure leaves the current source unchanged.
    UseDataSource(source);
    return {};
}

bool WriteServerSetting(const QString& folder, const QString& connection, bool seat, bool pooled) {
    ProfileFile settings(SettingsPathIn(folder));
    settings.SetString(kServerSection, kConnectionKey, connection);
    settings.SetString(kServerSection, kSeatKey, seat ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SetString(kServerSection, kPooledKey,
                       pooled ? QStringLiteral("1") : QStringLiteral("0"));
    return settings.Save();
}
