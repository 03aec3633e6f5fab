#include "kelvo_app.h"

#include <QDir>

#include "app_screens.h"
#include "data/gbk.h"
#include "data/message_seam.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/widget_seam.h"

QString CKelvoApp::LockFilePath() {
    return QDir::tempPath() + QStringLiteral("/Kelvo.lock");
}

CKelvoApp::CKelvoApp() : m_lock(LockFilePath()) {
    // Only a dead holder makes the lock stale (QLockFile checks the process);
    // a long run must never look stale by age.
    m_lock.setStaleLockTime(0);
}

CKelvoApp::~CKelvoApp() = default;

bool CKelvoApp::TakeLock() {
    if (m_lock.tryLock(0)) {
        return true;
    }
    // A lock file that names no holder (a run that died while making it) would
    // otherwise block every start; it is removed only if no process holds it.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.error() == QLockFile::LockFailedError &&
        !m_lock.getLockInfo(&pid, &host, &application) && m_lock.removeStaleLockFile()) {
        return m_lock.tryLock(0);
    }
    return false;
}

int CKelvoApp::Run() {
    if (!TakeLock()) {
        return 0;  // a copy is running: leave it alone, show nothing
    }
    InstallMessageSeam(std::make_unique<WidgetSeam>([this] { m_lock.unlock(); }));
    ApplyApplicationLook();
    // Every seal hashes GB18030 bytes: without a sound encoder no seal can be
    // checked, so nothing may start.
    const QString encodingProblem = TextEncodingProblem();
    if (!encodingProblem.isEmpty()) {
        Seam().Notice(encodingProblem, kProgramTitle);
        return 1;
    }
    RegisterAllScreens();
    RunScreenLoop({ScreenId::Login, {}});
    return 0;
}
