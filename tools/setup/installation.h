#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Adds content to an installation being built in the given folder (the demo);
// false with a reason stops the creation.
using InstallationContent = std::function<bool(const QString& folder, QString* error)>;

// Makes a fresh Kelvo installation in dir: the three keyed database files with
// every table, LastPass filled with the initial passwords' hashes, the picture
// folder QuestionMap, the two import templates, the printed-paper
// template wordtest.docx, and whatever addContent adds.
// Everything is built in a folder of its own and moved into place as the last
// step, so that a run cut off at any moment leaves either no installation or
// a whole one; running again after such a run finishes or starts over.
// Refuses a folder that already holds an installation. Returns the paths it
// made; on failure an empty list and the reason in *error.
QStringList CreateInstallation(const QString& dir, QString* error);
QStringList CreateInstallation(const QString& dir, QString* error,
                               const InstallationContent& addContent);

// ---- An exam room: the shared data on a PostgreSQL server ----

// What a server installation is made of.
struct ServerTarget {
    // libpq connection text of the server's database ("host=… dbname=…" or
    // "service=…"); never with a password.
    QString connection;
    // This PC's working folder to make (exam.mdb, the picture cache, the
    // templates and kelvoconf.ini naming the server), or empty for none.
    QString folder;
    // The folder is an exam seat's.
    bool seat = false;
    // The connection goes through a pooler in transaction mode (PgBouncer).
    bool pooled = false;
};

// Makes a new installation on an empty server database: every table, LastPass
// with the initial passwords' hashes, the grants of kelvo-roles.sql, all in
// one transaction, then whatever addContent adds (with the server as the
// data source), then the working folder when one is named. Refuses a database
// that already holds tables, and a connection text with a password. Returns
// what it made (the server's name first); on failure an empty list and the
// reason in *error.
QStringList CreateServerInstallation(const ServerTarget& target, QString* error,
                                     const InstallationContent& addContent = {});

// Copies the folder installation `from` (its personnel.mdb and questions.mdb
// rows with their identities and seals as they are, the pictures of its
// QuestionMap and its organisation and objects) to an empty server database
// in one transaction, and checks every seal on the server before it commits;
// then makes the working folder when one is named.
QStringList CopyInstallationToServer(const QString& from, const ServerTarget& target,
                                     QString* error);

// Makes a working folder for another PC of an existing server installation.
QStringList JoinServerInstallation(const ServerTarget& target, QString* error);

// Brings the tables of an existing server installation up to this program's
// schema by the same steps as the files, in one transaction, and renews the
// roles' grants (new tables included). Refuses a database of a newer Kelvo
// and one without Kelvo's tables. Returns the server's name; on failure an
// empty text and the reason in *error.
QString UpgradeServerInstallation(const QString& connection, QString* error);

// The statement of kelvo-roles.sql: the roles kelvo_admin and kelvo_seat and
// their grants on the tables of the database it runs in.
QString ServerRolesStatement();
