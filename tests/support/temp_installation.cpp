/*
 * Makes a new installation in its temporary folder, locally or on a fresh server database, and
 * makes that folder the working folder; the destructor restores the earlier folder.
 */
#include "temp_installation.h"

#include <QDir>
#include <cstdio>

#include "data/data_source.h"
#include "data/open_data.h"
#include "installation.h"
#include "test_server.h"

TempInstallation::TempInstallation() {
    m_previousDir = QDir::currentPath();
    QString error;
    m_dir.setAutoRemove(true);
    if (!TestServer().isEmpty()) {
        m_database = std::make_unique<TestServerDatabase>();
        if (!m_database->IsValid() ||
            CreateServerInstallation({m_database->Connection(), m_dir.path(), false}, &error)
                .isEmpty() ||
            !(error = OpenData(m_dir.path())).isEmpty()) {
            std::fprintf(stderr, "cannot create installation on the server: %s\n",
                         qPrintable(error));
            return;
        }
    } else if (CreateInstallation(m_dir.path(), &error).isEmpty()) {
        std::fprintf(stderr, "cannot create installation: %s\n", qPrintable(error));
        return;
    }
    // Valid only when every step above succeeded and the folder became current; the early returns
    // leave it false.
    m_valid = QDir::setCurrent(m_dir.path());
}

TempInstallation::~TempInstallation() {
    QDir::setCurrent(m_previousDir);
    // Only a server run changed the data source, so only then is it reset.
    if (m_database) {
        UseDataSource({});
    }
}
