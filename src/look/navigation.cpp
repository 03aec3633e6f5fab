/*
 * Moves between screens through a registry of factories keyed by ScreenId and a loop that runs one
 * modal dialog at a time. A screen names its successor by storing the id and arguments as dynamic
 * properties on itself and accepting. After exec returns, the loop reads them back with
 * NextScreenOf, then the finished screen is destroyed before the next is built. OnExitProgram sets
 * a flag that stops the loop when the seam's EndProgram returns.
 */
#include "navigation.h"

#include <QApplication>
#include <QDialog>
#include <map>

#include "data/message_seam.h"

namespace {

const char* const kNextScreenProperty = "kelvoNextScreen";
const char* const kNextArgsProperty = "kelvoNextArgs";
// The key in the argument map under which a console names itself.
const char* const kReturnToArg = "returnTo";

std::map<ScreenId, ScreenFactory>& Registry() {
    // A function-local static is built on its first call, so it exists whenever RegisterScreen
    // runs, even during static initialisation.
    static std::map<ScreenId, ScreenFactory> factories;
    return factories;
}

// Set when the exit step ran but the seam returned (only a scripted seam does):
// the loop then stops as the process would have.
bool g_programEnded = false;

}  // namespace

QVariantMap ReturnToArgs(ScreenId console) {
    return {{QString::fromLatin1(kReturnToArg), static_cast<int>(console)}};
}

ScreenId ReturnTarget(const QVariantMap& args, ScreenId fallback) {
    const QVariant target = args.value(QString::fromLatin1(kReturnToArg));
    // A missing key gives the fallback; ReturnToArgs(ScreenId::Admin) stores 2, and this reads it
    // back as Admin.
    return target.isValid() ? static_cast<ScreenId>(target.toInt()) : fallback;
}

void GoToScreen(QDialog* current, ScreenId next, const QVariantMap& args) {
    current->setProperty(kNextScreenProperty, static_cast<int>(next));
    current->setProperty(kNextArgsProperty, args);
    // The properties are set before accept, because the loop reads them only after exec has
    // returned.
    current->accept();
}

ScreenRequest NextScreenOf(const QDialog* screen) {
    ScreenRequest request;
    // A rejected or closed screen yields None whatever properties it carries, and None ends the
    // loop.
    if (!screen || screen->result() != QDialog::Accepted) {
        return request;
    }
    const QVariant next = screen->property(kNextScreenProperty);
    if (next.isValid()) {
        request.id = static_cast<ScreenId>(next.toInt());
        request.args = screen->property(kNextArgsProperty).toMap();
    }
    return request;
}

void OnExitProgram() {
    Seam().EndProgram(0);
    // Only reached under a scripted seam: unwind the running screen so that a
    // screen loop under test ends as the program would have.
    g_programEnded = true;
    // Rejecting the active modal dialog makes its exec return, so the loop can see the flag.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
    }
}

void RegisterScreen(ScreenId id, ScreenFactory factory) {
    // An empty factory erases the id, so IsScreenAvailable turns false.
    if (factory) {
        Registry()[id] = std::move(factory);
    } else {
        Registry().erase(id);
    }
}

bool IsScreenAvailable(ScreenId id) {
    return Registry().count(id) != 0;
}

std::unique_ptr<QDialog> CreateScreen(const ScreenRequest& request) {
    auto it = Registry().find(request.id);
    if (it == Registry().end()) {
        return nullptr;
    }
    return it->second(request.args);
}

int RunScreenLoop(ScreenRequest first) {
    g_programEnded = false;
    int shown = 0;
    ScreenRequest request = std::move(first);
    while (request.id != ScreenId::None && !g_programEnded) {
        std::unique_ptr<QDialog> screen = CreateScreen(request);
        if (!screen) {
            // An id with no factory stops the loop; only screens actually built are counted.
            break;
        }
        ++shown;
        screen->exec();
        // After an exit the request is cleared; in both cases the old screen is destroyed only
        // after its request has been read.
        request = g_programEnded ? ScreenRequest() : NextScreenOf(screen.get());
    }
    return shown;
}
