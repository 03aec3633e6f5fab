#pragma once

#include <QString>
#include <QStringList>

#include "data/message_seam.h"

// Checks of a working folder after a process working on it was killed. Each
// returns the faults found, one text each; empty when the folder is sound.

// An independent reading of the three files with the bare engine: the seals
// and codes recomputed here from their formulas, every 编号 column 1 … N in
// table order, no result without its taken mark nor the reverse, and the
// engine's own integrity check.
QStringList ReadFilesIndependently(const QString& dir);

// The program's own verifiers, run as the next start would run them: the
// participant and arrangement seals, and the entry query of every examinee of
// the register, which must never end in a tamper stop. Works in dir as the
// working folder and may write what a start writes (exams ended by time).
QStringList RunProgramVerifiers(const QString& dir);

// Notes what the program shows and answers No; a program end is only noted.
class RecordingSeam final : public MessageSeam {
public:
    void Notice(const QString& text, const QString&) override { shown << text; }
    bool AskYesNo(const QString& text, const QString&) override {
        shown << text;
        return false;
    }
    void TimedNotice(const QString& text, const QString&, int) override { shown << text; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool OpenWithShell(const QString&) override { return false; }
    void EndProgram(int) override { ended = true; }

    QStringList shown;
    bool ended = false;
};
