/*
 * Stands in for the program's message boxes, file dialogs and shell calls in tests: each call
 * appends a Shown record to `shown`, questions and file dialogs take answers from the front of
 * queues the test filled, and EndProgram only sets flags. ScopedScriptedSeam installs one for a
 * scope and puts the earlier seam back.
 */
#include "scripted_seam.h"

void ScriptedSeam::Notice(const QString& text, const QString& title) {
    shown.push_back({Kind::Notice, text, title, 0});
}

bool ScriptedSeam::AskYesNo(const QString& text, const QString& title) {
    shown.push_back({Kind::Question, text, title, 0});
    // The question is recorded before the queue is read, so a defaulted Yes still shows in
    // `shown`.
    if (answers.empty()) {
        return true;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedSeam::TimedNotice(const QString& text, const QString& title, int seconds) {
    shown.push_back({Kind::Timed, text, title, seconds});
}

QString ScriptedSeam::OpenFileName(const QString& caption, const QString&) {
    shown.push_back({Kind::OpenFile, caption, QString(), 0});
    // Open and save dialogs draw from the one fileNames queue, so a test queues names in the order
    // the dialogs come.
    if (fileNames.empty()) {
        return {};
    }
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString ScriptedSeam::SaveFileName(const QString& caption, const QString&, const QString&) {
    shown.push_back({Kind::SaveFile, caption, QString(), 0});
    if (fileNames.empty()) {
        return {};
    }
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

bool ScriptedSeam::OpenWithShell(const QString& path) {
    shown.push_back({Kind::Shell, path, QString(), 0});
    return shellOpens;
}

void ScriptedSeam::EndProgram(int code) {
    ended = true;
    exitCode = code;
}

QStringList ScriptedSeam::Texts() const {
    QStringList texts;
    for (const Shown& item : shown) {
        texts << item.text;
    }
    return texts;
}

QStringList ScriptedSeam::Notices() const {
    QStringList texts;
    for (const Shown& item : shown) {
        if (item.kind == Kind::Notice) {
            texts << item.text;
        }
    }
    return texts;
}

// Queued answers and file names stay; only what was shown and the end state are reset.
void ScriptedSeam::Clear() {
    shown.clear();
    ended = false;
    exitCode = -1;
}

ScopedScriptedSeam::ScopedScriptedSeam() {
    auto seam = std::make_unique<ScriptedSeam>();
    // The raw pointer is taken before ownership moves into the installed slot.
    m_seam = seam.get();
    m_previous = InstallMessageSeam(std::move(seam));
}

ScopedScriptedSeam::~ScopedScriptedSeam() {
    InstallMessageSeam(std::move(m_previous));
}
