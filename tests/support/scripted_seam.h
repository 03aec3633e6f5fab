#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "data/message_seam.h"

// Records what the program shows and answers what it asks, so that no test
// ever blocks on a modal box. "End the program" becomes an observable event.
class ScriptedSeam final : public MessageSeam {
public:
    enum class Kind { Notice, Question, Timed, OpenFile, SaveFile, Shell };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
        int seconds = 0;
    };

    void Notice(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    void TimedNotice(const QString& text, const QString& title, int seconds) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& suggestedName,
                         const QString& filter) override;
    bool OpenWithShell(const QString& path) override;
    void EndProgram(int exitCode) override;

    // Answers for the next questions, in order; Yes when none is queued.
    std::deque<bool> answers;
    // Answers for the next file dialogs, in order; empty (cancel) when none.
    std::deque<QString> fileNames;
    // Whether a program opens the files handed to the shell.
    bool shellOpens = true;

    std::vector<Shown> shown;
    bool ended = false;
    int exitCode = -1;

    // Texts shown so far, in order.
    QStringList Texts() const;
    // Texts of the boxes with an OK button only.
    QStringList Notices() const;
    QString LastText() const { return shown.empty() ? QString() : shown.back().text; }
    const Shown* Last() const { return shown.empty() ? nullptr : &shown.back(); }
    void Clear();
};

// Installs a ScriptedSeam for the lifetime of the object.
class ScopedScriptedSeam {
public:
    ScopedScriptedSeam();
    ~ScopedScriptedSeam();
    ScriptedSeam* operator->() { return m_seam; }
    ScriptedSeam& operator*() { return *m_seam; }

private:
    ScriptedSeam* m_seam;  // owned by the seam slot while installed
    std::unique_ptr<MessageSeam> m_previous;
};
