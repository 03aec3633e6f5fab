// Start-up to the login screen, and the login screen at rest, against a bare
// Qt dialog program (bench/bare_dialog.cpp) of the same size with one line
// edit: medians of alternating runs of the two programs, offscreen, Kelvo
// started in a complete installation. Three figures: the time to the first
// paint, the CPU time from process start to 1.5 s after that paint, and the
// CPU time while idle for 2, 5 and 10 seconds (it must follow the caret, not
// the pictures).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "bench_support.h"

namespace {

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs a probe program to its end; one that does not end in time is killed
// and waited for, so nothing is left running.
Run RunProgram(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        std::fprintf(stderr, "%s did not end well: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    Run run;
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.cpuMs = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString kelvo = QStringLiteral(KELVO_STARTUP_PROGRAM);
    const QString bare = QStringLiteral(BARE_DIALOG_PROGRAM);
    // Kelvo refuses to start anywhere but in a complete installation.
    bench::Installation installation;
    const QString folder = QDir::currentPath();

    const auto alternate = [&](const QStringList& arguments, int rounds, bool wall) {
        std::vector<double> kelvoFigures;
        std::vector<double> bareFigures;
        for (int i = 0; i < rounds; ++i) {
            const bool kelvoFirst = i % 2 == 0;
            for (const bool kelvoSide : {kelvoFirst, !kelvoFirst}) {
                const Run run = RunProgram(kelvoSide ? kelvo : bare, arguments, folder);
                (kelvoSide ? kelvoFigures : bareFigures).push_back(wall ? run.wallMs : run.cpuMs);
            }
        }
        return bench::Figures{bench::Median(kelvoFigures), bench::Median(bareFigures)};
    };

    bench::PrintHeader("start-up to the first paint of the login screen (limit: a bare Qt dialog)",
                       "");
    bench::PrintRow("process start to first paint", 0, alternate({}, bench::Rounds(21), true));

    bench::PrintHeader(
        "CPU time from process start to 1.5 s after the first paint (limit: a bare Qt dialog)",
        "ms on screen");
    bench::PrintRow("start-up CPU", 1500,
                    alternate({QStringLiteral("--cpu-after"), QStringLiteral("1500")},
                              bench::Rounds(9), false));

    bench::PrintHeader(
        "idle login screen with a blinking caret: CPU time (limit: a bare Qt dialog)",
        "seconds idle");
    for (const int seconds : bench::Sizes({2, 5, 10})) {
        bench::PrintRow("CPU time while idle", seconds,
                        alternate({QStringLiteral("--idle"), QString::number(seconds)},
                                  bench::Rounds(3), false));
    }
    return 0;
}
