#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestServerDatabase;

// A fresh installation in a temporary folder, made by the installation
// creator, which is the working folder while the object lives. In a test run
// against the server (see test_server.h) the shared data is on a new
// database of the test cluster and the folder is a PC's working folder for
// it; the process uses that server as its data source while the object lives.
class TempInstallation {
public:
    TempInstallation();
    ~TempInstallation();
    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    bool IsValid() const { return m_valid; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

private:
    std::unique_ptr<TestServerDatabase> m_database;
    QTemporaryDir m_dir;
    QString m_previousDir;
    bool m_valid = false;
};
