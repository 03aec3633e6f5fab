#pragma once

#include <QString>
#include <memory>

// Every message box, question, self-closing notice, file dialog, shell open and
// program end goes through this seam, so that tests can script them and never
// block on a modal box.
class MessageSeam {
public:
    virtual ~MessageSeam() = default;

    // Box with an OK button.
    virtual void Notice(const QString& text, const QString& title) = 0;
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title) = 0;
    // Self-closing notice; returns when it has closed.
    virtual void TimedNotice(const QString& text, const QString& title, int seconds) = 0;
    // Empty text when the user cancels.
    virtual QString OpenFileName(const QString& caption, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& suggestedName,
                                 const QString& filter) = 0;
    // Opens a file with the desktop's program for its type; false when no
    // program can open it.
    virtual bool OpenWithShell(const QString& path) = 0;
    // Ends the program at once. Only a scripted seam returns from here; callers
    // must not touch any data after calling it.
    virtual void EndProgram(int exitCode) = 0;
};

// The seam in use. Until one is installed, a console seam writes messages to
// stderr, answers No and ends the process for real.
MessageSeam& Seam();

// Installs a seam and returns the previous one.
std::unique_ptr<MessageSeam> InstallMessageSeam(std::unique_ptr<MessageSeam> seam);

// Title conventions.
inline const QString kProgramTitle = QStringLiteral("Kelvo");
inline const QString kNoticeTitle = QStringLiteral("Kelvo提示");
inline const QString kReminderTitle = QStringLiteral("Kelvo提醒");
