#pragma once

#include <QLockFile>

// The application object: the single-instance rule, then the screen loop from
// the login screen.
class CKelvoApp {
public:
    CKelvoApp();
    ~CKelvoApp();
    CKelvoApp(const CKelvoApp&) = delete;
    CKelvoApp& operator=(const CKelvoApp&) = delete;

    // Runs the whole use of the program; returns the process exit code. A
    // second copy while one runs ends at once and silently with 0.
    int Run();

    // The marker that keeps a second copy from starting.
    static QString LockFilePath();

private:
    bool TakeLock();

    QLockFile m_lock;
};
