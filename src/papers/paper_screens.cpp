/*
 * Registers the two paper screens; each factory ignores its parameters and makes a new screen on
 * every call.
 */
#include "paper_screens.h"

#include "csetpaper.h"
#include "ctestmanage.h"
#include "look/navigation.h"

void RegisterPaperScreens() {
    RegisterScreen(ScreenId::PaperManagement,
                   [](const QVariantMap&) { return std::make_unique<CTestManage>(); });
    RegisterScreen(ScreenId::PaperComposition,
                   [](const QVariantMap&) { return std::make_unique<CSetPaper>(); });
}
