#pragma once

#include <QLockFile>
#include <QString>

// The application object: the single-instance rule, then the screen loop from
// the login screen.
class CKelvoApp {
public:
    // setUpWhenEmpty: a data folder of the user's that holds no installation
    // yet is set up, and the user told where it is.
    explicit CKelvoApp(bool setUpWhenEmpty = false);
    ~CKelvoApp();
    CKelvoApp(const CKelvoApp&) = delete;
    CKelvoApp& operator=(const CKelvoApp&) = delete;

    // Runs the whole use of the program; returns the process exit code. A
    // second copy on the same working folder while one runs ends at once and
    // silently with 0; a lock that cannot be taken for any other reason, or an
    // incomplete installation, is said and ends with 1.
    int Run();

    // The marker that keeps a second copy from working on the same data: it
    // lies beside the data, in the working folder.
    static QString LockFilePath();

private:
    enum class Lock { Taken, HeldByLiveCopy, Refused };
    Lock TakeLock(QString* problem);
    // Says a problem that keeps the program from starting, in a box and on
    // the standard error stream (for a start from a terminal).
    static void SayStartProblem(const QString& text);
    // Makes the installation of a new data folder; false when it was said
    // that it cannot be made.
    bool SetUpDataFolder();

    QLockFile m_lock;
    bool m_setUpWhenEmpty = false;
};
