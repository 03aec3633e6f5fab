/*
 * Registers the factories for the score query screen and the score sheet; the sheet is rebuilt
 * from the arguments it was handed.
 */
#include "score_screens.h"

#include "ccheckscore.h"
#include "cscoremap.h"
#include "look/navigation.h"

void RegisterScoreScreens() {
    RegisterScreen(ScreenId::ScoreQuery,
                   [](const QVariantMap&) { return std::make_unique<CCheckScore>(); });
    RegisterScreen(ScreenId::ScoreSheet, [](const QVariantMap& args) {
        return std::make_unique<CScoreMap>(ScoreSheetData::FromArgs(args));
    });
}
