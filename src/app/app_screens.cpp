/*
 * Registers the factories that build each screen by id: the shell's login and admin dialogs here,
 * and each subsystem's through its own function.
 */
#include "app_screens.h"

#include "admin.h"
#include "bank/bank_screens.h"
#include "exams/exams_screens.h"
#include "login.h"
#include "look/navigation.h"
#include "papers/paper_screens.h"
#include "scores/score_screens.h"
#include "taking/taking_screens.h"

void RegisterAppScreens() {
    // Both factories ignore the screen arguments.
    RegisterScreen(ScreenId::Login, [](const QVariantMap&) { return std::make_unique<CLogin>(); });
    RegisterScreen(ScreenId::Admin, [](const QVariantMap&) { return std::make_unique<CAdmin>(); });
}

void RegisterAllScreens() {
    RegisterAppScreens();
    // Each subsystem registers its own screens.
    RegisterTakingScreens();
    RegisterBankScreens();
    RegisterExamScreens();
    RegisterPaperScreens();
    RegisterScoreScreens();
}
