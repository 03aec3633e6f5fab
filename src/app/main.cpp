/*
 * The program's entry point. It answers help, version and option problems on the terminal before
 * any window exists, and refuses to start without a display. It then picks the data folder, makes
 * it the working folder and hands the rest of the run to CKelvoApp. It exits with 0 after help or
 * version, 2 on a bad option, 1 when there is no display or the folder cannot be used, and
 * otherwise with what Run returns.
 */
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

#include "data/private_files.h"
#include "data_folder.h"
#include "kelvo_app.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    KeepNewFilesPrivate();
    // Help and version answer on a terminal, with or without a display.
    const ProgramOptions options = ParseProgramOptions(Arguments(argc, argv));
    // Help and version are tested before the option problem, so they still answer when the parser
    // also reported one.
    if (options.help) {
        std::fputs(ProgramHelpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kelvo %s\n", KELVO_VERSION);
        return 0;
    }
    if (!options.problem.isEmpty()) {
        std::fprintf(stderr, "kelvo: %s\n", options.problem.toUtf8().constData());
        return 2;
    }
    // Without a display Qt would abort with a message about platform plugins.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(
            "Kelvo 需要图形桌面才能运行。请在桌面环境中启动，或在没有显示器的机器上使用"
            " xvfb-run -a kelvo 运行。\n"
            "Kelvo needs a graphical display. Start it from a desktop session, or on a"
            " machine without a display run it as: xvfb-run -a kelvo\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvo"));
    // A folder given on the command line wins; the saved setting is used only when none was given.
    const QString named = options.dataFolder.isEmpty() ? DataFolderSetting() : options.dataFolder;
    const DataFolderChoice folder =
        ChooseDataFolder(QDir::currentPath(), named, PerUserDataFolder());
    // The working folder is the data folder: every file name is relative to it.
    const bool setUpWhenEmpty = folder.perUser || !named.isEmpty();
    // The folder is made private before it becomes current; if either step fails, the run ends
    // with 1 before any application object is made.
    if (!MakePrivateFolder(folder.path) || !QDir::setCurrent(folder.path)) {
        std::fprintf(stderr, "kelvo: 无法使用数据文件夹 %s\n",
                     QDir::toNativeSeparators(folder.path).toLocal8Bit().constData());
        return 1;
    }
    CKelvoApp kelvo(setUpWhenEmpty);
    return kelvo.Run();
}
