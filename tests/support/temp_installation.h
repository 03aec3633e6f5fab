#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh installation in a temporary folder, made by the installation
// creator, which is the working folder while the object lives.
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
    QTemporaryDir m_dir;
    QString m_previousDir;
    bool m_valid = false;
};
