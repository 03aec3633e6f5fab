#include "temp_installation.h"

#include <QDir>
#include <cstdio>

#include "installation.h"

TempInstallation::TempInstallation() {
    m_previousDir = QDir::currentPath();
    QString error;
    m_dir.setAutoRemove(true);
    if (CreateInstallation(m_dir.path(), &error).isEmpty()) {
        std::fprintf(stderr, "cannot create installation: %s\n", qPrintable(error));
        return;
    }
    m_valid = QDir::setCurrent(m_dir.path());
}

TempInstallation::~TempInstallation() {
    QDir::setCurrent(m_previousDir);
}
