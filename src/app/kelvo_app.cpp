#include "kelvo_app.h"

#include <QDir>

#include "app/look/look.h"
#include "app/look/navigation.h"
#include "app/look/widget_seam.h"
#include "app_screens.h"

QString CKelvoApp::LockFilePath() {
    return QDir::tempPath() + QStringLiteral("/Kelvo.lock");
}

CKelvoApp::CKelvoApp() : m_lock(LockFilePath()) {
    // Only a dead holder makes the lock stale (QLockFile checks the process);
    // a long run must never look stale by age.
    m_lock.setStaleLockTime(0);
}

CKelvoApp::~CKelvoApp() = default;

int CKelvoApp::Run() {
    if (!m_lock.tryLock(0)) {
        return 0;  // a copy is running: leave it alone, show nothing
    }
    InstallMessageSeam(std::make_unique<WidgetSeam>([this] { m_lock.unlock(); }));
    ApplyApplicationLook();
    RegisterAllScreens();
    RunScreenLoop({ScreenId::Login, {}});
    return 0;
}
