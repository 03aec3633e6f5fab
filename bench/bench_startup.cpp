// Start-up to the login screen and the idle login screen, against a bare Qt
// dialog program (bench/bare_dialog.cpp) of the same size with one line edit:
// the medians of alternating runs of the two programs, offscreen. Start-up has
// no size to grow with; the idle figure is shown for 2, 5 and 10 seconds
// (the CPU time must follow the caret, not the pictures).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "bench_support.h"

namespace {

struct Run {
    double wallMs = 0;
    double idleCpuMs = 0;
};

Run RunProgram(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not end well\n", qPrintable(program));
        std::exit(1);
    }
    Run run;
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.idleCpuMs = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString kelvo = QStringLiteral(KELVO_STARTUP_PROGRAM);
    const QString bare = QStringLiteral(BARE_DIALOG_PROGRAM);
    QTemporaryDir folder;

    // Start-up: process start to the first paint of the window.
    std::vector<double> kelvoTimes;
    std::vector<double> bareTimes;
    for (int i = 0; i < 21; ++i) {
        const bool kelvoFirst = i % 2 == 0;
        for (const bool kelvoSide : {kelvoFirst, !kelvoFirst}) {
            const Run run = RunProgram(kelvoSide ? kelvo : bare, {}, folder.path());
            (kelvoSide ? kelvoTimes : bareTimes).push_back(run.wallMs);
        }
    }
    bench::PrintHeader("start-up to the first paint of the login screen (limit: a bare Qt dialog)",
                       "");
    bench::PrintRow("process start to first paint", 0,
                    {bench::Median(kelvoTimes), bench::Median(bareTimes)});

    bench::PrintHeader(
        "idle login screen with a blinking caret: CPU time (limit: a bare Qt dialog)",
        "seconds idle");
    for (const int seconds : {2, 5, 10}) {
        std::vector<double> kelvoCpu;
        std::vector<double> bareCpu;
        for (int i = 0; i < 3; ++i) {
            const QStringList idle{QStringLiteral("--idle"), QString::number(seconds)};
            kelvoCpu.push_back(RunProgram(kelvo, idle, folder.path()).idleCpuMs);
            bareCpu.push_back(RunProgram(bare, idle, folder.path()).idleCpuMs);
        }
        bench::PrintRow("CPU time while idle", seconds,
                        {bench::Median(kelvoCpu), bench::Median(bareCpu)});
    }
    return 0;
}
