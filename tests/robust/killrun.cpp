// kelvo-killrun: the long form of the kill harness. Kills every writing
// operation of Kelvo at random moments, 1,000 kills in all unless told
// otherwise, and reports what each kill left behind.
//
//   kelvo-killrun [KILLS] [SEED]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <random>

#include "harness.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int total = args.size() > 1 ? args[1].toInt() : 1000;
    const quint32 seed = args.size() > 2 ? args[2].toUInt() : std::random_device{}();
    KillHarness harness(
        HarnessPrograms{QStringLiteral(KELVO_KILLEE_PATH), QStringLiteral(KELVO_SETUP_PROGRAM)},
        seed);
    QString error;
    if (!harness.Prepare(&error)) {
        std::fprintf(stderr, "kelvo-killrun: %s\n", qPrintable(error));
        return 2;
    }
    const std::vector<KillOperation> operations = KillHarness::Operations();
    std::printf("kill harness, seed %u, %d kills over %zu operations\n", seed, total,
                operations.size());
    std::printf("%-18s %7s %9s %11s %7s %9s\n", "operation", "kills", "faults", "continued",
                "again", "seconds");
    int kills = 0;
    int faults = 0;
    for (size_t i = 0; i < operations.size(); ++i) {
        // The kills are shared out evenly; the first operations take the rest.
        const int share =
            total / static_cast<int>(operations.size()) +
            (static_cast<int>(i) < total % static_cast<int>(operations.size()) ? 1 : 0);
        QElapsedTimer timer;
        timer.start();
        const KillReport report = harness.Run(operations[i], share);
        std::printf("%-18s %7d %9lld %11d %7d %9.1f\n", qPrintable(report.operation), report.kills,
                    static_cast<long long>(report.faults.size()), report.resumed,
                    report.reinstalled, timer.elapsed() / 1000.0);
        for (const QString& fault : report.faults) {
            std::printf("  %s\n", qPrintable(fault));
        }
        std::fflush(stdout);
        kills += report.kills;
        faults += static_cast<int>(report.faults.size());
    }
    std::printf("%d kills, %s\n", kills,
                faults == 0 ? "nothing lost" : qPrintable(QStringLiteral("%1 faults").arg(faults)));
    return faults == 0 && kills == total ? 0 : 1;
}
