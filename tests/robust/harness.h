#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// The kill harness: runs each writing operation of Kelvo in a child process,
// kills it (SIGKILL) at a random moment, and checks the working folder
// afterwards with the program's own verifiers and an independent reading of
// the files. Each operation is one entry of Operations().

struct HarnessPrograms {
    QString killee;  // kelvo-killee
    QString setup;   // kelvo-setup
};

struct KillReport {
    QString operation;
    int kills = 0;
    int resumed = 0;      // answering: kills after which the exam continued
    int reinstalled = 0;  // installation: kills after which the creator was run again
    QStringList faults;   // "kill n: what was wrong"
};

class KillHarness;
class TestServerDatabase;

// One writing operation under the harness.
struct KillOperation {
    QString name;
    // Starts the child on the working folder `dir` (a copy of the prepared
    // installation, or an empty place for the installation itself); returns
    // false when it could not start.
    std::function<bool(KillHarness&, const QString& dir, const QString& log, quint32 seed)> start;
    // Checks what only this operation can tell, from the child's log; adds
    // to the report's counts.
    std::function<QStringList(KillHarness&, const QString& dir, const QString& log,
                              KillReport& report)>
        check;
};

class KillHarness {
public:
    KillHarness(HarnessPrograms programs, quint32 seed);
    ~KillHarness();

    // Makes the installation every kill starts from (the demo content, and an
    // exam with many more participants); false with a reason.
    bool Prepare(QString* error);

    static std::vector<KillOperation> Operations();

    // Kills one operation `kills` times, checking the folder after each.
    KillReport Run(const KillOperation& operation, int kills);

    // ---- For the operations ----
    const HarnessPrograms& Programs() const { return m_programs; }
    QString Base() const { return m_base.filePath(QStringLiteral("base")); }
    // Starts a program as the child to be killed.
    bool StartChild(const QString& program, const QStringList& args, bool waitsForReady);
    // The milliseconds of a whole run of kelvo-setup --demo, measured once.
    int SetupMilliseconds();
    // True when the installations live on the test server.
    bool OnServer() const { return m_baseDatabase != nullptr; }

private:
    HarnessPrograms m_programs;
    std::mt19937 m_random;
    QTemporaryDir m_base;
    struct Child;
    std::unique_ptr<Child> m_child;
    int m_setupMs = 0;
    // In a run against the server: the prepared installation's database.
    std::unique_ptr<TestServerDatabase> m_baseDatabase;
};

// Copies a folder with everything in it.
bool CopyFolder(const QString& from, const QString& to);
