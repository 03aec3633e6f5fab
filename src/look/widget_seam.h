#pragma once

#include <functional>

#include "data/message_seam.h"

class QFont;
class QMessageBox;
class QWidget;

// The minimum width of a window whose caption must show whole: the caption's
// text plus room for a window manager's buttons and margins.
int WidthForWholeTitle(const QWidget* window, const QString& title);
// A message laid out in lines no wider than maxWidth pixels of the font:
// broken where the language allows, and anywhere inside a path or a number too
// long for a line. `widest` receives the width of the longest line.
QString WrapForBox(const QString& text, const QFont& font, int maxWidth, int* widest = nullptr);
// The widest a message box's text may grow before it wraps.
int BoxTextWidthLimit(const QWidget* box);
// The look every message box shares: the program's font and palette, a flat
// round sign in the program's colours instead of the platform's icons
// ("?" for a question, "i" for a notice), room for the whole title, and the
// whole text in wrapped lines, the box as wide as the longest.
void ApplyBoxLook(QMessageBox* box, bool question);

// The program's own seam: real Qt boxes and dialogs, and a real end of the
// process.
class WidgetSeam final : public MessageSeam {
public:
    // `beforeEnd` runs right before the process ends (e.g. to drop the
    // single-instance lock); it may be empty.
    explicit WidgetSeam(std::function<void()> beforeEnd = {});

    void Notice(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    void TimedNotice(const QString& text, const QString& title, int seconds) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& suggestedName,
                         const QString& filter) override;
    bool OpenWithShell(const QString& path) override;
    [[noreturn]] void EndProgram(int exitCode) override;

private:
    std::function<void()> m_beforeEnd;
};
