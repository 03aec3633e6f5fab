/*
 * Spawns child programs with posix_spawn, each with stdout and stderr appended to a log file, and
 * reaps them with waitpid; RunProgram combines the two.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

pid_t StartProgram(const QString& program, const QStringList& arguments, const QString& log) {
    // texts owns the strings so argv's pointers stay valid through posix_spawn. posix_spawn does
    // not search PATH, so program must be a path.
    std::vector<std::string> texts;
    texts.push_back(program.toStdString());
    for (const QString& argument : arguments) {
        texts.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const std::string logPath = log.toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // stderr is duplicated from the log opened on descriptor 1; stdin is inherited.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int WaitProgram(pid_t pid) {
    int status = 0;
    // Retries when a signal interrupts the wait; any other error gives -1, as does a death by
    // signal.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const QString& program, const QStringList& arguments, const QString& log) {
    const pid_t pid = StartProgram(program, arguments, log);
    return pid < 0 ? -1 : WaitProgram(pid);
}
