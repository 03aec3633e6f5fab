/*
 * Holds the one message seam in a static slot that starts as a console seam, which prints each
 * message with its title to stderr and declines everything it is asked. Installing swaps the slot
 * and hands the old seam back to the caller.
 */
#include "message_seam.h"

#include <cstdio>
#include <cstdlib>

namespace {

class ConsoleSeam final : public MessageSeam {
public:
    void Notice(const QString& text, const QString& title) override { Print(text, title); }
    bool AskYesNo(const QString& text, const QString& title) override {
        Print(text, title);
        // Every question is answered No.
        return false;
    }
    void TimedNotice(const QString& text, const QString& title, int) override {
        Print(text, title);
    }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool OpenWithShell(const QString&) override { return false; }
    void EndProgram(int exitCode) override {
        std::fflush(nullptr);
        // Output is flushed first because _Exit runs no atexit handlers and flushes no streams.
        std::_Exit(exitCode);
    }

private:
    static void Print(const QString& text, const QString& title) {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    }
};

std::unique_ptr<MessageSeam>& Slot() {
    static std::unique_ptr<MessageSeam> seam = std::make_unique<ConsoleSeam>();
    return seam;
}

}  // namespace

MessageSeam& Seam() {
    return *Slot();
}

std::unique_ptr<MessageSeam> InstallMessageSeam(std::unique_ptr<MessageSeam> seam) {
    std::unique_ptr<MessageSeam> previous = std::move(Slot());
    // A null seam brings back a console seam, so Seam never dereferences an empty slot.
    Slot() = seam ? std::move(seam) : std::make_unique<ConsoleSeam>();
    return previous;
}
